// The list's accessible side: the object that screen readers read, made at
// the first request, what it reads of the list, and the events the list
// raises for it.

#include "forms/CheckListBox.h"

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
    if (selected >= 0 && GetFocus() == Handle()) {
        NotifyLineEvent(EVENT_OBJECT_SELECTION, Handle(), selected + 1);
        NotifyLineEvent(EVENT_OBJECT_FOCUS, Handle(), selected + 1);
    }
}

// One event for the whole list, however many lines changed.
void TCheckListBox::LinesChanged() const { NotifyLineEvent(EVENT_OBJECT_REORDER, Handle(), CHILDID_SELF); }

std::wstring TCheckListBox::LineName(size_t index) const { return LineText(index).Utf16(); }

bool TCheckListBox::LineOnScreen(size_t index, RECT& screen) const
{
    RECT item, client, visible;
    if (SendMessageW(Handle(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)) == LB_ERR)
        return false;
    GetClientRect(Handle(), &client);
    if (!IntersectRect(&visible, &item, &client))
        return false;
    MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&item), 2);
    screen = item;
    return true;
}

int TCheckListBox::LineAt(POINT screen) const
{
    RECT client;
    GetClientRect(Handle(), &client);
    ScreenToClient(Handle(), &screen);
    return PtInRect(&client, screen) ? LineFromPoint(screen) : -2;
}

// The object is made at the first request for it.
std::optional<LRESULT> TCheckListBox::AnswerAccessible(WPARAM wParam, LPARAM lParam)
{
    if (static_cast<LONG>(static_cast<DWORD>(lParam)) != OBJID_CLIENT)
        return std::nullopt;
    if (!accessible_) {
        apartment_.emplace();  // where the calls of other processes come to the object
        accessible_ = TListAccessible::Create(*this);
        if (!accessible_)
            apartment_.reset();
    }
    if (!accessible_)
        return std::nullopt;
    return accessible_->Answer(wParam);
}

LRESULT TCheckListBox::TakeFocus(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = DefaultProc(WM_SETFOCUS, wParam, lParam);
    noticedSelection_ = ItemIndex();
    if (noticedSelection_ >= 0)
        NotifyLineEvent(EVENT_OBJECT_FOCUS, Handle(), noticedSelection_ + 1);
    return result;
}
