// What the delete, the add and following make of the list and the run,
// decided without a registry: tables of the lines shown (with their marks and
// times), the run as it stands, and whether the list leads the run.

#include "store/HistoryPlan.h"

#include <gtest/gtest.h>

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

// The plan's next lines written back the same way; "+" stands for the added address.
std::vector<std::string> NextLines(const HistoryPlan& plan, const Lines& shown, const Lines& run)
{
    std::vector<std::string> lines;
    for (const HistoryPlan::Line& line : plan.lines) {
        std::string text = line.from == HistoryPlan::From::Added ? "+"
                           : line.from == HistoryPlan::From::Shown ? shown.texts.at(line.index)
                                                                    : run.texts.at(line.index);
        lines.push_back((line.ticked ? "[x]" : "") + text);
    }
    return lines;
}

struct PlanCase {
    const char* name;
    HistoryCommand command;
    Lines shown;
    Lines run;
    bool leads;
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
    const HistoryPlan plan =
        PlanHistory(given.command, given.shown.Typed(), given.shown.ticked, given.run.Typed(), given.leads);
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
    // Delete: from the list while it shows the run, or leads it.
    {"DeleteFromTheListThatShowsTheRun", Delete, Lines{"a", "[x]b", "c"}, Lines{"a", "b", "c"}, false, true,
     {"a", "c"}, Write::Lines, false},
    {"DeleteNothingTickedStillWritesTheList", Delete, Lines{"a", "b"}, Lines{"a", "b"}, false, true, {"a", "b"},
     Write::Lines, false},
    {"DeleteWhileTheListLeadsWritesTheList", Delete, Lines{"a", "[x]c"}, Lines{"a", "b", "c", "d"}, true, true, {"a"},
     Write::Lines, false},
    // Delete after someone else wrote: the first value of each ticked text goes.
    {"DeleteAfterTheBrowserTypedKeepsWhatItAdded", Delete, Lines{"a", "[x]b"}, Lines{"x", "a", "b"}, false, true,
     {"x", "a"}, Write::Lines, true},
    {"DeleteTakesTheFirstValueOfTheTextFromTheTop", Delete, Lines{"b", "[x]a", "c"}, Lines{"a", "b", "a", "c"}, false,
     true, {"b", "a", "c"}, Write::Lines, true},
    {"DeleteOfTwoAlikeTakesTwoValues", Delete, Lines{"[x]a", "[x]a"}, Lines{"a", "b", "a", "a"}, false, true,
     {"b", "a"}, Write::Lines, true},
    {"DeleteBringsBackNothingTheBrowserCleared", Delete, Lines{"[x]a", "b"}, Lines{}, false, true, {}, Write::Lines,
     true},
    {"DeleteAfterNewTimesAloneWorksOnTheRun", Delete, Lines{"a@1", "[x]b@2"}, Lines{"a@1", "b@9"}, false, true, {"a"},
     Write::Lines, true},
    // Add.
    {"AddToTheListThatShowsTheRunKeepsItsMarks", Add, Lines{"[x]a", "b"}, Lines{"a", "b"}, false, true,
     {"[x]a", "b", "+"}, Write::Append, false},
    {"AddAfterTheBrowserWroteShowsTheRunUnticked", Add, Lines{"[x]a"}, Lines{"x", "a"}, false, true, {"x", "a", "+"},
     Write::Append, true},
    {"AddWhileTheListLeadsAppendsToTheList", Add, Lines{"a"}, Lines{"a", "b"}, true, true, {"a", "+"}, Write::Append,
     false},
    {"AddToAnEmptyHistory", Add, Lines{}, Lines{}, false, true, {"+"}, Write::Append, false},
    // Follow: marks go with their addresses, matched in order.
    {"FollowWhenNothingChangedChangesNothing", Follow, Lines{"[x]a", "b"}, Lines{"a", "b"}, false, false, {},
     Write::Nothing, false},
    {"FollowANewAddressOnTop", Follow, Lines{"a", "[x]b"}, Lines{"x", "a", "b"}, false, true, {"x", "a", "[x]b"},
     Write::Nothing, true},
    {"FollowMatchesAlikeLinesInOrder", Follow, Lines{"[x]a", "a", "[x]b"}, Lines{"a", "b", "a", "a"}, false, true,
     {"[x]a", "[x]b", "a", "a"}, Write::Nothing, true},
    {"FollowDropsALineThatWentWithItsMark", Follow, Lines{"[x]a", "b"}, Lines{"b"}, false, true, {"b"},
     Write::Nothing, true},
    {"FollowTheClearedHistory", Follow, Lines{"[x]a", "b"}, Lines{}, false, true, {}, Write::Nothing, true},
    {"FollowNewTimesKeepsTheLinesAndMarks", Follow, Lines{"[x]a@1", "b@2"}, Lines{"a@1", "b@3"}, false, true,
     {"[x]a", "b"}, Write::Nothing, true},
    {"FollowWhileTheListLeadsChangesNothing", Follow, Lines{"a"}, Lines{"a", "b"}, true, false, {}, Write::Nothing,
     false},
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
    const HistoryPlan plan = PlanHistory(HistoryCommand::Follow, shown, {true, false, false}, run, false);
    EXPECT_EQ(plan.shownBecomes, (std::vector<int>{2, 1, -1}));
    ASSERT_EQ(plan.lines.size(), 3u);
    EXPECT_TRUE(plan.lines[2].ticked) << "the mark goes with the original, not with its stand-in";
    EXPECT_FALSE(plan.lines[1].ticked);
    EXPECT_FALSE(plan.onlyTimes);
}

TEST(HistoryPlanFollowTest, NewTimesAloneAreTold)
{
    const Lines shown{"a@1"}, run{"a@2"};
    const HistoryPlan plan = PlanHistory(HistoryCommand::Follow, shown.Typed(), {false}, run.Typed(), false);
    EXPECT_TRUE(plan.onlyTimes);
}

}  // namespace
