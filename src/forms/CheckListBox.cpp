#include "forms/CheckListBox.h"

#include "forms/Gdi.h"
#include "forms/Menus.h"
#include "sys/Exceptions.h"
#include "sys/TextConversion.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr LONG searchPauseMs = 500;
constexpr int checkBoxSize = 11;
constexpr std::string_view lineEnd = "\r\n";

bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix)
{
    if (text.size() < prefix.size())
        return false;
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.c_str(), static_cast<int>(prefix.size()),
                          prefix.c_str(), static_cast<int>(prefix.size())) == CSTR_EQUAL;
}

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
    SendMessageW(Window(), LB_SETITEMHEIGHT, 0, itemHeight_);
    SyncCount();
    if (!hint_.empty())
        MakeTooltip();
}

TCheckListBox::~TCheckListBox() { DropAccessible(); }

std::string_view TCheckListBox::Text(size_t index) const
{
    const size_t start = starts_.at(index);
    const size_t end = index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
    return std::string_view(text_).substr(start, end - start - lineEnd.size());
}

std::wstring_view TCheckListBox::Original(size_t index) const
{
    if (index >= Count())
        throw std::out_of_range("line index");
    const std::uint32_t original = originalOf_.At(index);
    return original ? std::wstring_view(originals_[original - 1]) : std::wstring_view();
}

std::wstring TCheckListBox::WideText(size_t index) const
{
    const std::wstring_view original = Original(index);
    return original.empty() ? AnsiToWide(Text(index)) : std::wstring(original);
}

TCheckListBox::LineData TCheckListBox::Data(size_t index) const
{
    if (index >= Count())
        throw std::out_of_range("line index");
    return data_.At(index);
}

void TCheckListBox::SetChecked(size_t index, bool checked)
{
    marks_.at(index) = checked;
    RECT item;
    if (SendMessageW(Handle(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)) != LB_ERR)
        InvalidateRect(Handle(), &item, FALSE);
}

bool TCheckListBox::Selected(size_t index) const { return ItemIndex() == static_cast<int>(index); }

int TCheckListBox::ItemIndex() const { return static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0)); }

void TCheckListBox::SetItemIndex(int index)
{
    SendMessageW(Handle(), LB_SETCURSEL, index, 0);
    NoteSelection();
}

// Whoever still holds the object finds it disconnected.
void TCheckListBox::DropAccessible()
{
    if (accessible_)
        accessible_->Disconnect();
    accessible_.reset();
    apartment_.reset();
}

void TCheckListBox::NoteSelection()
{
    const int selected = ItemIndex();
    if (selected == noticedSelection_)
        return;
    noticedSelection_ = selected;
    if (selected >= 0 && GetFocus() == Window()) {
        NotifyLineEvent(EVENT_OBJECT_SELECTION, Window(), selected + 1);
        NotifyLineEvent(EVENT_OBJECT_FOCUS, Window(), selected + 1);
    }
}

// One event for the whole list, however many lines changed.
void TCheckListBox::LinesChanged() const { NotifyLineEvent(EVENT_OBJECT_REORDER, Window(), CHILDID_SELF); }

std::wstring TCheckListBox::LineName(size_t index) const { return WideText(index); }

bool TCheckListBox::LineOnScreen(size_t index, RECT& screen) const
{
    RECT item, client, visible;
    if (SendMessageW(Window(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)) == LB_ERR)
        return false;
    GetClientRect(Window(), &client);
    if (!IntersectRect(&visible, &item, &client))
        return false;
    MapWindowPoints(Window(), nullptr, reinterpret_cast<POINT*>(&item), 2);
    screen = item;
    return true;
}

int TCheckListBox::LineAt(POINT screen) const
{
    RECT client;
    GetClientRect(Window(), &client);
    ScreenToClient(Window(), &screen);
    return PtInRect(&client, screen) ? LineFromPoint(screen) : -2;
}

