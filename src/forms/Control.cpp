#include "forms/Control.h"

#include "sys/Dpi.h"

#include <stdexcept>

TWinControl::TWinControl(TControlHost& parent) : parent_(parent) {}

void TWinControl::DefineWindow(const wchar_t* className, const wchar_t* text, DWORD style, RECT bounds, DWORD exStyle)
{
    params_ = CreationParams{className, text, style, exStyle, bounds, true};
    id_ = parent_.AddControl(*this);
}

void TWinControl::MakeWindow(HWND parentWindow, int id)
{
    id_ = id;
    WindowParams params;
    params.className = params_.className;
    params.text = params_.text.c_str();
    params.style = WS_CHILD | WS_VISIBLE | params_.style | (params_.enabled ? 0 : WS_DISABLED);
    params.exStyle = params_.exStyle;
    params.bounds = ScaledBounds();
    params.parent = parentWindow;
    params.id = id_;
    CreateSystemWindow(params);
    SendMessageW(Window(), WM_SETFONT, reinterpret_cast<WPARAM>(parent_.FontHandle()), FALSE);
    HandleCreated();
}

void TWinControl::ApplyDpi()
{
    if (!Window())
        return;
    SendMessageW(Window(), WM_SETFONT, reinterpret_cast<WPARAM>(parent_.FontHandle()), FALSE);
    const RECT bounds = ScaledBounds();
    SetWindowPos(Window(), nullptr, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    DpiChanged();
    InvalidateRect(Window(), nullptr, TRUE);
}

int TWinControl::Scaled(int value) const { return ScaleForDpi(value, parent_.Dpi()); }

// Place and size are scaled each on its own, so that a control keeps its
// size wherever it stands.
RECT TWinControl::ScaledBounds() const
{
    const RECT& given = params_.bounds;
    const int left = Scaled(given.left), top = Scaled(given.top);
    return RECT{left, top, left + Scaled(given.right - given.left), top + Scaled(given.bottom - given.top)};
}

HWND TWinControl::Handle() const
{
    if (!Window())
        throw std::logic_error("a control's window was asked for before its form made it");
    return Window();
}

bool TWinControl::Enabled() const { return Window() ? IsWindowEnabled(Window()) != FALSE : params_.enabled; }

void TWinControl::SetEnabled(bool enabled)
{
    params_.enabled = enabled;
    if (Window())
        EnableWindow(Window(), enabled);
}

std::wstring TWinControl::Text() const
{
    if (!Window())
        return params_.text;
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(Window())) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(Window(), text.data(), static_cast<int>(text.size()))));
    return text;
}

void TWinControl::ReplaceText(const std::wstring& text)
{
    params_.text = text;
    if (Window())
        SetWindowTextW(Window(), text.c_str());
}

SIZE TWinControl::Size() const
{
    RECT bounds = ScaledBounds();
    if (Window())
        GetWindowRect(Window(), &bounds);
    return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}

void TWinControl::MoveTo(int left, int top)
{
    OffsetRect(&params_.bounds, left - params_.bounds.left, top - params_.bounds.top);
    if (Window())
        SetWindowPos(Window(), nullptr, Scaled(left), Scaled(top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TWinControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_SETFOCUS)
        return ControlProc(message, wParam, lParam);
    TWinControl* previous = parent_.NoteFocus(*this);
    const LRESULT result = ControlProc(message, wParam, lParam);
    if (previous != this)
        Enter();
    return result;
}

LRESULT TWinControl::ControlProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefaultProc(message, wParam, lParam);
}
