#include "app/ListedHistory.h"

#include "forms/Window.h"
#include "sys/Exceptions.h"

#include <algorithm>
#include <exception>
#include <utility>

using TypedUrlStore::HistoryCommand;
using TypedUrlStore::OpenRun;
using TypedUrlStore::TypedUrl;

namespace {

// Reads of the run before a command, at the least, when writes keep
// overlapping them.
constexpr int readTries = 3;

}  // namespace

// The keys are stamped before the load and watched from then on, off the
// program's thread, so that no write after the stamp goes unseen; a watch
// that cannot be set up is reported once the list is filled.
void ListedHistory::Load()
{
    std::exception_ptr notFollowing;
    try {
        followFrom_ = Stamped{TypedUrlStore::StampTheRun()};
    } catch (...) {
        notFollowing = std::current_exception();
    }
    {
        TCheckListBox::Update update(list_);
        try {
            TypedUrlStore::LoadTypedUrls([this](const TypedUrl& line) { AppendLine(line); });
        } catch (const ERegistryException&) {
            faultSeen_ = true;  // told now; following tells of it once it went and came back
            throw;
        }
    }
    if (notFollowing)
        std::rethrow_exception(notFollowing);
}

void ListedHistory::StartFollowing()
{
    if (!followFrom_)
        return;
    const Stamped shown = *std::exchange(followFrom_, std::nullopt);
    follower_ = std::make_unique<HistoryFollower>(
        [this](std::unique_ptr<OpenRun> run) { FollowRun(std::move(run)); }, shown.stamp);
}

std::vector<TypedUrl> ListedHistory::Shown() const
{
    std::vector<TypedUrl> shown;
    shown.reserve(list_.Count());
    for (size_t index = 0; index < list_.Count(); ++index)
        shown.push_back({list_.LineText(index), times_.Find(list_.Data(index))});
    return shown;
}

std::vector<bool> ListedHistory::Marks() const
{
    std::vector<bool> marks(list_.Count());
    for (size_t index = 0; index < list_.Count(); ++index)
        marks[index] = list_.Checked(index);
    return marks;
}

TypedUrlStore::HistoryPlan ListedHistory::PlanFor(HistoryCommand command, const std::vector<TypedUrl>& shown,
                                                  const std::vector<TypedUrl>& run) const
{
    if (!lead_)
        return TypedUrlStore::PlanHistory(command, shown, Marks(), run);
    const TypedUrlStore::HistoryLead lead{lead_->removed.Lines(), lead_->left ? &lead_->left->Lines() : nullptr,
                                          lead_->copies ? &lead_->copies->Lines() : nullptr};
    return TypedUrlStore::PlanHistory(command, shown, Marks(), run, &lead);
}

// Copies of an earlier failure that the run may still hold stay known until
// a failure whose writes tell how they left the run.
void ListedHistory::LeadTheRun(const std::vector<TypedUrl>& removed, const std::optional<std::vector<TypedUrl>>& left,
                               const std::vector<TypedUrl>& asked)
{
    if (!lead_)
        lead_ = std::make_unique<Lead>();
    lead_->removed.Add(removed);
    lead_->left = left ? std::make_unique<TypedUrlStore::HistoryLines>(*left) : nullptr;
    if (left)
        lead_->copies = std::make_unique<TypedUrlStore::HistoryLines>(
            TypedUrlStore::CopiesLeft(*left, asked, lead_->removed.Lines()));
}

void ListedHistory::RemoveTicked()
{
    if (list_.Count() > 0)
        list_.DeleteChecked();
}

std::vector<TypedUrl> ListedHistory::Ticked() const
{
    std::vector<TypedUrl> ticked;
    for (size_t index = 0; index < list_.Count(); ++index)
        if (list_.Checked(index))
            ticked.push_back({list_.LineText(index), times_.Find(list_.Data(index))});
    return ticked;
}

// A burst of writes under way is waited for, and followed, before the read;
// the run is read and planned again when a write came between the read and
// the end of the planning (the keys were written since a watch set before
// the read; without that watch, a signal came that the program's thread has
// not heard of, which may also be one of a write before the read that a
// slow watch's thread has yet to take), so that what the command writes
// was planned from the run as it stood the moment before its first write. The
// command waits for the writes once, as following does (the longest wait of
// a burst, counted from the command's start); when writes still overlap
// every read after that, a few more tries, it writes nothing and raises
// EOSError(ERROR_BUSY), which loses nothing. The caller keeps `since` until
// it has written, so that no call of the registry's (a key closed) comes
// between. What the read found of a value that is no string counts as
// following's last read does: the command tells of one it meets, and one
// gone is told again when it comes back.
ListedHistory::Plan ListedHistory::ReadAndPlan(HistoryCommand command, std::optional<OpenRun>& run,
                                              std::unique_ptr<WritesSince>& since)
{
    return ReadAndPlan([&](const std::vector<TypedUrl>& lines) { return PlanFor(command, Shown(), lines); }, run,
                       since);
}

