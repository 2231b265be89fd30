#pragma once
// The main window's list as the history it shows. It loads the run; for a
// delete, an add, or a write of someone else's, it reads the run as it
// stands, has the plan (store/HistoryPlan.h) decide what the list and the
// run become, writes and shows. Each line's data is the number of its visit
// time here.

#include "app/HistoryFollower.h"
#include "forms/CheckListBox.h"
#include "store/HistoryPlan.h"
#include "store/TypedUrlStore.h"
#include "store/VisitTimes.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ListedHistory {
public:
    explicit ListedHistory(TCheckListBox& list) : list_(list) {}

    // Fills the list in registry order; lines read before an error stay.
    void Load();
    // From the load on, the list follows the keys: once a burst of writes
    // has settled, it shows the run as it then stands (Follow). Called once
    // the window is up, as the watch's thread takes a while to start; a
    // write since the load is read then. Raises EOSError when the keys
    // cannot be followed. A command does it first, if it was not done yet.
    void StartFollowing();
    // Deletes the ticked lines from the list and the run. When a write
    // fails, the list shows what the user asked for and leads the run until
    // the next delete finishes the job: that delete takes from the run as it
    // then stands what the user deleted, and keeps all else.
    void DeleteTicked();
    // Writes the address just after the run and lists it last; raises when
    // that fails. Then drops a time left at the address's slot, whose
    // failure comes back, since the address is in by then.
    [[nodiscard]] std::exception_ptr Append(std::wstring_view address);
    // Whether a delete of this session that took lines is left to undo.
    bool CanUndo() const { return !undo_.empty(); }
    // Undoes the latest delete not undone yet: the lines it took come back
    // into the run as it now stands (store/HistoryPlan.h), each with its
    // time, unticked, the first of them selected. Raises when the write
    // fails, which loses nothing; the delete can then be undone again.
    void UndoDelete();
    // Shows the run as it now stands, each mark, the selection and the top
    // line staying with their addresses. A value that is no string ends the
    // run there, and is told in the error display when it comes (the run
    // ended at none before), unless a box of such a fault is still up: one
    // box at a time, and a fault that stays, or only moves, is told once.
    void Follow();
    // The visit time of a line of the list, as the run held it.
    std::optional<TypedUrlStore::VisitTime> TimeOf(size_t line) const { return times_.Find(list_.Data(line)); }
    // What tells of the keys' writes; null when they are not followed.
    const TEventWatch* Writes() const { return follower_ ? &follower_->Writes() : nullptr; }

private:
    using TypedUrl = TypedUrlStore::TypedUrl;
    using Plan = TypedUrlStore::HistoryPlan;

    // What a failed delete left the list leading with.
    struct Lead {
        TypedUrlStore::HistoryLines removed;  // the lines it took from the list
        std::unique_ptr<TypedUrlStore::HistoryLines> left;  // the run as its writes left it, when known
        std::unique_ptr<TypedUrlStore::HistoryLines> copies;  // what they left twice, when known
    };

    // What a delete took, for its undo: the run it read, and which lines.
    struct Deleted {
        TypedUrlStore::HistoryLines before;
        std::vector<bool> taken;
    };
    using Planner = std::function<Plan(const std::vector<TypedUrl>& run)>;
    // Where the plan's lines come from: the run, and as the plan names them
    // the list's lines, the added address or the lines an undone delete took.
    struct Sources {
        const std::vector<TypedUrl>& run;
        const std::vector<TypedUrl>* shown = nullptr;
        const TypedUrl* added = nullptr;
        const std::vector<TypedUrl>* restored = nullptr;
        const TypedUrl& Of(const Plan::Line& line) const;
        std::vector<TypedUrl> Lines(const Plan& plan) const;
    };

    std::vector<TypedUrl> Shown() const;
    std::vector<TypedUrl> Ticked() const;
    // The command's plan for the run as `run` read it, once nobody wrote
    // between the read and the plan; `since` watches the keys from before
    // the read.
    Plan ReadAndPlan(TypedUrlStore::HistoryCommand command, std::optional<TypedUrlStore::OpenRun>& run,
                     std::unique_ptr<WritesSince>& since);
    Plan ReadAndPlan(const Planner& planFor, std::optional<TypedUrlStore::OpenRun>& run,
                     std::unique_ptr<WritesSince>& since);
    // Keeps what a delete that read `before` and left `after` took, when it took something.
    void KeepForUndo(const std::vector<TypedUrl>& before, const std::vector<TypedUrl>& after);
    std::vector<bool> Marks() const;
    Plan PlanFor(TypedUrlStore::HistoryCommand command, const std::vector<TypedUrl>& shown,
                 const std::vector<TypedUrl>& run) const;
    // The list leads the run from now on; `removed` are the lines just taken
    // from the list, `left` the run as the writes left it and `asked` the
    // lines they were to leave.
    void LeadTheRun(const std::vector<TypedUrl>& removed, const std::optional<std::vector<TypedUrl>>& left,
                    const std::vector<TypedUrl>& asked = {});
    void RemoveTicked();
    void AppendLine(const TypedUrl& line);
    // The list becomes the plan's lines, none from the list itself.
    void ShowLines(const Plan& plan, const Sources& from, int selected, int top);
    // The same, the selection and the top line going with their addresses.
    void ShowFollowing(const Plan& plan, const Sources& from);
    void TakeTimes(const std::vector<TypedUrl>& run);
    void TellOfFault(const std::optional<ERegistryException>& fault);

    void FollowRun(std::unique_ptr<TypedUrlStore::OpenRun> run);

    TCheckListBox& list_;
    TypedUrlStore::VisitTimes times_;
    // Set while the run lags the list after a failed delete.
    std::unique_ptr<Lead> lead_;
    std::vector<std::unique_ptr<Deleted>> undo_;  // the session's deletes not undone, the latest last
    bool faultSeen_ = false;    // the run ended at a value that is no string when last read
    bool tellingFault_ = false;  // a box tells of it
    // The keys as the load found them, until following starts.
    struct Stamped {
        std::optional<TypedUrlStore::RunStamp> stamp;  // nullopt: the registry could not tell
    };
    std::optional<Stamped> followFrom_;
    // Null until following starts, or when the keys cannot be watched; goes first, so
    // that nothing it hands on comes to a list half gone.
    std::unique_ptr<HistoryFollower> follower_;
};
