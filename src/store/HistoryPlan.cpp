#include "store/HistoryPlan.h"

#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace TypedUrlStore {

namespace {

using Plan = HistoryPlan;
using From = HistoryPlan::From;

// Two texts are the same address when their bytes and originals are: the
// pair is what the registry's text gives, one for one.
struct TextKey {
    // Views only: the lines a key was made from must outlive the matcher that holds it.
    std::string_view bytes;
    std::wstring_view original;
    bool operator==(const TextKey& other) const { return bytes == other.bytes && original == other.original; }
};

TextKey KeyOf(const AnsiTextView& text) { return {text.ansiBytes, text.utf16Original}; }

struct TextKeyHash {
    size_t operator()(const TextKey& key) const
    {
        return std::hash<std::string_view>{}(key.bytes) ^ (std::hash<std::wstring_view>{}(key.original) << 1);
    }
};

// Two absent times are the same; an absent and a present one are not.
bool SameTime(const std::optional<VisitTime>& a, const std::optional<VisitTime>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->type == b->type && a->bytes == b->bytes;
}

// The same address with the same time.
bool SameLine(const TypedUrl& a, const TypedUrl& b)
{
    return KeyOf(a.address) == KeyOf(b.address) && SameTime(a.time, b.time);
}

enum class Likeness { Same, SameTexts, Other };

// Compares place by place, so the same lines in another order are Other. A differing time does not
// end the loop, because a later text may still differ.
Likeness Compare(const std::vector<TypedUrl>& shown, const std::vector<TypedUrl>& run)
{
    if (shown.size() != run.size())
        return Likeness::Other;
    Likeness likeness = Likeness::Same;
    for (size_t index = 0; index < run.size(); ++index) {
        if (!(KeyOf(shown[index].address) == KeyOf(run[index].address)))
            return Likeness::Other;
        if (!SameTime(shown[index].time, run[index].time))
            likeness = Likeness::SameTexts;
    }
    return likeness;
}

// A line's text and time, for telling apart lines of one text.
struct LineKey {
    TextKey text;
    std::optional<DWORD> timeType;
    std::string_view timeBytes;
    bool operator==(const LineKey& other) const
    {
        return text == other.text && timeType == other.timeType && timeBytes == other.timeBytes;
    }
};

LineKey LineKeyOf(const TypedUrl& line)
{
    if (!line.time)
        return {KeyOf(line.address), std::nullopt, {}};
    return {KeyOf(line.address), line.time->type, line.time->bytes};
}

TextKey TextKeyOf(const TypedUrl& line) { return KeyOf(line.address); }

struct LineKeyHash {
    size_t operator()(const LineKey& key) const
    {
        return TextKeyHash{}(key.text) ^ (std::hash<std::string_view>{}(key.timeBytes) << 2);
    }
};

// The run's lines by key (their text, or their text and time), each key's
// lines from the top: a line asked for takes the first one of its key that
// no line asked before took.
template <typename Key, typename Hash, Key (*keyOf)(const TypedUrl&)>
class Matcher {
public:
    explicit Matcher(const std::vector<TypedUrl>& run) : next_(run.size(), -1)
    {
        firstFree_.reserve(run.size());
        std::unordered_map<Key, int, Hash> last;
        last.reserve(run.size());
        for (size_t index = 0; index < run.size(); ++index) {
            const Key key = keyOf(run[index]);
            const auto [found, added] = last.try_emplace(key, static_cast<int>(index));
            if (added)
                firstFree_.emplace(key, static_cast<int>(index));
            else
                next_[static_cast<size_t>(std::exchange(found->second, static_cast<int>(index)))] = static_cast<int>(index);
        }
    }
    // The run's line that `line` takes, or -1 when none of its key is left.
    int Take(const TypedUrl& line)
    {
        const auto found = firstFree_.find(keyOf(line));
        if (found == firstFree_.end() || found->second < 0)
            return -1;
        const int taken = found->second;
        found->second = next_[static_cast<size_t>(taken)];
        return taken;
    }
    int Take(const AnsiTextView& text) { return Take(TypedUrl{text, std::nullopt}); }

private:
    std::unordered_map<Key, int, Hash> firstFree_;
    std::vector<int> next_;  // the next line of the same key, or -1
};

using RunMatcher = Matcher<TextKey, TextKeyHash, TextKeyOf>;
using SameLineMatcher = Matcher<LineKey, LineKeyHash, LineKeyOf>;

// With `dropTicked` the ticked lines go and the rest are unticked; without it every line stays
// with its mark.
std::vector<Plan::Line> ShownWithout(const std::vector<bool>& ticked, bool dropTicked)
{
    std::vector<Plan::Line> lines;
    lines.reserve(ticked.size());
    for (size_t index = 0; index < ticked.size(); ++index)
        if (!(dropTicked && ticked[index]))
            lines.push_back({From::Shown, static_cast<std::uint32_t>(index), !dropTicked && ticked[index]});
    return lines;
}

std::vector<Plan::Line> RunUnticked(size_t count)
{
    std::vector<Plan::Line> lines;
    // Leaves room for the added address that PlanAdd puts last.
    lines.reserve(count + 1);
    for (size_t index = 0; index < count; ++index)
        lines.push_back({From::Run, static_cast<std::uint32_t>(index), false});
    return lines;
}

// Which of the run's values go: for each copy, the first value from the top
// of its text and time; then for each line to go, the first value from the
// top of its text and time that no line before it took, or where none is
// left, of its text alone (its time changed meanwhile).
std::vector<bool> Going(const std::vector<TypedUrl>& run, const std::vector<const TypedUrl*>& going,
                        const std::vector<TypedUrl>* copies)
{
    std::vector<bool> goes(run.size(), false);
    const auto takeFree = [&](auto& matcher, const TypedUrl& line) {
        int taken = matcher.Take(line);
        while (taken >= 0 && goes[static_cast<size_t>(taken)])
            taken = matcher.Take(line);
        if (taken >= 0)
            goes[static_cast<size_t>(taken)] = true;
        return taken >= 0;
    };
    SameLineMatcher sameLines(run);
    if (copies)
        for (const TypedUrl& copy : *copies)
            takeFree(sameLines, copy);
    std::vector<const TypedUrl*> byTextAlone;
    for (const TypedUrl* line : going)
        if (!takeFree(sameLines, *line))
            byTextAlone.push_back(line);
    RunMatcher texts(run);
    for (const TypedUrl* line : byTextAlone)
        takeFree(texts, *line);
    return goes;
}

std::vector<const TypedUrl*> LinesOf(const std::vector<TypedUrl>& lines)
{
    std::vector<const TypedUrl*> pointers;
    pointers.reserve(lines.size());
    for (const TypedUrl& line : lines)
        pointers.push_back(&line);
    return pointers;
}

// The run without the values that go.
std::vector<Plan::Line> RunWithout(const std::vector<TypedUrl>& run, const std::vector<const TypedUrl*>& going,
                                   const std::vector<TypedUrl>* copies)
{
    const std::vector<bool> goes = Going(run, going, copies);
    std::vector<Plan::Line> lines;
    lines.reserve(run.size());
    for (size_t index = 0; index < run.size(); ++index)
        if (!goes[index])
            lines.push_back({From::Run, static_cast<std::uint32_t>(index), false});
    return lines;
}

Plan PlanDelete(const std::vector<TypedUrl>& shown, const std::vector<bool>& ticked, const std::vector<TypedUrl>& run,
                const HistoryLead* lead, bool listIsTheRun)
{
    Plan plan;
    plan.listChanges = true;
    plan.write = Plan::Write::Lines;
    if (listIsTheRun) {
        plan.lines = ShownWithout(ticked, true);
        return plan;
    }
    plan.fromTheRun = true;
    std::vector<const TypedUrl*> going;
    if (lead)
        going = LinesOf(lead->removed);
    for (size_t index = 0; index < shown.size(); ++index)
        if (ticked[index])
            going.push_back(&shown[index]);
    plan.lines = RunWithout(run, going, lead ? lead->copies : nullptr);
    return plan;
}

// The run's lines, each taking the mark of the shown line matched to it.
void CarryMarks(const std::vector<TypedUrl>& shown, const std::vector<bool>& ticked, const std::vector<TypedUrl>& run,
                Plan& plan)
{
    plan.fromTheRun = true;
    plan.lines = RunUnticked(run.size());
    plan.shownBecomes.assign(shown.size(), -1);
    RunMatcher matcher(run);
    for (size_t index = 0; index < shown.size(); ++index) {
        const int taken = matcher.Take(shown[index].address);
        plan.shownBecomes[index] = taken;
        if (taken >= 0)
            plan.lines[static_cast<size_t>(taken)].ticked = ticked[index];
    }
}

Plan PlanAdd(const std::vector<TypedUrl>& shown, const std::vector<bool>& ticked, const std::vector<TypedUrl>& run,
             bool listStands)
{
    Plan plan;
    plan.listChanges = true;
    plan.write = Plan::Write::Append;
    // The shown lines keep their places here, so shownBecomes stays empty.
    if (listStands)
        plan.lines = ShownWithout(ticked, false);
    else
        CarryMarks(shown, ticked, run, plan);
    // The index means nothing for an added line.
    plan.lines.push_back({From::Added, 0, false});
    return plan;
}

Plan PlanFollow(const std::vector<TypedUrl>& shown, const std::vector<bool>& ticked, const std::vector<TypedUrl>& run,
                Likeness likeness)
{
    Plan plan;
    if (likeness == Likeness::Same)
        return plan;
    plan.listChanges = true;
    // With equal texts in equal order the matcher pairs each line with its own place, duplicates
    // too, so the marks stay where they were.
    plan.onlyTimes = likeness == Likeness::SameTexts;
    CarryMarks(shown, ticked, run, plan);
    return plan;
}

// The lines of a run that stay, each with its index in the run.
struct KeptRun {
    KeptRun(const std::vector<TypedUrl>& run, const std::vector<bool>& goes)
    {
        for (size_t at = 0; at < run.size(); ++at)
            if (!goes[at]) {
                lines.push_back(run[at]);
                index.push_back(static_cast<std::uint32_t>(at));
            }
    }
    std::vector<TypedUrl> lines;
    std::vector<std::uint32_t> index;
};

// The run without what the failed deletes took from the list and their
// copies, each line taking the mark of the shown line matched to it; nothing
// changes while that is what the list shows.
Plan PlanLeadingFollow(const std::vector<TypedUrl>& shown, const std::vector<bool>& ticked,
                       const std::vector<TypedUrl>& run, const HistoryLead& lead)
{
    const KeptRun kept(run, Going(run, LinesOf(lead.removed), lead.copies));
    Plan plan;
    if (Compare(shown, kept.lines) == Likeness::Same)
        return plan;
    plan.listChanges = true;
    CarryMarks(shown, ticked, kept.lines, plan);
    for (Plan::Line& line : plan.lines)
        line.index = kept.index[line.index];
    return plan;
}

}  // namespace

