#include "forms/CheckListPainting.h"

#include "sys/DeviceContext.h"

namespace {

constexpr int checkBoxSize = 11;

}  // namespace

void DrawCheckListLine(const DRAWITEMSTRUCT& item, const TCheckListLines& lines, HFONT font)
{
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= lines.Count())
        return;
    const bool selected = item.itemState & ODS_SELECTED;
    HDC dc = item.hDC;
    RECT box = item.rcItem;
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));

    const int top = box.top + (box.bottom - box.top - checkBoxSize) / 2;
    RECT check{box.left + 2, top, box.left + 2 + checkBoxSize, top + checkBoxSize};
    DrawFrameControl(dc, &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (lines.Checked(item.itemID) ? DFCS_CHECKED : 0));

    RECT text = box;
    text.left += checkListStripWidth + 1;
    FillRect(dc, &text, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    Selection chosen(dc, font);
    const std::wstring shown = lines.LineText(item.itemID).Utf16();
    RECT inner = text;
    inner.left += 1;
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &inner, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(dc, &text);
}