ListedHistory::Plan ListedHistory::ReadAndPlan(const Planner& planFor, std::optional<OpenRun>& run,
                                              std::unique_ptr<WritesSince>& since)
{
    try {
        StartFollowing();  // a command before the window was idle
    } catch (...) {
        ReportCurrentError();  // the command goes on, unfollowed
    }
    if (follower_)
        follower_->OwnWriteComing();
    const DWORD started = GetTickCount();
    try {
        for (int tries = 1;; ++tries) {
            run.reset();
            since.reset();
            const bool waitedLongest = follower_ && follower_->Settle(started);
            try {
                since = TypedUrlStore::WatchTheRun();
            } catch (const EOSError&) {
                // Nothing known of the writes meanwhile: read again, as far as the tries go.
            }
            run.emplace();
            Plan plan = planFor(run->Lines());
            const bool overlapped = follower_ && (since ? since->Any() : follower_->Unheard());
            if (!follower_ || (!overlapped && (since || tries >= readTries))) {
                faultSeen_ = false;
                return plan;
            }
            if (overlapped && waitedLongest && tries >= readTries)
                throw EOSError(ERROR_BUSY);
        }
    } catch (const ERegistryException&) {
        faultSeen_ = true;
        throw;
    }
}

// The run is written from the plan's lines before the list shows them, and
// the list shows them also when a write fails.
void ListedHistory::DeleteTicked()
{
    std::optional<OpenRun> run;
    std::unique_ptr<WritesSince> since;
    std::optional<Plan> planned;
    try {
        planned = ReadAndPlan(HistoryCommand::Delete, run, since);
    } catch (...) {
        // The run is left as it was, the list without its ticked lines.
        LeadTheRun(Ticked(), std::nullopt);
        RemoveTicked();
        throw;
    }
    const Plan& plan = *planned;
    const std::vector<TypedUrl> shown = Shown();
    const std::vector<TypedUrl> removed = Ticked();
    const std::vector<TypedUrl> next = Sources{run->Lines(), &shown}.Lines(plan);
    std::exception_ptr failure;
    std::optional<std::vector<TypedUrl>> left;
    try {
        run->Rewrite(next);
    } catch (...) {
        failure = std::current_exception();
        left = run->Left();
        LeadTheRun(removed, left, next);  // before the list changes: `removed` looks at its lines
    }
    KeepForUndo(run->Lines(), left ? *left : next);
    if (!failure && follower_)
        follower_->OwnWriteDone(*run);
    if (plan.fromTheRun)
        ShowLines(plan, {run->Lines()}, -1, list_.TopIndex());
    else
        RemoveTicked();
    if (failure)
        std::rethrow_exception(failure);
    lead_.reset();
}

std::exception_ptr ListedHistory::Append(std::wstring_view address)
{
    std::optional<OpenRun> settled;
    std::unique_ptr<WritesSince> since;
    const Plan plan = ReadAndPlan(HistoryCommand::Add, settled, since);
    OpenRun& run = *settled;
    run.Append(address);
    const AnsiText text = ToAnsiText(address);
    const TypedUrl added{text.View(), std::nullopt};
    if (plan.fromTheRun)
        ShowFollowing(plan, {run.Lines(), nullptr, &added});
    else
        AppendLine(added);
    if (lead_ && lead_->left)
        lead_->left->Add(added);
    try {
        run.DropAppendedTime();
    } catch (...) {
        if (lead_)
            lead_->left.reset();  // the time left at the address's slot is not known
        return std::current_exception();
    }
    if (follower_)
        follower_->OwnWriteDone(run);
    return nullptr;
}

const TypedUrl& ListedHistory::Sources::Of(const Plan::Line& line) const
{
    switch (line.from) {
    case Plan::From::Shown: return (*shown)[line.index];
    case Plan::From::Added: return *added;
    case Plan::From::Restored: return (*restored)[line.index];
    case Plan::From::Run: break;
    }
    return run[line.index];
}

std::vector<TypedUrl> ListedHistory::Sources::Lines(const Plan& plan) const
{
    std::vector<TypedUrl> lines;
    lines.reserve(plan.lines.size());
    for (const Plan::Line& line : plan.lines)
        lines.push_back(Of(line));
    return lines;
}

