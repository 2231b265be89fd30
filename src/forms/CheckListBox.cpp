#include "forms/CheckListBox.h"

#include "forms/HintTooltip.h"
#include "forms/Menus.h"

#include <windowsx.h>

namespace {

// Keys and the mouse move the selection in the system's own handling.
bool MovesSelection(UINT message)
{
    return message == WM_KEYDOWN || message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
           message == WM_MOUSEMOVE || message == WM_LBUTTONUP;
}

}  // namespace

TCheckListBox::TCheckListBox(TControlHost& parent, RECT bounds, int itemHeight)
    : TWinControl(parent), itemHeight_(itemHeight)
{
    DefineWindow(L"LISTBOX", L"",
                 WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NODATA | LBS_NOINTEGRALHEIGHT,
                 bounds, WS_EX_CLIENTEDGE);
}

void TCheckListBox::HandleCreated()
{
    SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, ItemHeight());
    SyncCount();
}

void TCheckListBox::DpiChanged()
{
    SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, ItemHeight());
    if (tooltip_)
        SendMessageW(tooltip_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(Parent().FontHandle()), FALSE);
}

void TCheckListBox::BeforeDpiChange()
{
    if (HandleAllocated())
        keptView_ = {SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0), ItemIndex()};
}

void TCheckListBox::AfterDpiChange()
{
    if (!HandleAllocated())
        return;
    if (keptView_.selected >= 0)
        SendMessageW(Handle(), LB_SETCURSEL, keptView_.selected, 0);
    SendMessageW(Handle(), LB_SETTOPINDEX, keptView_.top, 0);
}

TCheckListBox::~TCheckListBox() { DropAccessible(); }

void TCheckListBox::SetChecked(size_t index, bool checked)
{
    lines_.SetChecked(index, checked);
    RECT item;
    if (HandleAllocated() && SendMessageW(Handle(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)) != LB_ERR)
        InvalidateRect(Handle(), &item, FALSE);
}

bool TCheckListBox::Selected(size_t index) const { return ItemIndex() == static_cast<int>(index); }

// A list without a window has no selection yet.
int TCheckListBox::ItemIndex() const
{
    return HandleAllocated() ? static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0)) : -1;
}

void TCheckListBox::SetItemIndex(int index)
{
    SendMessageW(RequiredHandle(), LB_SETCURSEL, index, 0);
    NoteSelection();
}

// Worked out from the top line, since the list box's own answer holds only
// 16 bits of the index.
int TCheckListBox::LineFromPoint(POINT point) const
{
    if (point.y < 0)
        return -1;
    const auto top = static_cast<size_t>(SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0));
    const size_t line = top + static_cast<size_t>(point.y / ItemHeight());
    return line < Count() ? static_cast<int>(line) : -1;
}

void TCheckListBox::Add(AnsiTextView text, LineData data)
{
    lines_.Add(text, data);
    if (!updating_)
        SyncCount();
}

// Without a window there is nothing to show yet: it gets the count when made.
void TCheckListBox::SyncCount()
{
    if (!HandleAllocated())
        return;
    const int selected = ItemIndex();
    const auto top = SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0);
    SendMessageW(Handle(), LB_SETCOUNT, Count(), 0);
    if (selected >= 0 && static_cast<size_t>(selected) < Count())
        SetItemIndex(selected);
    SendMessageW(Handle(), LB_SETTOPINDEX, top, 0);
    LinesChanged();
}

int TCheckListBox::TopIndex() const
{
    return HandleAllocated() ? static_cast<int>(SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0)) : 0;
}

void TCheckListBox::ShowReplaced(int selected, int top)
{
    if (!HandleAllocated())
        return;
    SendMessageW(Handle(), LB_SETCOUNT, Count(), 0);
    const bool shown = selected >= 0 && static_cast<size_t>(selected) < Count();
    SendMessageW(Handle(), LB_SETCURSEL, shown ? selected : -1, 0);
    SendMessageW(Handle(), LB_SETTOPINDEX, top, 0);
    InvalidateRect(Handle(), nullptr, FALSE);
    LinesChanged();
    NoteSelection();
}

void TCheckListBox::DeleteChecked()
{
    const int selected = lines_.DeleteChecked(ItemIndex());
    if (!HandleAllocated())
        return;
    SendMessageW(Handle(), LB_SETCOUNT, Count(), 0);
    SetItemIndex(selected);
    LinesChanged();
}

void TCheckListBox::Clear()
{
    lines_.Clear();
    if (!HandleAllocated())
        return;
    SendMessageW(Handle(), LB_SETCOUNT, 0, 0);
    SetItemIndex(-1);
    LinesChanged();
}

void TCheckListBox::SetAllChecked(bool checked)
{
    lines_.SetAllChecked(checked);
    RedrawLines();
}

void TCheckListBox::InvertChecked()
{
    lines_.InvertChecked();
    RedrawLines();
}

