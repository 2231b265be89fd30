// The browser writes its history at each registry call a command makes, one
// call after another, over a table of runs and commands. Up to the
// command's first write the command acts on the run as it then stands:
// every address the browser wrote is in the run in its order, nothing the
// user deleted is back, every time stays with its address and the list
// shows the run. Among the command's own writes the browser, which shares no
// lock with the program, can only be found out afterwards: the list then
// shows the run as it stands, whatever the writes made of it.

#include "support/MainWindowFixture.h"

#include "support/BrowserWrites.h"
#include "support/EveryRegistryCall.h"
#include "support/RefusedWrites.h"
#include "support/ScopedSeam.h"
#include "sys/Exceptions.h"
#include "sys/Registry.h"

#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

enum class Command { Del, Add, DelAfterARefusedDel };
enum class Browser { Types, Clears, AddsAtTheEnd, LeavesAWrongType };

struct Case {
    const char* name;
    std::string run;  // one letter an address; each address's time is tagged with its letter
    Command command;
    std::vector<int> ticked;  // the lines the Del takes
    int refused = -1;         // the line of the Del before it, whose writes are refused
    bool timed = true;        // whether the browser keeps times
};

struct Write {
    const char* name;
    Browser browser;
};

// A line of the run: its address and where it came from, its index in the
// run before the browser wrote, or none (the browser's, or the address
// added). Its time is tagged with that index, or with the browser's letter;
// the address added has none.
struct Line {
    char address;
    int before;
};
constexpr int added = -2;

std::vector<Line> Original(const std::string& run)
{
    std::vector<Line> lines;
    for (size_t index = 0; index < run.size(); ++index)
        lines.push_back({run[index], static_cast<int>(index)});
    return lines;
}

std::vector<Line> AsTheBrowserLeftIt(Browser browser, const std::string& run)
{
    std::vector<Line> lines;
    if (browser == Browser::Types)
        lines.push_back({'x', -1});
    if (browser != Browser::Clears)
        for (const Line& line : Original(run))
            lines.push_back(line);
    if (browser == Browser::AddsAtTheEnd)
        lines.push_back({'z', -1});
    return lines;
}

StoredValue TimeOf(const Line& line)
{
    return Time(line.before >= 0 ? static_cast<char>('A' + line.before) : line.address);
}

void BrowserWrites(Browser browser)
{
    switch (browser) {
    case Browser::Types: BrowserTypes("x", TimeOf({'x', -1})); break;
    case Browser::Clears: BrowserClears(); break;
    case Browser::AddsAtTheEnd: BrowserAddsAtTheEnd("z", TimeOf({'z', -1})); break;
    case Browser::LeavesAWrongType: BrowserLeavesAWrongType(); break;
    }
}

// The indices in the run of the lines that the user deleted.
std::set<int> Deleted(const Case& test)
{
    std::set<int> deleted;
    std::vector<int> listed;  // the list's lines as indices in the run
    for (int index = 0; index < static_cast<int>(test.run.size()); ++index)
        if (index != test.refused)
            listed.push_back(index);
    if (test.refused >= 0)
        deleted.insert(test.refused);
    if (test.command != Command::Add)
        for (const int line : test.ticked)
            deleted.insert(listed[static_cast<size_t>(line)]);
    return deleted;
}

std::string AddressesOf(const std::vector<Line>& lines)
{
    std::string texts;
    for (const Line& line : lines)
        texts += line.address;
    return texts;
}

// What the run and the list become when the browser wrote before the
// command's first write; a value that is no string fails the command.
struct Outcome {
    std::vector<Line> run;
    std::string listed;
    bool fails;
};

Outcome Expected(const Case& test, Browser browser)
{
    const bool fails = browser == Browser::LeavesAWrongType;
    std::vector<Line> left = AsTheBrowserLeftIt(browser, test.run);
    if (test.command == Command::Add) {
        if (!fails)
            left.push_back({'d', added});
        return {left, AddressesOf(left), fails};
    }
    const std::set<int> deleted = Deleted(test);
    left.erase(std::remove_if(left.begin(), left.end(), [&](const Line& line) { return deleted.count(line.before); }),
               left.end());
    return {fails ? Original(test.run) : left, AddressesOf(left), fails};
}

Texts Letters(const std::string& letters)
{
    Texts texts;
    for (const char letter : letters)
        texts.emplace_back(1, letter);
    return texts;
}

KeyContents UrlsOf(const std::vector<Line>& run, Browser browser)
{
    KeyContents urls = TypedUrlRun(Letters(AddressesOf(run)));
    if (browser == Browser::LeavesAWrongType)  // left as the browser wrote it, just after the run
        urls["url" + std::to_string(run.size() + 1)] = AWrongType();
    return urls;
}
KeyContents TimesOf(const std::vector<Line>& run)
{
    KeyContents times;
    for (size_t index = 0; index < run.size(); ++index)
        if (run[index].before != added)
            times["url" + std::to_string(index + 1)] = TimeOf(run[index]);
    return times;
}

// The run as it stands: url1, url2, … up to the first value missing or no string.
std::string RunAsItStands()
{
    const KeyContents urls = ReadKey(typedUrlsPath).value_or(KeyContents{});
    std::string run;
    for (int index = 1;; ++index) {
        const auto value = urls.find("url" + std::to_string(index));
        if (value == urls.end() || value->second.type != REG_SZ || value->second.bytes.size() != 2)
            return run;
        run += value->second.bytes[0];
    }
}


