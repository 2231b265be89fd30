#pragma once
// Drawing one line of a check-box list: its check box in the strip at the
// left, then its text (its original where it has one) in the list's font,
// highlighted when selected, with the focus rectangle when it has the focus.

#include "forms/CheckListLines.h"

#include <windows.h>

// The width of the check box strip at the left of a line, at 96 DPI.
constexpr int checkListStripWidth = 15;

// The font is made for `dpi`, and so are the strip and its check box.
void DrawCheckListLine(const DRAWITEMSTRUCT& item, const TCheckListLines& lines, HFONT font, int dpi);
