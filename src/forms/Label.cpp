/*
 * A static control whose bounds follow its text: it is defined as an empty rectangle at its
 * position, and SizeToText gives it its extent once the window exists and after each DPI change.
 * Clicks and colour requests arrive through Reflected.
 */
#include "forms/Label.h"

#include "forms/Gdi.h"

TLabel::TLabel(TControlHost& parent, POINT position, const std::wstring& caption)
    : TWinControl(parent), fontColor_(GetSysColor(COLOR_WINDOWTEXT))
{
    // Without SS_NOTIFY the control lets the mouse through and sends no STN_CLICKED; SS_NOPREFIX
    // shows an ampersand as it is.
    DefineWindow(L"STATIC", caption.c_str(), SS_LEFT | SS_NOPREFIX | SS_NOTIFY,
                 RECT{position.x, position.y, position.x, position.y});
}

SIZE TLabel::Size() const
{
    const std::wstring caption = Text();
    SIZE extent{};
    WindowDC screen(nullptr);
    Selection font(screen.get(), Parent().FontHandle());
    GetTextExtentPoint32W(screen.get(), caption.c_str(), static_cast<int>(caption.size()), &extent);
    return extent;
}

void TLabel::SizeToText()
{
    const SIZE extent = Size();
    SetWindowPos(Handle(), nullptr, 0, 0, extent.cx, extent.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TLabel::ControlProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETCURSOR && cursor_) {
        ::SetCursor(cursor_);
        // TRUE ends the handling here; the default would set the class's cursor again.
        return TRUE;
    }
    return DefaultProc(message, wParam, lParam);
}

std::optional<LRESULT> TLabel::Reflected(UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && HIWORD(wParam) == STN_CLICKED) {
        if (OnClick)
            OnClick();
        return 0;
    }
    if (message == WM_CTLCOLORSTATIC) {
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, fontColor_);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        // This brush fills the area behind the text. It is the system's, so nobody has to delete
        // it.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    return std::nullopt;
}
