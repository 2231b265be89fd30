#pragma once
// The main window's list as the history it shows. It loads the run, and
// deletes and adds through the store, which compares it with the run as it
// stands: the browser may have written since. Each line's data is the number
// of its visit time here.

#include "forms/CheckListBox.h"
#include "store/TypedUrlStore.h"
#include "store/VisitTimes.h"

#include <string_view>

class ListedHistory : private TypedUrlStore::ListedRun {
public:
    explicit ListedHistory(TCheckListBox& list) : list_(list) {}

    // Fills the list in registry order; lines read before an error stay.
    void Load();
    // Deletes the ticked lines from the list and the run.
    void DeleteTicked();
    // Writes the address just after the run and lists it last.
    void Append(std::wstring_view address);

private:
    size_t Count() const override { return list_.Count(); }
    TypedUrlStore::TypedUrl Line(size_t index) const override;
    bool Ticked(size_t index) const override { return list_.Checked(index); }
    bool LeadsTheRun() const override { return leadsTheRun_; }
    void RemoveTicked() override;
    void ShowRun(const std::vector<TypedUrlStore::TypedUrl>& run) override;
    void AppendLine(const TypedUrlStore::TypedUrl& line) override;

    TCheckListBox& list_;
    TypedUrlStore::VisitTimes times_;
    // Set while the run lags the list after a failed delete; the next delete
    // finishes the job from the list.
    bool leadsTheRun_ = false;
};
