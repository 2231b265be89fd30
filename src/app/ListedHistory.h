#pragma once
// The main window's list as the history it shows. It loads the run; for a
// delete, an add, or a write of someone else's, it reads the run as it
// stands, has the plan (store/HistoryPlan.h) decide what the list and the
// run become, writes and shows. Each line's data is the number of its visit
// time here.

#include "forms/CheckListBox.h"
#include "forms/EventWatch.h"
#include "store/HistoryPlan.h"
#include "store/TypedUrlStore.h"
#include "store/VisitTimes.h"
#include "sys/RegistryWatch.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ListedHistory {
public:
    explicit ListedHistory(TCheckListBox& list) : list_(list) {}

    // Fills the list in registry order; lines read before an error stay.
    // From then on the list follows the keys: once a burst of writes has
    // settled, it shows the run as it then stands (Follow).
    void Load();
    // Deletes the ticked lines from the list and the run. The list changes
    // before the run is written: when a write fails, it shows what the user
    // asked for and leads the run until the next delete finishes the job.
    void DeleteTicked();
    // Writes the address just after the run and lists it last; raises when
    // that fails. Then drops a time left at the address's slot, whose
    // failure comes back, since the address is in by then.
    [[nodiscard]] std::exception_ptr Append(std::wstring_view address);
    // Shows the run as it now stands, each mark, the selection and the top
    // line staying with their addresses. A value that is no string ends the
    // run there, and raises once; the same fault raises no more while it
    // stays where it is.
    void Follow();
    // What tells of the keys' writes; null when they are not followed.
    const TEventWatch* Writes() const { return writes_.get(); }

private:
    using TypedUrl = TypedUrlStore::TypedUrl;
    using Plan = TypedUrlStore::HistoryPlan;

    std::vector<TypedUrl> Shown() const;
    std::vector<bool> Marks() const;
    TypedUrlStore::HistoryPlan PlanFor(TypedUrlStore::HistoryCommand command, const TypedUrlStore::OpenRun& run) const;
    void RemoveTicked();
    void AppendLine(const TypedUrl& line);
    // The list becomes the plan's lines, all from the run or added.
    void ShowLines(const Plan& plan, const std::vector<TypedUrl>& run, const TypedUrl* added, int selected, int top);
    void TakeTimes(const std::vector<TypedUrl>& run);
    void ReportOnce(const std::optional<ERegistryException>& fault);

    void FollowTheKeys();

    TCheckListBox& list_;
    std::unique_ptr<RegistryWatch> keys_;
    std::unique_ptr<TEventWatch> writes_;  // goes first: its wait uses the keys' event
    TypedUrlStore::VisitTimes times_;
    // Set while the run lags the list after a failed delete.
    bool leadsTheRun_ = false;
    std::wstring reportedFault_;  // the fault that following last raised
};
