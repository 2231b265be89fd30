/*
 * Makes a system tooltip that watches a window by subclassing it, and replays to it a mouse
 * message that the window got too early for the tooltip to see.
 */
#include "forms/HintTooltip.h"

#include "sys/Exceptions.h"

#include <commctrl.h>

WindowHandle MakeHintTooltip(HWND owner, HWND tool, std::wstring& text, int initialDelay, int showTime, HFONT font)
{
    WindowHandle tooltip(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                         GetModuleHandleW(nullptr), nullptr));
    if (!tooltip)
        RaiseLastOSError();
    TTTOOLINFOW description{};
    // The structure's size up to lpszText, which the older common controls accept too; they refuse
    // a tool given with a larger one.
    description.cbSize = TTTOOLINFOW_V1_SIZE;
    description.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    description.hwnd = owner;
    description.uId = reinterpret_cast<UINT_PTR>(tool);
    description.lpszText = text.data();
    SendMessageW(tooltip.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&description));
    SendMessageW(tooltip.get(), TTM_SETDELAYTIME, TTDT_INITIAL, initialDelay);
    SendMessageW(tooltip.get(), TTM_SETDELAYTIME, TTDT_AUTOPOP, showTime);
    SendMessageW(tooltip.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return tooltip;
}

void RelayToHintTooltip(HWND tooltip, HWND tool, UINT message, WPARAM wParam, LPARAM lParam)
{
    const DWORD position = GetMessagePos();
    // The position's halves are signed: left of the primary monitor x is negative, and 0xFFF6 has
    // to become -10, not 65526.
    MSG relayed{tool, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()),
                POINT{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))}};
    SendMessageW(tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}