// Worked out from the top line, since the list box's own answer holds only
// 16 bits of the index.
int TCheckListBox::LineFromPoint(POINT point) const
{
    if (point.y < 0)
        return -1;
    const auto top = static_cast<size_t>(SendMessageW(Window(), LB_GETTOPINDEX, 0, 0));
    const size_t line = top + static_cast<size_t>(point.y / itemHeight_);
    return line < Count() ? static_cast<int>(line) : -1;
}

void TCheckListBox::Add(std::string_view text, LineData data, std::wstring_view original)
{
    const size_t before = Count();
    std::uint32_t originalNumber = 0;
    if (!original.empty()) {
        originals_.emplace_back(original);
        originalNumber = static_cast<std::uint32_t>(originals_.size());
    }
    starts_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_.append(text).append(lineEnd);
    marks_.push_back(false);
    data_.Append(before, data);
    originalOf_.Append(before, originalNumber);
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

// One pass from the first line to the last gives the same list as deleting
// the ticked lines one by one from the last, without the quadratic cost:
// each kept line's bytes move down over the deleted ones, once.
void TCheckListBox::DeleteChecked()
{
    const int selected = ItemIndex();
    int newSelected = -1;
    size_t kept = 0, written = 0;
    for (size_t index = 0; index < Count(); ++index) {
        if (marks_[index])
            continue;
        if (static_cast<int>(index) == selected)
            newSelected = static_cast<int>(kept);
        const std::string_view line = Text(index);
        const size_t length = line.size() + lineEnd.size();
        if (written != starts_[index])
            std::memmove(text_.data() + written, text_.data() + starts_[index], length);
        starts_[kept] = static_cast<std::uint32_t>(written);
        data_.MoveDown(index, kept);
        originalOf_.MoveDown(index, kept);
        marks_[kept] = false;
        written += length;
        ++kept;
    }
    text_.resize(written);
    starts_.resize(kept);
    marks_.resize(kept);
    data_.Truncate(kept);
    originalOf_.Truncate(kept);
    SendMessageW(Handle(), LB_SETCOUNT, Count(), 0);
    SetItemIndex(newSelected);
    LinesChanged();
}

void TCheckListBox::Clear()
{
    text_.clear();
    starts_.clear();
    marks_.clear();
    data_ = {};
    originals_.clear();
    originalOf_ = {};
    if (!HandleAllocated())
        return;
    SendMessageW(Handle(), LB_SETCOUNT, 0, 0);
    SetItemIndex(-1);
    LinesChanged();
}

void TCheckListBox::SetAllChecked(bool checked)
{
    std::fill(marks_.begin(), marks_.end(), checked);
    RedrawLines();
    LinesChanged();
}

void TCheckListBox::InvertChecked()
{
    marks_.flip();
    RedrawLines();
    LinesChanged();
}

void TCheckListBox::RedrawLines() const { InvalidateRect(Handle(), nullptr, FALSE); }

void TCheckListBox::SetHint(const std::wstring& hint, int initialDelay, int showTime)
{
    hint_ = hint;
    hintDelays_ = {initialDelay, showTime};
    if (HandleAllocated())
        MakeTooltip();
}

// The tooltip belongs to the form's window and watches the list's.
void TCheckListBox::MakeTooltip()
{
    tooltip_.reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Parent().Handle(),
                                   nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!tooltip_)
        RaiseLastOSError();
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V1_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Parent().Handle();
    tool.uId = reinterpret_cast<UINT_PTR>(Window());
    tool.lpszText = hint_.data();
    SendMessageW(tooltip_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tooltip_.get(), TTM_SETDELAYTIME, TTDT_INITIAL, hintDelays_.initial);
    SendMessageW(tooltip_.get(), TTM_SETDELAYTIME, TTDT_AUTOPOP, hintDelays_.shown);
    SendMessageW(tooltip_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(Parent().FontHandle()), FALSE);
}

// The user's own toggle: a click in the strip, Space or the default action.
void TCheckListBox::Toggle(size_t index)
{
    SetChecked(index, !Checked(index));
    NotifyLineEvent(EVENT_OBJECT_STATECHANGE, Window(), static_cast<LONG>(index) + 1);
}

