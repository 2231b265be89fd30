// What the delete, the add and following make of the list and the run,
// decided without a registry: tables of the lines shown (with their marks and
// times), the run as it stands, and whether the list leads the run.

#include "store/HistoryPlan.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace TypedUrlStore;

// A line written as "text" or "text@time"; a shown line ticked as "[x]text".
struct Lines {
    explicit Lines(std::initializer_list<std::string> written)
    {
        for (std::string line : written) {
            ticked.push_back(line.rfind("[x]", 0) == 0);
            if (ticked.back())
                line.erase(0, 3);
            const size_t at = line.find('@');
            texts.push_back(line.substr(0, at));
            times.push_back(at == std::string::npos ? std::string() : line.substr(at + 1));
        }
    }
    // Views of these lines, valid while they live.
    std::vector<TypedUrl> Typed() const
    {
        std::vector<TypedUrl> typed;
        for (size_t index = 0; index < texts.size(); ++index) {
            typed.push_back({AnsiTextView(texts[index]), std::nullopt});
            if (!times[index].empty())
                typed.back().time = VisitTime{REG_BINARY, times[index]};
        }
        return typed;
    }
    std::vector<std::string> texts, times;
    std::vector<bool> ticked;
};

// The plan's next lines written back the same way, each with the time it
// brings; "+" stands for the added address.
std::vector<std::string> NextLines(const HistoryPlan& plan, const Lines& shown, const Lines& run)
{
    std::vector<std::string> lines;
    for (const HistoryPlan::Line& line : plan.lines) {
        const Lines* from = line.from == HistoryPlan::From::Shown ? &shown : &run;
        std::string text = "+";
        if (line.from != HistoryPlan::From::Added) {
            text = from->texts.at(line.index);
            if (!from->times.at(line.index).empty())
                text += "@" + from->times[line.index];
        }
        lines.push_back((line.ticked ? "[x]" : "") + text);
    }
    return lines;
}

// Whether the list leads the run: the lines the failed deletes took from
// it, and the run as they left it, when known.
struct LeadCase {
    bool leads = false;
    Lines removed{};
    std::optional<Lines> left;
    Lines copies{};  // what the failed deletes left twice
};
const LeadCase noLead;
LeadCase Leading(Lines removed, std::optional<Lines> left, Lines copies = Lines{})
{
    return {true, std::move(removed), std::move(left), std::move(copies)};
}

struct PlanCase {
    const char* name;
    HistoryCommand command;
    Lines shown;
    Lines run;
    LeadCase lead;
    bool listChanges;
    std::vector<std::string> next;  // the list's next lines, when it changes
    HistoryPlan::Write write;
    bool fromTheRun;
};

void PrintTo(const PlanCase& plan, std::ostream* out) { *out << plan.name; }

class HistoryPlanTest : public testing::TestWithParam<PlanCase> {};

TEST_P(HistoryPlanTest, DecidesTheListAndTheRun)
{
    const PlanCase& given = GetParam();
    const std::vector<TypedUrl> removed = given.lead.removed.Typed();
    const std::optional<std::vector<TypedUrl>> left =
        given.lead.left ? std::optional(given.lead.left->Typed()) : std::nullopt;
    const std::vector<TypedUrl> copies = given.lead.copies.Typed();
    const HistoryLead lead{removed, left ? &*left : nullptr, &copies};
    const HistoryPlan plan = PlanHistory(given.command, given.shown.Typed(), given.shown.ticked, given.run.Typed(),
                                         given.lead.leads ? &lead : nullptr);
    EXPECT_EQ(plan.listChanges, given.listChanges);
    EXPECT_EQ(plan.write, given.write);
    if (given.listChanges) {
        EXPECT_EQ(NextLines(plan, given.shown, given.run), given.next);
        EXPECT_EQ(plan.fromTheRun, given.fromTheRun);
    }
}