// As far as the writes went through: a line they were to take but left in
// the run is found there by the undo, and not brought back twice.
void ListedHistory::KeepForUndo(const std::vector<TypedUrl>& before, const std::vector<TypedUrl>& after)
{
    std::vector<bool> taken = TypedUrlStore::TakenByTheDelete(before, after);
    if (std::find(taken.begin(), taken.end(), true) == taken.end())
        return;
    auto deleted = std::make_unique<Deleted>();
    deleted->before.Add(before);
    deleted->taken = std::move(taken);
    undo_.push_back(std::move(deleted));
}

// The lines come back as the plan places them, the first of them selected;
// the undo stays to be done again when its write fails, and the run, which
// loses nothing then, is followed as anyone's write.
void ListedHistory::UndoDelete()
{
    if (undo_.empty())
        return;
    const Deleted& deleted = *undo_.back();
    std::optional<OpenRun> run;
    std::unique_ptr<WritesSince> since;
    const Plan plan = ReadAndPlan(
        [&](const std::vector<TypedUrl>& lines) {
            return TypedUrlStore::PlanUndo(Shown(), Marks(), lines, deleted.before.Lines(), deleted.taken,
                                           lead_ && lead_->copies ? &lead_->copies->Lines() : nullptr);
        },
        run, since);
    if (plan.write == Plan::Write::Lines) {
        const Sources from{run->Lines(), nullptr, nullptr, &deleted.before.Lines()};
        run->Rewrite(from.Lines(plan));
        if (follower_)
            follower_->OwnWriteDone(*run);
        lead_.reset();
        const auto first = std::find_if(plan.lines.begin(), plan.lines.end(),
                                        [](const Plan::Line& line) { return line.from == Plan::From::Restored; });
        ShowFollowing(plan, from);
        if (first != plan.lines.end() && list_.HandleAllocated())  // selected, and so scrolled into view
            list_.SetItemIndex(static_cast<int>(first - plan.lines.begin()));
    }
    undo_.pop_back();
}

void ListedHistory::Follow()
{
    FollowRun(std::make_unique<OpenRun>(OpenRun::Faults::EndTheRun, OpenRun::Use::Read));
}

void ListedHistory::FollowRun(std::unique_ptr<OpenRun> run)
{
    const Plan plan = PlanFor(HistoryCommand::Follow, Shown(), run->Lines());
    if (plan.onlyTimes)
        TakeTimes(run->Lines());
    else if (plan.listChanges)
        ShowFollowing(plan, {run->Lines()});
    const std::optional<ERegistryException> fault = run->Fault();
    run.reset();  // the keys are closed while a box tells of the fault
    TellOfFault(fault);
}

// A top line that went gives its place to the first line below it that stayed.
void ListedHistory::ShowFollowing(const Plan& plan, const Sources& from)
{
    const int selected = list_.ItemIndex();
    const int newSelected = selected >= 0 ? plan.shownBecomes[static_cast<size_t>(selected)] : -1;
    int newTop = 0;
    for (size_t index = static_cast<size_t>(list_.TopIndex()); index < plan.shownBecomes.size(); ++index)
        if (plan.shownBecomes[index] >= 0) {
            newTop = plan.shownBecomes[index];
            break;
        }
    ShowLines(plan, from, newSelected, newTop);
}

// The box runs a loop of its own, in which following goes on: it notes what
// comes and goes, and tells nothing while the box is up.
void ListedHistory::TellOfFault(const std::optional<ERegistryException>& fault)
{
    const bool came = fault && !faultSeen_;
    faultSeen_ = fault.has_value();
    if (!came || tellingFault_)
        return;
    tellingFault_ = true;
    try {
        throw *fault;
    } catch (...) {
        ReportCurrentError();
    }
    tellingFault_ = false;
}

void ListedHistory::AppendLine(const TypedUrl& line) { list_.Add(line.address, times_.Add(line.time)); }

void ListedHistory::ShowLines(const Plan& plan, const Sources& from, int selected, int top)
{
    TypedUrlStore::VisitTimes times;
    {
        TCheckListBox::Replacement replacement(list_);
        replacement.selected = selected;
        replacement.top = top;
        size_t index = 0;
        for (const Plan::Line& line : plan.lines) {
            const TypedUrl& shown = from.Of(line);
            list_.Add(shown.address, times.Add(shown.time));
            if (line.ticked)
                list_.SetChecked(index, true);
            ++index;
        }
    }
    times_ = std::move(times);
}

// The lines and marks stay; their times are the run's.
void ListedHistory::TakeTimes(const std::vector<TypedUrl>& run)
{
    TypedUrlStore::VisitTimes times;
    for (size_t index = 0; index < run.size(); ++index)
        list_.SetData(index, times.Add(run[index].time));
    times_ = std::move(times);
}