std::vector<TypedUrl> CopiesLeft(const std::vector<TypedUrl>& left, const std::vector<TypedUrl>& asked,
                                 const std::vector<TypedUrl>& removed)
{
    RunMatcher matcher(left);
    std::vector<bool> matched(left.size(), false);
    for (const std::vector<TypedUrl>* lines : {&asked, &removed})
        for (const TypedUrl& line : *lines)
            if (const int taken = matcher.Take(line.address); taken >= 0)
                matched[static_cast<size_t>(taken)] = true;
    std::vector<TypedUrl> copies;
    for (size_t index = 0; index < left.size(); ++index)
        if (!matched[index])
            copies.push_back(left[index]);
    return copies;
}

std::vector<bool> TakenByTheDelete(const std::vector<TypedUrl>& before, const std::vector<TypedUrl>& after)
{
    std::vector<bool> taken(before.size(), true);
    size_t next = 0;
    for (const TypedUrl& line : after) {
        while (next < before.size() && !SameLine(before[next], line))
            ++next;
        if (next == before.size())
            break;
        taken[next++] = false;
    }
    return taken;
}

HistoryPlan PlanUndo(const std::vector<TypedUrl>& shown, const std::vector<bool>& ticked,
                     const std::vector<TypedUrl>& wholeRun, const std::vector<TypedUrl>& before,
                     const std::vector<bool>& taken, const std::vector<TypedUrl>* copies)
{
    const KeptRun kept(wholeRun, Going(wholeRun, {}, copies));  // without the copies failed deletes left
    const std::vector<TypedUrl>& run = kept.lines;
    Plan plan;
    CarryMarks(shown, ticked, run, plan);
    plan.write = Plan::Write::Lines;
    // The old lines the run still holds, then what the browser typed again.
    RunMatcher matcher(run);
    std::vector<int> heldAt(before.size(), -1);
    for (size_t index = 0; index < before.size(); ++index)
        if (!taken[index])
            heldAt[index] = matcher.Take(before[index].address);
    // The lines coming back after each line of the run (slot 0: at the top).
    std::vector<std::vector<std::uint32_t>> comingAfter(run.size() + 1);
    int above = -1;
    bool anyBack = false;
    for (size_t index = 0; index < before.size(); ++index) {
        if (!taken[index]) {
            if (heldAt[index] >= 0)
                above = heldAt[index];
        } else if (matcher.Take(before[index].address) < 0) {
            comingAfter[static_cast<size_t>(above + 1)].push_back(static_cast<std::uint32_t>(index));
            anyBack = true;
        }
    }
    if (!anyBack && run.size() == wholeRun.size() && Compare(shown, run) == Likeness::Same)
        return {};  // nothing comes back, and the list is the run: nothing to write
    plan.listChanges = true;
    std::vector<Plan::Line> lines;
    lines.reserve(plan.lines.size() + before.size());
    std::vector<int> runBecomes(run.size());
    for (size_t slot = 0; slot <= run.size(); ++slot) {
        if (slot > 0) {
            runBecomes[slot - 1] = static_cast<int>(lines.size());
            lines.push_back(plan.lines[slot - 1]);
        }
        for (const std::uint32_t restored : comingAfter[slot])
            lines.push_back({From::Restored, restored, false});
    }
    for (int& becomes : plan.shownBecomes)
        if (becomes >= 0)
            becomes = runBecomes[static_cast<size_t>(becomes)];
    for (Plan::Line& line : lines)
        if (line.from == From::Run)
            line.index = kept.index[line.index];
    plan.lines = std::move(lines);
    return plan;
}

HistoryPlan PlanHistory(HistoryCommand command, const std::vector<TypedUrl>& shown, const std::vector<bool>& ticked,
                        const std::vector<TypedUrl>& run, const HistoryLead* lead)
{
    const Likeness likeness = lead ? Likeness::Same : Compare(shown, run);
    switch (command) {
    case HistoryCommand::Delete: {
        const bool asLeft = lead && lead->left && Compare(*lead->left, run) == Likeness::Same;
        return PlanDelete(shown, ticked, run, lead, lead ? asLeft : likeness == Likeness::Same);
    }
    case HistoryCommand::Add:
        return PlanAdd(shown, ticked, run, likeness == Likeness::Same);
    case HistoryCommand::Follow:
        return lead ? PlanLeadingFollow(shown, ticked, run, *lead) : PlanFollow(shown, ticked, run, likeness);
    }
    return {};
}

}  // namespace TypedUrlStore