void TCheckListBox::ToggleAt(POINT point)
{
    if (point.x >= checkStripWidth)
        return;
    const int line = LineFromPoint(point);
    if (line >= 0)
        Toggle(static_cast<size_t>(line));
}

// Typed characters select the first line that begins with them; a pause of
// half a second starts a new search.
void TCheckListBox::Search(wchar_t typed, LONG time)
{
    if (searchText_.empty() || time - lastKeyTime_ >= searchPauseMs)
        searchText_.clear();
    lastKeyTime_ = time;
    searchText_ += typed;
    for (size_t index = 0; index < Count(); ++index) {
        if (StartsWithIgnoringCase(WideText(index), searchText_)) {
            SetItemIndex(static_cast<int>(index));
            return;
        }
    }
}

void TCheckListBox::ShowPopupMenu(LPARAM position)
{
    if (!popupMenu)
        return;
    POINT point{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    if (position == -1) {  // from the keyboard: at the selected line, or the list's corner
        RECT item{0, 0, 0, 0};
        if (ItemIndex() >= 0)
            SendMessageW(Handle(), LB_GETITEMRECT, ItemIndex(), reinterpret_cast<LPARAM>(&item));
        point = {item.left + checkStripWidth, item.bottom};
        ClientToScreen(Handle(), &point);
    }
    popupMenu->Popup(Parent().Handle(), point);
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
    // The tooltip goes with the list, before the form that owns it.
    case WM_DESTROY:
        tooltip_.reset();
        DropAccessible();
        break;
    case WM_GETOBJECT:
        if (static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT) {
            if (!accessible_) {
                apartment_.emplace();
                accessible_ = TListAccessible::Create(*this);
            }
            if (accessible_)
                return accessible_->Answer(wParam);
        }
        break;
    case WM_SETFOCUS: {
        const LRESULT result = DefaultProc(message, wParam, lParam);
        noticedSelection_ = ItemIndex();
        if (noticedSelection_ >= 0)
            NotifyLineEvent(EVENT_OBJECT_FOCUS, Window(), noticedSelection_ + 1);
        return result;
    }

    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ToggleAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
            return 0;  // the system's list would select the caret line; Space only toggles
        break;
    case WM_CHAR:
        if (wParam == L' ') {
            if (ItemIndex() >= 0)
                Toggle(static_cast<size_t>(ItemIndex()));
        } else if (wParam >= L' ') {
            Search(static_cast<wchar_t>(wParam), GetMessageTime());
        }
        return 0;
    // The right button opens the popup menu and leaves the selection alone.
    case WM_RBUTTONDOWN:
        return 0;
    case WM_RBUTTONUP: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(Handle(), &point);
        ShowPopupMenu(MAKELPARAM(point.x, point.y));
        return 0;
    }
    case WM_CONTEXTMENU:
        ShowPopupMenu(lParam);
        return 0;
    }
    return DefaultProc(message, wParam, lParam);
}

std::optional<LRESULT> TCheckListBox::Reflected(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == LBN_DBLCLK) {
        if (OnDblClick)
            OnDblClick();
        return 0;
    }
    if (message == WM_DRAWITEM) {
        DrawLine(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return std::nullopt;
}

void TCheckListBox::DrawLine(const DRAWITEMSTRUCT& item) const
{
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= Count())
        return;
    const bool selected = item.itemState & ODS_SELECTED;
    HDC dc = item.hDC;
    RECT box = item.rcItem;
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));

    const int top = box.top + (box.bottom - box.top - checkBoxSize) / 2;
    RECT check{box.left + 2, top, box.left + 2 + checkBoxSize, top + checkBoxSize};
    DrawFrameControl(dc, &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (Checked(item.itemID) ? DFCS_CHECKED : 0));

    RECT text = box;
    text.left += checkStripWidth + 1;
    FillRect(dc, &text, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    Selection font(dc, Parent().FontHandle());
    const std::wstring shown = WideText(item.itemID);
    RECT inner = text;
    inner.left += 1;
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &inner, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(dc, &text);
}
