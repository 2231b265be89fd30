#include "app/ListedHistory.h"

#include <exception>

using TypedUrlStore::HistoryCommand;
using TypedUrlStore::OpenRun;
using TypedUrlStore::TypedUrl;

namespace {

// The keys' events are looked at this often. A burst of the browser's writes
// (one typed address moves every value and its time) is read once, this long
// after its last write, or after its first at the latest.
constexpr unsigned lookEveryMs = 100, settledAfterMs = 100, settledAtLatestMs = 1000;

}  // namespace

// The keys are watched before the load, so that no write after it goes
// unseen; a watch that cannot be set up is reported once the list is filled.
void ListedHistory::Load()
{
    std::exception_ptr notFollowing;
    try {
        FollowTheKeys();
    } catch (...) {
        notFollowing = std::current_exception();
    }
    {
        TCheckListBox::Update update(list_);
        try {
            TypedUrlStore::LoadTypedUrls([this](const TypedUrl& line) { AppendLine(line); });
        } catch (const ERegistryException& fault) {
            reportedFault_ = fault.Message();  // following tells of it only when it changes
            throw;
        }
    }
    if (notFollowing)
        std::rethrow_exception(notFollowing);
}

void ListedHistory::FollowTheKeys()
{
    keys_ = std::make_unique<RegistryWatch>(
        std::vector<std::string>{TypedUrlStore::TypedUrlsKeyPath, TypedUrlStore::TypedUrlsTimeKeyPath});
    keys_->Arm();
    writes_ = std::make_unique<TEventWatch>(keys_->Events(), lookEveryMs, settledAfterMs, settledAtLatestMs);
    writes_->OnSignal = [this](size_t event) { keys_->Rearm(event); };
    writes_->OnSettled = [this] { Follow(); };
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

TypedUrlStore::HistoryPlan ListedHistory::PlanFor(HistoryCommand command, const OpenRun& run) const
{
    return TypedUrlStore::PlanHistory(command, Shown(), Marks(), run.Lines(), leadsTheRun_);
}

void ListedHistory::RemoveTicked()
{
    if (list_.Count() > 0)
        list_.DeleteChecked();
}

void ListedHistory::DeleteTicked()
{
    std::optional<OpenRun> run;
    try {
        run.emplace();
    } catch (...) {
        // The run is left as it was, the list without its ticked lines.
        RemoveTicked();
        leadsTheRun_ = true;
        throw;
    }
    try {
        const Plan plan = PlanFor(HistoryCommand::Delete, *run);
        if (plan.fromTheRun)
            ShowLines(plan, run->Lines(), nullptr, -1, list_.TopIndex());
        else
            RemoveTicked();
        run->Rewrite(Shown());
    } catch (...) {
        leadsTheRun_ = true;
        throw;
    }
    leadsTheRun_ = false;
}

std::exception_ptr ListedHistory::Append(std::wstring_view address)
{
    OpenRun run;
    const Plan plan = PlanFor(HistoryCommand::Add, run);
    run.Append(address);
    const AnsiText text = ToAnsiText(address);
    const TypedUrl added{text.View(), std::nullopt};
    if (plan.fromTheRun)
        ShowLines(plan, run.Lines(), &added, -1, list_.TopIndex());
    else
        AppendLine(added);
    try {
        run.DropAppendedTime();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

void ListedHistory::Follow()
{
    const OpenRun run(OpenRun::Faults::EndTheRun);
    const Plan plan = PlanFor(HistoryCommand::Follow, run);
    if (plan.onlyTimes) {
        TakeTimes(run.Lines());
    } else if (plan.listChanges) {
        // The selection and the top line go with their addresses; a top line
        // that went gives its place to the first line below it that stayed.
        const int selected = list_.ItemIndex();
        const int newSelected = selected >= 0 ? plan.shownBecomes[static_cast<size_t>(selected)] : -1;
        int newTop = 0;
        for (size_t index = static_cast<size_t>(list_.TopIndex()); index < plan.shownBecomes.size(); ++index)
            if (plan.shownBecomes[index] >= 0) {
                newTop = plan.shownBecomes[index];
                break;
            }
        ShowLines(plan, run.Lines(), nullptr, newSelected, newTop);
    }
    ReportOnce(run.Fault());
}

void ListedHistory::ReportOnce(const std::optional<ERegistryException>& fault)
{
    const std::wstring message = fault ? fault->Message() : std::wstring();
    if (message == reportedFault_)
        return;
    reportedFault_ = message;
    if (fault)
        throw *fault;
}

void ListedHistory::AppendLine(const TypedUrl& line) { list_.Add(line.address, times_.Add(line.time)); }

void ListedHistory::ShowLines(const Plan& plan, const std::vector<TypedUrl>& run, const TypedUrl* added, int selected,
                              int top)
{
    TypedUrlStore::VisitTimes times;
    {
        TCheckListBox::Replacement replacement(list_);
        replacement.selected = selected;
        replacement.top = top;
        size_t index = 0;
        for (const Plan::Line& line : plan.lines) {
            const TypedUrl& shown = line.from == Plan::From::Added ? *added : run[line.index];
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
