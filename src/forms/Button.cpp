/*
 * Wraps the system's BUTTON control, switching its default look with the focus and turning its
 * click notification into a call of OnClick.
 */
#include "forms/Button.h"

TButton::TButton(TControlHost& parent, RECT bounds, const std::wstring& caption) : TWinControl(parent)
{
    DefineWindow(L"BUTTON", caption.c_str(), WS_TABSTOP | BS_PUSHBUTTON, bounds);
}

LRESULT TButton::ControlProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETFOCUS)
        SendMessageW(Handle(), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    else if (message == WM_KILLFOCUS && !default_)
        SendMessageW(Handle(), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    return DefaultProc(message, wParam, lParam);
}

void TButton::MakeDefault()
{
    default_ = true;
    // Before the window exists only the flag is kept, and HandleCreated applies it later.
    if (HandleAllocated())
        HandleCreated();
}

void TButton::HandleCreated()
{
    if (default_)
        SendMessageW(Handle(), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

bool TButton::PressReturn()
{
    // BM_CLICK makes the system send BN_CLICKED to the parent, so Enter reaches OnClick the way a
    // mouse click does.
    SendMessageW(Handle(), BM_CLICK, 0, 0);
    return true;
}

std::optional<LRESULT> TButton::Reflected(UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return std::nullopt;
    // A click with no handler set still counts as handled.
    if (OnClick)
        OnClick();
    return 0;
}
