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
    id_ = parent_.AddControl(*this);
    window_ = CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, bounds.left, bounds.top,
                              bounds.right - bounds.left, bounds.bottom - bounds.top, parent_.Handle(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(parent_.FontHandle()), FALSE);
    SetWindowSubclass(window_, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

SIZE TWinControl::Size() const
{
    RECT bounds;
    GetWindowRect(window_, &bounds);
    return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}

void TWinControl::MoveTo(int left, int top) const
{
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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
