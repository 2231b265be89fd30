#pragma once
// A tooltip that shows a hint while the mouse rests on a window: it belongs
// to `owner` and watches `tool`, with the given delays in milliseconds and
// the owner's font (the tooltip keeps a copy of the text). Raises when it
// cannot be made. The system destroys it before its owner.

#include "sys/Handles.h"

#include <windows.h>

#include <string>

WindowHandle MakeHintTooltip(HWND owner, HWND tool, std::wstring& text, int initialDelay, int showTime, HFONT font);

// Hands the tooltip a mouse message that reached `tool` before the tooltip
// watched it, so that it starts timing from there.
void RelayToHintTooltip(HWND tooltip, HWND tool, UINT message, WPARAM wParam, LPARAM lParam);