using Write = HistoryPlan::Write;
constexpr auto Delete = HistoryCommand::Delete;
constexpr auto Add = HistoryCommand::Add;
constexpr auto Follow = HistoryCommand::Follow;

const PlanCase planCases[] = {
    // Delete: from the list while it shows the run, or while it leads a run
    // that nobody wrote since the failed delete.
    {"DeleteFromTheListThatShowsTheRun", Delete, Lines{"a", "[x]b", "c"}, Lines{"a", "b", "c"}, noLead, true,
     {"a", "c"}, Write::Lines, false},
    {"DeleteNothingTickedStillWritesTheList", Delete, Lines{"a", "b"}, Lines{"a", "b"}, noLead, true, {"a", "b"},
     Write::Lines, false},
    {"DeleteWhileTheListLeadsARunAsItWasLeftWritesTheList", Delete, Lines{"a", "[x]c"}, Lines{"a", "c", "c", "d"},
     Leading(Lines{"b", "d"}, Lines{"a", "c", "c", "d"}), true, {"a"}, Write::Lines, false},
    // A list that leads stands only for what the user asked: once someone
    // else wrote, the lines it took and the ticked ones go from the run as
    // it stands, and the rest stays.
    {"DeleteWhileTheListLeadsKeepsWhatTheBrowserTypedSince", Delete, Lines{"a", "[x]c"},
     Lines{"x@9", "a@1", "b@2", "c@3"}, Leading(Lines{"b"}, Lines{"a@1", "b@2", "c@3"}), true, {"x@9", "a@1"},
     Write::Lines, true},
    {"DeleteWhileTheListLeadsARunNeverReadKeepsWhatItNeverShowed", Delete, Lines{"a", "c"}, Lines{"a", "b", "c", "d"},
     Leading(Lines{"b"}, std::nullopt), true, {"a", "c", "d"}, Write::Lines, true},
    {"DeleteWhileTheListLeadsNewTimesAreAWriteOfSomeoneElse", Delete, Lines{"a@1", "c@3"}, Lines{"a@7", "c@3"},
     Leading(Lines{"b@2"}, Lines{"a@1", "c@3"}), true, {"a@7", "c@3"}, Write::Lines, true},
    // Delete after someone else wrote: of each ticked line's text, the first
    // value with its time goes, or where none has it, the first of its text.
    {"DeleteOfOneOfTwoAlikeTakesTheOneWithItsTime", Delete, Lines{"a@1", "b@2", "[x]a@3"},
     Lines{"x@9", "a@1", "b@2", "a@3"}, noLead, true, {"x@9", "a@1", "b@2"}, Write::Lines, true},
    {"DeleteOfALineWhoseTimeChangedTakesTheFirstOfItsText", Delete, Lines{"b@2", "[x]a@3"},
     Lines{"a@1", "b@2", "a@7"}, noLead, true, {"b@2", "a@7"}, Write::Lines, true},
    {"DeleteAfterTheBrowserTypedKeepsWhatItAdded", Delete, Lines{"a", "[x]b"}, Lines{"x", "a", "b"}, noLead, true,
     {"x", "a"}, Write::Lines, true},
    {"DeleteTakesTheFirstValueOfTheTextFromTheTop", Delete, Lines{"b", "[x]a", "c"}, Lines{"a", "b", "a", "c"},
     noLead, true, {"b", "a", "c"}, Write::Lines, true},
    {"DeleteOfTwoAlikeTakesTwoValues", Delete, Lines{"[x]a@1", "[x]a@3"}, Lines{"a@1", "b@2", "a@3", "a@4"}, noLead,
     true, {"b@2", "a@4"}, Write::Lines, true},
    {"DeleteBringsBackNothingTheBrowserCleared", Delete, Lines{"[x]a", "b"}, Lines{}, noLead, true, {}, Write::Lines,
     true},
    {"DeleteAfterNewTimesAloneWorksOnTheRun", Delete, Lines{"a@1", "[x]b@2"}, Lines{"a@1", "b@9"}, noLead, true,
     {"a@1"}, Write::Lines, true},
    // Add.
    {"AddToTheListThatShowsTheRunKeepsItsMarks", Add, Lines{"[x]a", "b"}, Lines{"a", "b"}, noLead, true,
     {"[x]a", "b", "+"}, Write::Append, false},
    {"AddAfterTheBrowserWroteCarriesTheMarks", Add, Lines{"[x]a", "b", "[x]c"}, Lines{"x", "a", "b"}, noLead, true,
     {"x", "[x]a", "b", "+"}, Write::Append, true},
    {"AddWhileTheListLeadsAppendsToTheList", Add, Lines{"a"}, Lines{"a", "b"}, Leading(Lines{"b"}, std::nullopt),
     true, {"a", "+"}, Write::Append, false},
    {"AddToAnEmptyHistory", Add, Lines{}, Lines{}, noLead, true, {"+"}, Write::Append, false},
    {"AddAfterNewTimesAloneShowsTheRunsTimes", Add, Lines{"[x]a@1", "b@2"}, Lines{"a@1", "b@9"}, noLead, true,
     {"[x]a@1", "b@9", "+"}, Write::Append, true},
    // Follow: marks go with their addresses, matched in order.
    {"FollowWhenNothingChangedChangesNothing", Follow, Lines{"[x]a", "b"}, Lines{"a", "b"}, noLead, false, {},
     Write::Nothing, false},
    {"FollowANewAddressOnTop", Follow, Lines{"a", "[x]b"}, Lines{"x", "a", "b"}, noLead, true, {"x", "a", "[x]b"},
     Write::Nothing, true},
    {"FollowMatchesAlikeLinesInOrder", Follow, Lines{"[x]a", "a", "[x]b"}, Lines{"a", "b", "a", "a"}, noLead, true,
     {"[x]a", "[x]b", "a", "a"}, Write::Nothing, true},
    {"FollowDropsALineThatWentWithItsMark", Follow, Lines{"[x]a", "b"}, Lines{"b"}, noLead, true, {"b"},
     Write::Nothing, true},
    {"FollowTheClearedHistory", Follow, Lines{"[x]a", "b"}, Lines{}, noLead, true, {}, Write::Nothing, true},
    {"FollowNewTimesKeepsTheLinesAndMarks", Follow, Lines{"[x]a@1", "b@2"}, Lines{"a@1", "b@3"}, noLead, true,
     {"[x]a@1", "b@3"}, Write::Nothing, true},
    {"FollowWhileTheListLeadsChangesNothing", Follow, Lines{"a"}, Lines{"a", "b"}, Leading(Lines{"b"}, std::nullopt),
     false, {}, Write::Nothing, false},
    // A list that leads follows the run without what the user asked to
    // remove and without the copy the failed write left.
    {"FollowWhileTheListLeadsShowsTheRunWithoutWhatItRemovedAndTheCopy", Follow, Lines{"[x]a@1", "c@3"},
     Lines{"d@4", "a@1", "c@3", "c"}, Leading(Lines{"b@2"}, Lines{"a@1", "c@3", "c"}, Lines{"c"}), true,
     {"d@4", "[x]a@1", "c@3"}, Write::Nothing, true},
    {"DeleteWhileTheListLeadsTakesTheCopyWithWhatIsTicked", Delete, Lines{"d@4", "a@1", "[x]c@3"},
     Lines{"d@4", "a@1", "c@3", "c"}, Leading(Lines{"b@2"}, Lines{"a@1", "c@3", "c"}, Lines{"c"}), true,
     {"d@4", "a@1"}, Write::Lines, true},
    {"DeleteWhileTheListLeadsTakesTheCopyOfItsTime", Delete, Lines{"d@4", "a@1", "c@3"},
     Lines{"d@4", "a@1", "c@3", "c"}, Leading(Lines{"b@2"}, Lines{"a@1", "c@3", "c"}, Lines{"c"}), true,
     {"d@4", "a@1", "c@3"}, Write::Lines, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, HistoryPlanTest, testing::ValuesIn(planCases),
                         [](const auto& plan) { return std::string(plan.param.name); });

// Where each shown line goes, for the selection and the top line; texts
// outside the code page (originals) are told apart from their stand-ins.
TEST(HistoryPlanFollowTest, TellsWhereEachShownLineWentAndTellsOriginalsApart)
{
    const std::wstring korean = L"\xD55C.example";
    const auto line = [](std::string_view bytes, std::wstring_view original = {}) {
        return TypedUrl{AnsiTextView(bytes, original), std::nullopt};
    };
    const std::vector<TypedUrl> shown = {line("?.example", korean), line("?.example"), line("c")};
    const std::vector<TypedUrl> run = {line("new"), line("?.example"), line("?.example", korean)};
    const HistoryPlan plan = PlanHistory(HistoryCommand::Follow, shown, {true, false, false}, run);
    EXPECT_EQ(plan.shownBecomes, (std::vector<int>{2, 1, -1}));
    ASSERT_EQ(plan.lines.size(), 3u);
    EXPECT_TRUE(plan.lines[2].ticked) << "the mark goes with the original, not with its stand-in";
    EXPECT_FALSE(plan.lines[1].ticked);
    EXPECT_FALSE(plan.onlyTimes);
}

TEST(HistoryPlanFollowTest, NewTimesAloneAreTold)
{
    const Lines shown{"a@1"}, run{"a@2"};
    const HistoryPlan plan = PlanHistory(HistoryCommand::Follow, shown.Typed(), {false}, run.Typed());
    EXPECT_TRUE(plan.onlyTimes);
}

// The first line's time changed and a later line's text: more than the times.
TEST(HistoryPlanFollowTest, ANewTimeAndALaterNewTextAreMoreThanNewTimes)
{
    const Lines shown{"a@1", "b@2"}, run{"a@7", "c@2"};
    const HistoryPlan plan = PlanHistory(HistoryCommand::Follow, shown.Typed(), {false, false}, run.Typed());
    EXPECT_TRUE(plan.listChanges);
    EXPECT_FALSE(plan.onlyTimes);
    EXPECT_EQ(plan.shownBecomes, (std::vector<int>{0, -1}));
}

// --- the undo of a delete ------------------------------------------------------

struct UndoPlanCase {
    const char* name;
    Lines shown;   // the list as it stands, "[x]" ticked
    Lines run;     // the run as it stands
    Lines before;  // the run the delete read, "[x]" on the lines it took
    std::vector<std::string> next;  // the list's next lines; "^" before a line brought back
};

void PrintTo(const UndoPlanCase& undo, std::ostream* out) { *out << undo.name; }

const UndoPlanCase undoPlanCases[] = {
    {"EachLineComesBackAfterTheLineAboveIt", Lines{"a@1", "c@3"}, Lines{"a@1", "c@3"},
     Lines{"a@1", "[x]b@2", "c@3", "[x]d@4"}, {"a@1", "^b@2", "c@3", "^d@4"}},
    {"TheFirstLineComesBackOnTopOfWhatTheBrowserTyped", Lines{"x@9", "b@2"}, Lines{"x@9", "b@2"},
     Lines{"[x]a@1", "b@2"}, {"^a@1", "x@9", "b@2"}},
    {"ALineAboveThatWentGivesWayToTheNextAboveIt", Lines{"a@1"}, Lines{"a@1"}, Lines{"a@1", "b@2", "[x]c@3"},
     {"a@1", "^c@3"}},
    {"LinesTakenTogetherComeBackTogetherInTheirOrder", Lines{"a@1"}, Lines{"a@1"}, Lines{"a@1", "[x]b@2", "[x]c@3"},
     {"a@1", "^b@2", "^c@3"}},
    // Nothing comes back and the list is the run: nothing to write or show.
    {"AnAddressTypedAgainStaysOnceWithItsNewTime", Lines{"b@8", "a@1"}, Lines{"b@8", "a@1"}, Lines{"a@1", "[x]b@2"},
     {}},
    {"AnAddressTypedAgainStaysWhereTheBrowserPutIt", Lines{"a@1"}, Lines{"b@8", "a@1"}, Lines{"a@1", "[x]b@2"},
     {"b@8", "a@1"}},
    {"OfTwoAlikeOnlyTheOneTakenComesBack", Lines{"a@1"}, Lines{"a@1"}, Lines{"a@1", "[x]a@5"}, {"a@1", "^a@5"}},
    {"MarksStayWithTheirLines", Lines{"[x]a@1", "c@3"}, Lines{"a@1", "c@3"}, Lines{"a@1", "[x]b@2", "c@3"},
     {"[x]a@1", "^b@2", "c@3"}},
    {"TheClearedHistoryTakesEverythingBack", Lines{}, Lines{}, Lines{"[x]a@1", "[x]b@2"}, {"^a@1", "^b@2"}},
};

class UndoPlanTest : public testing::TestWithParam<UndoPlanCase> {};

TEST_P(UndoPlanTest, BringsBackWhatTheDeleteTook)
{
    const UndoPlanCase& given = GetParam();
    const std::vector<TypedUrl> before = given.before.Typed();
    const HistoryPlan plan =
        PlanUndo(given.shown.Typed(), given.shown.ticked, given.run.Typed(), before, given.before.ticked);
    std::vector<std::string> next;
    for (const HistoryPlan::Line& line : plan.lines) {
        const bool back = line.from == HistoryPlan::From::Restored;
        const Lines& from = back ? given.before : given.run;
        next.push_back((line.ticked ? "[x]" : "") + std::string(back ? "^" : "") + from.texts.at(line.index) + "@" +
                       from.times.at(line.index));
    }
    EXPECT_EQ(next, given.next);
}

INSTANTIATE_TEST_SUITE_P(Cases, UndoPlanTest, testing::ValuesIn(undoPlanCases),
                         [](const auto& undo) { return std::string(undo.param.name); });

// What a delete took, from the run it read and the run its writes left; a
// run left as read took nothing.
TEST(UndoPlanTakenTest, TheLinesOfTheRunReadThatTheRunLeftHoldsNoMore)
{
    const Lines before{"a@1", "b@2", "a@3", "c@4"}, after{"a@1", "a@3"}, copyLeft{"a@1", "a@3", "c@4", "c@4"};
    EXPECT_EQ(TakenByTheDelete(before.Typed(), after.Typed()), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(TakenByTheDelete(before.Typed(), before.Typed()), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(TakenByTheDelete(before.Typed(), copyLeft.Typed()), (std::vector<bool>{false, true, false, false}));
}

// The copies a failed delete left: the run's lines beyond those it was to
// hold, matched in order by text.
TEST(HistoryPlanLeadTest, TheCopiesAreTheLinesLeftBeyondThoseAskedAndThoseToGo)
{
    const Lines left{"a@1", "c@3", "c"}, asked{"a@1", "c@3"}, removed{"b@2"}, none{};
    const std::vector<TypedUrl> copies = CopiesLeft(left.Typed(), asked.Typed(), removed.Typed());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].address.ansiBytes, "c");
    EXPECT_FALSE(copies[0].time);
    EXPECT_EQ(CopiesLeft(left.Typed(), none.Typed(), none.Typed()).size(), 3u);
    // A delete refused outright left the lines to go, which are no copies.
    const Lines refused{"a@1", "b@2"}, kept{"a@1"};
    EXPECT_TRUE(CopiesLeft(refused.Typed(), kept.Typed(), removed.Typed()).empty());
}

}  // namespace
