#include "forms/Control.h"

#include "forms/Application.h"
#include "forms/Form.h"

#include <commctrl.h>

TWinControl::TWinControl(TForm& parent) : parent_(parent) {}

TWinControl::~TWinControl()
{
    if (window_)
        RemoveWindowSubclass(window_, SubclassProc, 0);
}

void TWinControl::CreateHandle(const wchar_t* className, const wchar_t* text, DWORD style, RECT bounds, DWORD exStyle)
{
    params_ = CreationParams{className, text, style, exStyle, bounds};
    parent_.AddControl(*this);
}

void TWinControl::CreateWindowHandle(HWND parentWindow)
{
    const RECT& bounds = params_.bounds;
    window_ = CreateWindowExW(params_.exStyle, params_.className, params_.text.c_str(),
                              WS_CHILD | WS_VISIBLE | params_.style, bounds.left, bounds.top,
                              bounds.right - bounds.left, bounds.bottom - bounds.top, parentWindow,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(parent_.FontHandle()), FALSE);
    SetWindowSubclass(window_, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
    HandleCreated();
}

HWND TWinControl::Handle() const
{
    if (!window_)
        parent_.HandleNeeded();
    return window_;
}

std::wstring TWinControl::Text() const
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(Handle())) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(Handle(), text.data(), static_cast<int>(text.size()))));
    return text;
}

SIZE TWinControl::Size() const
{
    RECT bounds;
    GetWindowRect(Handle(), &bounds);
    return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}

void TWinControl::MoveTo(int left, int top) const
{
    SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TWinControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefaultProc(message, wParam, lParam);
}

LRESULT TWinControl::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefSubclassProc(window_, message, wParam, lParam);
}

LRESULT TWinControl::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_SETFOCUS)
        return WndProc(message, wParam, lParam);
    TWinControl* previous = parent_.NoteFocus(*this);
    const LRESULT result = WndProc(message, wParam, lParam);
    if (previous != this)
        Enter();
    return result;
}

LRESULT CALLBACK TWinControl::SubclassProc(HWND, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR self)
{
    try {
        return reinterpret_cast<TWinControl*>(self)->Dispatch(message, wParam, lParam);
    } catch (...) {
        Application->HandleException();
        return 0;
    }
}
