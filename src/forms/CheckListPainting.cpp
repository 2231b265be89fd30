/*
 * Paints one owner-drawn line from back to front: background, check box, highlight, text and focus
 * rectangle, with its fixed measures scaled from 96 DPI.
 */
#include "forms/CheckListPainting.h"

#include "sys/DeviceContext.h"
#include "sys/Dpi.h"

namespace {

constexpr int checkBoxSize = 11, checkBoxLeft = 2;

}  // namespace

void DrawCheckListLine(const DRAWITEMSTRUCT& item, const TCheckListLines& lines, HFONT font, int dpi)
{
    // Windows passes an item number of -1 when an empty list box has the focus, and there is no
    // line to read then.
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= lines.Count())
        return;
    const bool selected = item.itemState & ODS_SELECTED;
    HDC dc = item.hDC;
    RECT box = item.rcItem;
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));

    const int boxSize = ScaleForDpi(checkBoxSize, dpi), boxLeft = box.left + ScaleForDpi(checkBoxLeft, dpi);
    const int top = box.top + (box.bottom - box.top - boxSize) / 2;
    RECT check{boxLeft, top, boxLeft + boxSize, top + boxSize};
    DrawFrameControl(dc, &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (lines.Checked(item.itemID) ? DFCS_CHECKED : 0));

    RECT text = box;
    text.left += ScaleForDpi(checkListStripWidth + 1, dpi);
    FillRect(dc, &text, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    Selection chosen(dc, font);
    const std::wstring shown = lines.LineText(item.itemID).Utf16();
    RECT inner = text;
    inner.left += ScaleForDpi(1, dpi);
    // Without DT_NOPREFIX an ampersand in the text would be taken as the mark of an underlined
    // letter.
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &inner, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(dc, &text);
}