const Write browserWrites[] = {
    {"BrowserTypes", Browser::Types},
    {"BrowserClears", Browser::Clears},
    {"BrowserAddsAtTheEnd", Browser::AddsAtTheEnd},
    {"BrowserLeavesAWrongType", Browser::LeavesAWrongType},
};
void PrintTo(const Case& test, std::ostream* out) { *out << test.name; }
void PrintTo(const Write& write, std::ostream* out) { *out << write.name; }

class InterleavingTest : public MainWindowTest, public testing::WithParamInterface<std::tuple<Case, Write>> {
protected:
    InterleavingTest() { foreground_ = false; }

    void StartWith(const Case& test)
    {
        application_.reset();
        RegDeleteTreeA(HKEY_CURRENT_USER, typedUrlsPath);
        RegDeleteTreeA(HKEY_CURRENT_USER, typedUrlsTimePath);
        if (test.timed)
            SeedKey(typedUrlsTimePath, TimesOf(Original(test.run)));
        Start(Letters(test.run));
        if (test.refused >= 0) {
            List().SetChecked(static_cast<size_t>(test.refused), true);
            const ScopedSeam refusedWrites(TRegistry::setValue, RefuseWrite);
            const ScopedSeam refusedDeletes(TRegistry::deleteValue, RefuseDelete);
            EXPECT_THROW(MainForm->History().DeleteTicked(), ERegistryException);
        }
        for (const int line : test.ticked)
            List().SetChecked(static_cast<size_t>(line), true);
    }
    // Whether the command went through.
    static bool Run(Command command)
    {
        try {
            if (command == Command::Add)
                return MainForm->AddAddress(L"d") == nullptr;
            MainForm->History().DeleteTicked();
            return true;
        } catch (const Exception&) {
            return false;
        }
    }
    // Until the program has heard of every write, they have settled, and
    // the list shows `listed`.
    bool Settled(const std::function<std::string()>& listed) const
    {
        const TEventWatch& writes = *MainForm->History().Writes();
        return PumpUntil([&] {
            if (writes.Unheard() || writes.Settling())
                return false;
            std::string lines;
            for (const std::string& line : Lines())
                lines += line;
            return lines == listed();
        });
    }
};

// The browser's write at each call, one after another.
TEST_P(InterleavingTest, TheCommandActsOnTheRunAsItStandsAndTheListShowsIt)
{
    const Case& test = std::get<0>(GetParam());
    const Write& write = std::get<1>(GetParam());
    EveryRegistryCall calls;
    const Outcome wanted = Expected(test, write.browser);
    int before = 0, among = 0, onlyFoundOut = 0;
    for (int at = 1;; ++at) {
        StartWith(test);
        // A box that tells of the value of a wrong type, when the list meets it first.
        WindowWatcher box(L"#32770", [&](HWND dialog) { ReadAndClose(dialog, Main()); }, 60000);
        calls.Count(at, [&] { BrowserWrites(write.browser); });
        const bool wentThrough = Run(test.command);
        calls.Stop();
        if (!calls.Wrote())
            break;  // the command made fewer calls
        const std::string where = std::string(write.name) + " at call " + std::to_string(at);
        if (!calls.AmongTheProgramsWrites()) {
            ++before;
            EXPECT_EQ(wentThrough, !wanted.fails) << where;
            EXPECT_EQ(ReadKey(typedUrlsPath).value_or(KeyContents{}), UrlsOf(wanted.run, write.browser)) << where;
            if (test.timed) {
                EXPECT_EQ(ReadKey(typedUrlsTimePath).value_or(KeyContents{}), TimesOf(wanted.run)) << where;
            }
            EXPECT_TRUE(Settled([&] { return wanted.listed; })) << where << ": the list shows the run";
        } else {
            ++among;
            if (RunAsItStands() != AddressesOf(wanted.run))
                ++onlyFoundOut;
            EXPECT_TRUE(Settled(RunAsItStands)) << where << ", among the program's writes: the list shows the run";
        }
        if (HasFailure())
            return;
    }
    EXPECT_GT(before, 3) << write.name << ": the calls before the first write";
    std::cout << write.name << ": " << before << " interleavings before the command's first write, " << among
              << " among its writes (" << onlyFoundOut
              << " of them left a run other than asked for, and the list shows it as it stands)\n";
}

const Case cases[] = {
    {"OneLineDel", "a", Command::Del, {0}},
    {"OneLineAdd", "a", Command::Add, {}},
    {"NoLineAddWithoutTimes", "", Command::Add, {}, -1, false},
    {"TwoLinesDelOfTheFirst", "ab", Command::Del, {0}},
    {"TwoLinesDelOfTheLast", "ab", Command::Del, {1}},
    {"RepeatsDelOfTheFirstOfTwo", "abac", Command::Del, {0}},
    {"RepeatsDelOfTheSecondOfTwo", "abac", Command::Del, {2}},
    {"RepeatsDelOfEvery", "abac", Command::Del, {0, 1, 2, 3}},
    {"RepeatsAdd", "abac", Command::Add, {}},
    {"DelAfterARefusedDelOfTheLast", "abc", Command::DelAfterARefusedDel, {0}, 2},
    {"DelAfterARefusedDelInTheMiddle", "abac", Command::DelAfterARefusedDel, {1}, 1},
};
INSTANTIATE_TEST_SUITE_P(Commands, InterleavingTest,
                         testing::Combine(testing::ValuesIn(cases), testing::ValuesIn(browserWrites)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
                         });

}  // namespace