// Every mark may have changed: all the lines are drawn anew, and screen
// readers hear it in one event.
void TCheckListBox::RedrawLines() const
{
    if (!HandleAllocated())
        return;
    InvalidateRect(Handle(), nullptr, FALSE);
    LinesChanged();
}

void TCheckListBox::SetHint(const std::wstring& hint, int initialDelay, int showTime)
{
    tooltip_.reset();  // a new one is made for the new text
    tooltipRefused_ = false;
    hint_ = hint;
    hintDelays_ = {initialDelay, showTime};
}

// The tooltip belongs to the form's window and watches the list's. It is
// made when the mouse first comes over the list, and starts from that move.
// One that cannot be made is reported once, not at every move.
void TCheckListBox::MakeTooltipAt(WPARAM wParam, LPARAM lParam)
{
    if (tooltip_ || tooltipRefused_ || hint_.empty())
        return;
    tooltipRefused_ = true;
    tooltip_ = MakeHintTooltip(Parent().Handle(), Handle(), hint_, hintDelays_.initial, hintDelays_.shown,
                               Parent().FontHandle());
    tooltipRefused_ = false;
    RelayToHintTooltip(tooltip_.get(), Handle(), WM_MOUSEMOVE, wParam, lParam);
}

// The user's own toggle: a click in the strip, Space or the default action.
void TCheckListBox::Toggle(size_t index)
{
    SetChecked(index, !Checked(index));
    NotifyLineEvent(EVENT_OBJECT_STATECHANGE, Handle(), static_cast<LONG>(index) + 1);
}

void TCheckListBox::ToggleAt(POINT point)
{
    if (point.x >= Scaled(checkStripWidth))
        return;
    const int line = LineFromPoint(point);
    if (line >= 0)
        Toggle(static_cast<size_t>(line));
}

// Typed characters select the first line that begins with them.
void TCheckListBox::Search(wchar_t typed, std::uint32_t time)
{
    const int line = lines_.FindPrefix(typeAhead_.Type(typed, time));
    if (line >= 0)
        SetItemIndex(line);
}

void TCheckListBox::ShowPopupMenu(std::optional<POINT> screenPoint)
{
    if (!popupMenu)
        return;
    if (!screenPoint) {  // from the keyboard: at the selected line, or the list's corner
        RECT item{0, 0, 0, 0};
        if (ItemIndex() >= 0)
            SendMessageW(Handle(), LB_GETITEMRECT, ItemIndex(), reinterpret_cast<LPARAM>(&item));
        screenPoint = POINT{item.left + Scaled(checkStripWidth), item.bottom};
        ClientToScreen(Handle(), &*screenPoint);
    }
    popupMenu->Popup(Parent().Handle(), *screenPoint);
}

LRESULT TCheckListBox::ControlProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = ListProc(message, wParam, lParam);
    if (MovesSelection(message))
        NoteSelection();
    return result;
}

LRESULT TCheckListBox::ListProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The tooltip goes with the list; when the form goes, the system has
    // destroyed the tooltip that the form owns already.
    case WM_DESTROY:
        if (tooltip_ && !IsWindow(tooltip_.get()))
            tooltip_.release();
        tooltip_.reset();
        DropAccessible();
        break;
    case WM_GETOBJECT:
        if (const auto answer = AnswerAccessible(wParam, lParam))
            return *answer;
        break;
    case WM_SETFOCUS:
        return TakeFocus(wParam, lParam);
    case WM_MOUSEMOVE:
        MakeTooltipAt(wParam, lParam);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ToggleAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
            return 0;  // the system's list would select the caret line; Space only toggles
        break;
    case WM_CHAR:
        CharTyped(wParam);
        return 0;
    // The right button opens the popup menu and leaves the selection alone.
    case WM_RBUTTONDOWN:
        return 0;
    case WM_RBUTTONUP: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(Handle(), &point);
        ShowPopupMenu(point);
        return 0;
    }
    // From the keyboard both coordinates are -1, which a 64-bit LPARAM may
    // hold as 0xFFFFFFFF: the coordinates tell, not the whole parameter.
    case WM_CONTEXTMENU: {
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ShowPopupMenu(point.x == -1 && point.y == -1 ? std::nullopt : std::optional<POINT>(point));
        return 0;
    }
    }
    return DefaultProc(message, wParam, lParam);
}

// Space toggles the selected line; other characters search.
void TCheckListBox::CharTyped(WPARAM character)
{
    if (character == L' ') {
        if (ItemIndex() >= 0)
            Toggle(static_cast<size_t>(ItemIndex()));
    } else if (character >= L' ') {
        Search(static_cast<wchar_t>(character), static_cast<std::uint32_t>(GetMessageTime()));
    }
}

std::optional<LRESULT> TCheckListBox::Reflected(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == LBN_DBLCLK) {
        if (OnDblClick)
            OnDblClick();
        return 0;
    }
    if (message == WM_DRAWITEM) {
        DrawCheckListLine(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), lines_, Parent().FontHandle(),
                          Parent().Dpi());
        return TRUE;
    }
    return std::nullopt;
}
