// The store against the real registry, each case from a seeded TypedURLs key
// under a scratch HKEY_CURRENT_USER, checked value by value afterwards.

#include "store/HistoryPlan.h"
#include "store/TypedUrlStore.h"
#include "support/DeniedKeyRights.h"
#include "support/RegistryContents.h"
#include "support/ScopedSeam.h"
#include "support/ScratchRegistry.h"
#include "support/TypedUrlsKey.h"
#include "sys/Exceptions.h"
#include "sys/Registry.h"
#include "sys/TextConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace TypedUrlStore;
using Addresses = std::vector<std::string>;

namespace {

const char* const keyPath = typedUrlsPath;
const char* const timeKeyPath = typedUrlsTimePath;

// The lines as the store takes them, without times.
std::vector<TypedUrl> Lines(const Addresses& addresses)
{
    std::vector<TypedUrl> lines;
    for (const std::string& address : addresses)
        lines.push_back({AnsiTextView(address), std::nullopt});
    return lines;
}

// A line as a load handed it over, kept beyond the call.
struct LoadedLine {
    AnsiText address;
    std::optional<StoredValue> time;
};

// The line's address kept, without its time.
LoadedLine AddressOf(const TypedUrl& line)
{
    return {{std::string(line.address.ansiBytes), std::wstring(line.address.utf16Original)}, std::nullopt};
}

std::vector<LoadedLine> LoadLines()
{
    std::vector<LoadedLine> lines;
    LoadTypedUrls([&](const TypedUrl& line) {
        lines.push_back(AddressOf(line));
        if (line.time)
            lines.back().time = Raw(line.time->type, std::string(line.time->bytes));
    });
    return lines;
}

// A view of the loaded line, valid while it lives.
TypedUrl LineOf(const LoadedLine& line)
{
    TypedUrl typed{line.address.View(), std::nullopt};
    if (line.time)
        typed.time = VisitTime{line.time->type, line.time->bytes};
    return typed;
}

std::vector<TypedUrl> LinesOf(const std::vector<LoadedLine>& loaded)
{
    std::vector<TypedUrl> lines;
    for (const LoadedLine& line : loaded)
        lines.push_back(LineOf(line));
    return lines;
}

struct Operation {
    enum Kind { Load, Append, Rewrite, LoadThenRewrite } kind;
    Addresses argument;
};
Operation Load() { return {Operation::Load, {}}; }
Operation Append(std::string address) { return {Operation::Append, {std::move(address)}}; }
Operation Rewrite(Addresses addresses) { return {Operation::Rewrite, std::move(addresses)}; }
// What a delete with nothing ticked does: write back exactly what was loaded.
Operation LoadThenRewrite() { return {Operation::LoadThenRewrite, {}}; }

struct Outcome {
    Addresses delivered;
    std::wstring error;
    LSTATUS status = ERROR_SUCCESS;  // the failure's, beside its message
};

Outcome RunOperation(const Operation& operation)
{
    Outcome outcome;
    try {
        switch (operation.kind) {
        case Operation::Load:
        case Operation::LoadThenRewrite: {
            std::vector<LoadedLine> loaded;
            LoadTypedUrls([&](const TypedUrl& line) {
                outcome.delivered.emplace_back(line.address.ansiBytes);
                loaded.push_back(AddressOf(line));
            });
            if (operation.kind == Operation::LoadThenRewrite)
                RewriteTypedUrls(LinesOf(loaded));
            break;
        }
        case Operation::Append:
            AppendTypedUrl(AnsiToWide(operation.argument.front()));
            break;
        case Operation::Rewrite:
            RewriteTypedUrls(Lines(operation.argument));
            break;
        }
    } catch (const ERegistryException& error) {
        outcome.error = error.Message();
        outcome.status = error.Status();
    } catch (const EOSError& error) {
        outcome.error = error.Message();
        outcome.status = static_cast<LSTATUS>(error.Code());
    }
    return outcome;
}

class StoreTest : public testing::Test {
protected:
    ScratchRegistry scratch_;
};

// --- value names ---------------------------------------------------------

TEST(TypedUrlValueNameTest, IsUrlAndTheDecimalIndex)
{
    const std::pair<int, const char*> cases[] = {{1, "url1"}, {9, "url9"}, {10, "url10"}, {100000, "url100000"}};
    for (const auto& [index, name] : cases)
        EXPECT_EQ(TypedUrlValueName(index), name);
}

// --- the run, from a seeded key ------------------------------------------

struct StoreCase {
    const char* name;
    std::optional<KeyContents> start;  // nullopt: the key does not exist
    Operation operation;
    Addresses delivered;
    std::wstring error;
    std::optional<KeyContents> end;  // nullopt: unchanged
    KeyContents rawStart{};           // stored through the W functions, exactly
};

void PrintTo(const StoreCase& storeCase, std::ostream* out) { *out << storeCase.name; }

const KeyContents gap = {{"url1", Sz("a")}, {"url2", Sz("b")}, {"url4", Sz("d")}};
const KeyContents five = {
    {"url1", Sz("1")}, {"url2", Sz("2")}, {"url3", Sz("3")}, {"url4", Sz("4")}, {"url5", Sz("5")}};
const KeyContents emptyTextAt2 = {{"url1", Sz("a")}, {"url2", Sz("")}, {"url3", Sz("c")}};
const KeyContents expandAt2 = {{"url1", Sz("a")}, {"url2", Raw(REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9))}};
const KeyContents dwordAt3 = {{"url1", Sz("a")}, {"url2", Sz("b")}, {"url3", Raw(REG_DWORD, "\x01\0\0\0")}};

Addresses TwelveSites()
{
    Addresses sites;
    for (int index = 1; index <= 12; ++index)
        sites.push_back("site" + std::to_string(index));
    return sites;
}

// url1 … urlN holding the texts.
KeyContents TypedUrlRunOf(const Addresses& addresses)
{
    KeyContents contents;
    for (size_t index = 0; index < addresses.size(); ++index)
        contents[TypedUrlValueName(static_cast<int>(index + 1))] = Sz(addresses[index]);
    return contents;
}

KeyContents Twelve() { return TypedUrlRunOf(TwelveSites()); }

KeyContents With(KeyContents contents, const std::string& name, StoredValue value)
{
    contents[name] = std::move(value);
    return contents;
}

const std::string longText(5000, 'x');
const std::string fitsFirstBuffer(511, 'y');   // 512 bytes with its NUL
const std::string justOverIt(512, 'z');        // 513 bytes with its NUL

const StoreCase storeCases[] = {
    // A missing value ends the run; what lies beyond the gap is never touched.
    {"GapLoad", gap, Load(), {"a", "b"}, L"", gap},
    {"GapAppend", gap, Append("new"), {}, L"", With(gap, "url3", Sz("new"))},
    {"GapRewrite", gap, Rewrite({"x", "y"}), {}, L"", KeyContents{{"url1", Sz("x")}, {"url2", Sz("y")}, {"url4", Sz("d")}}},
    {"NoUrl1LoadsNothing", KeyContents{{"url2", Sz("b")}}, Load(), {}, L"", KeyContents{{"url2", Sz("b")}}},
    {"NoUrl1AppendWritesUrl1", KeyContents{}, Append("a"), {}, L"", KeyContents{{"url1", Sz("a")}}},
    // An empty text ends the run like a missing value, and an append overwrites it.
    {"EmptyTextEndsTheRun", emptyTextAt2, Load(), {"a"}, L"", emptyTextAt2},
    {"EmptyTextIsOverwrittenByAppend", emptyTextAt2, Append("b"), {}, L"", With(emptyTextAt2, "url2", Sz("b"))},
    // REG_EXPAND_SZ is read unexpanded and written back as REG_SZ.
    {"ExpandSzLoadsUnexpanded", expandAt2, Load(), {"a", "%TEMP%\\x"}, L"", expandAt2},
    {"ExpandSzIsRewrittenAsSz", expandAt2, LoadThenRewrite(), {"a", "%TEMP%\\x"}, L"", With(expandAt2, "url2", Sz("%TEMP%\\x"))},
    // The text ends at the first NUL, and at the data's end when it has none.
    {"TextEndsAtFirstNul", KeyContents{{"url1", Raw(REG_SZ, std::string("ab\0cd\0", 6))}}, Load(), {"ab"}, L"", std::nullopt},
    {"UnterminatedText", KeyContents{{"url1", Raw(REG_SZ, "abc")}, {"url2", Sz("d")}}, Load(), {"abc", "d"}, L"", std::nullopt},
    // A rewrite stores each line as its text and one NUL, whatever the value held around the same text.
    {"UnterminatedTextIsRewrittenWithItsNul", KeyContents{}, LoadThenRewrite(), {"abc"}, L"",
     KeyContents{{"url1", Sz("abc")}}, KeyContents{{"url1", WideRaw(REG_SZ, L"abc")}}},
    // Unterminated, one unit longer than the line that moves onto it, and starting with it.
    {"UnterminatedLongerValueIsOverwritten", KeyContents{}, Rewrite({"abc"}), {}, L"",
     KeyContents{{"url1", Sz("abc")}}, KeyContents{{"url1", WideRaw(REG_SZ, L"abcd")}, {"url2", WideSz(L"abc")}}},
    {"HalfAUnitAfterTheTextIsDropped", KeyContents{}, LoadThenRewrite(), {"ab"}, L"",
     KeyContents{{"url1", Sz("ab")}}, KeyContents{{"url1", WideRaw(REG_SZ, L"ab", "c")}}},
    {"TextAfterTheNulIsNotRewritten", KeyContents{{"url1", Raw(REG_SZ, std::string("ab\0cd\0", 6))}}, LoadThenRewrite(),
     {"ab"}, L"", KeyContents{{"url1", Sz("ab")}}},
    // Values larger than the first read buffer, on either side of its edge.
    {"LongValues", KeyContents{{"url1", Sz(fitsFirstBuffer)}, {"url2", Sz(justOverIt)}, {"url3", Sz(longText)}, {"url4", Sz("short")}},
     Load(), {fitsFirstBuffer, justOverIt, longText, "short"}, L"", std::nullopt},
    {"LongValuesRewritten", KeyContents{{"url1", Sz(longText)}, {"url2", Sz(justOverIt)}}, LoadThenRewrite(),
     {longText, justOverIt}, L"", KeyContents{{"url1", Sz(longText)}, {"url2", Sz(justOverIt)}}},
    {"TwelveInNumericOrder", Twelve(), Load(), TwelveSites(), L"", Twelve()},
    {"TwelveAppendWritesUrl13", Twelve(), Append("s"), {}, L"", With(Twelve(), "url13", Sz("s"))},
    // A rewrite replaces the run exactly.
    {"RewriteThreeAfterFive", five, Rewrite({"x", "y", "z"}), {}, L"", KeyContents{{"url1", Sz("x")}, {"url2", Sz("y")}, {"url3", Sz("z")}}},
    {"RewriteLongerThanTheRun", KeyContents{{"url1", Sz("1")}}, Rewrite({"x", "y"}), {}, L"", KeyContents{{"url1", Sz("x")}, {"url2", Sz("y")}}},
    {"RewriteEmptyListDeletesTheRun", five, Rewrite({}), {}, L"", KeyContents{}},
    {"DuplicatesAreKept", KeyContents{}, Rewrite({"a", "a"}), {}, L"", KeyContents{{"url1", Sz("a")}, {"url2", Sz("a")}}},
    // A value without data reads as empty whatever its type.
    {"EmptyDwordEndsTheRun", KeyContents{{"url1", Sz("a")}, {"url2", Raw(REG_DWORD, "")}, {"url3", Sz("c")}}, Load(), {"a"}, L"", std::nullopt},
    {"EmptyBinaryEndsTheRun", KeyContents{{"url1", Sz("a")}, {"url2", Raw(REG_BINARY, "")}}, Append("b"), {}, L"",
     KeyContents{{"url1", Sz("a")}, {"url2", Sz("b")}}},
    // A non-string value with data inside the run is an error.
    {"DwordLoadKeepsWhatCameBefore", dwordAt3, Load(), {"a", "b"}, L"Invalid data type for 'url3'", dwordAt3},
    {"DwordAppendWritesNothing", dwordAt3, Append("x"), {}, L"Invalid data type for 'url3'", dwordAt3},
    // The run is read before anything changes, so a rewrite that meets such a value changes nothing.
    {"DwordRewriteChangesNothing", dwordAt3, Rewrite({"x"}), {}, L"Invalid data type for 'url3'", std::nullopt},
    {"BinaryIsAnError", KeyContents{{"url1", Raw(REG_BINARY, "\x05")}}, Load(), {}, L"Invalid data type for 'url1'", std::nullopt},
    {"MultiSzIsAnError", KeyContents{{"url1", Raw(REG_MULTI_SZ, std::string("a\0\0", 3))}}, Load(), {},
     L"Invalid data type for 'url1'", std::nullopt},
    // A missing key: nothing to read, and writes fail at url1.
    {"MissingKeyLoad", std::nullopt, Load(), {}, L"", std::nullopt},
    {"MissingKeyAppend", std::nullopt, Append("a"), {}, L"Failed to set data for 'url1'", std::nullopt},
    {"MissingKeyRewrite", std::nullopt, Rewrite({"a"}), {}, L"Failed to set data for 'url1'", std::nullopt},
    {"MissingKeyEmptyRewrite", std::nullopt, Rewrite({}), {}, L"", std::nullopt},
};

class StoreCaseTest : public StoreTest, public testing::WithParamInterface<StoreCase> {};

TEST_P(StoreCaseTest, LeavesTheKeyAsExpected)
{
    const StoreCase& storeCase = GetParam();
    if (storeCase.start)
        SeedKey(keyPath, *storeCase.start);
    if (!storeCase.rawStart.empty()) {
        SeedKeyRaw(keyPath, storeCase.rawStart);
        ASSERT_EQ(ReadKeyRaw(keyPath), storeCase.rawStart) << "stored exactly as given";
    }
    const auto seeded = ReadKey(keyPath);

    const Outcome outcome = RunOperation(storeCase.operation);

    EXPECT_EQ(outcome.delivered, storeCase.delivered);
    EXPECT_EQ(WideToUtf8(outcome.error), WideToUtf8(storeCase.error));
    // No end given: the key must be exactly as it was before the operation.
    EXPECT_EQ(ReadKey(keyPath), storeCase.end ? storeCase.end : seeded);
}

INSTANTIATE_TEST_SUITE_P(Run, StoreCaseTest, testing::ValuesIn(storeCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- a history the user may read but not change ----------------------------

struct ReadOnlyCase {
    const char* name;
    Operation operation;
    Addresses delivered;
    std::wstring error;  // what the write's refusal gives
};

void PrintTo(const ReadOnlyCase& readOnlyCase, std::ostream* out) { *out << readOnlyCase.name; }

const ReadOnlyCase readOnlyCases[] = {
    {"LoadListsIt", Load(), {"a", "b", "c"}, L""},
    {"ARewriteFailsAtItsFirstWrite", Rewrite({"a", "c"}), {}, L"Failed to set data for 'url2'"},
    {"ARewriteThatOnlyDeletesFailsAtItsDelete", Rewrite({"a", "b"}), {}, L"Failed to delete 'url3'"},
    {"AnAppendFails", Append("d"), {}, L"Failed to set data for 'url4'"},
};

class ReadOnlyHistoryTest : public StoreTest, public testing::WithParamInterface<ReadOnlyCase> {};

// Both keys grant the user read only, as on a locked-down PC: the history is
// read as it stands, and a write fails as a refused write fails, changing
// nothing.
TEST_P(ReadOnlyHistoryTest, IsReadAndItsWritesFailChangingNothing)
{
    const ReadOnlyCase& readOnlyCase = GetParam();
    SeedKey(keyPath, TypedUrlRunOf({"a", "b", "c"}));
    SeedKey(timeKeyPath, {{"url1", Raw(REG_BINARY, "1")}, {"url2", Raw(REG_BINARY, "2")}, {"url3", Raw(REG_BINARY, "3")}});
    const auto seeded = ReadKey(keyPath), seededTimes = ReadKey(timeKeyPath);
    Outcome outcome;
    {
        const DeniedKeyRights urls(keyPath, writeRights), times(timeKeyPath, writeRights);
        outcome = RunOperation(readOnlyCase.operation);
    }
    EXPECT_EQ(outcome.delivered, readOnlyCase.delivered);
    EXPECT_EQ(WideToUtf8(outcome.error), WideToUtf8(readOnlyCase.error));
    if (!readOnlyCase.error.empty()) {
        EXPECT_EQ(outcome.status, ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(ReadKey(keyPath), seeded);
    EXPECT_EQ(ReadKey(timeKeyPath), seededTimes);
}

INSTANTIATE_TEST_SUITE_P(Keys, ReadOnlyHistoryTest, testing::ValuesIn(readOnlyCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A key that refuses even reading: the load finds no history there (the
// times' key refusing, no times), and a write over it raises before it
// writes anything, so that no address moves away from its time.
TEST_F(StoreTest, AKeyThatRefusesReadingIsNeverWrittenOver)
{
    const std::wstring refused = EOSError(ERROR_ACCESS_DENIED).Message();
    const std::pair<const char*, Addresses> keys[] = {{keyPath, {}}, {timeKeyPath, {"a", "b", "c"}}};
    for (const auto& [key, loaded] : keys)
        for (const Operation& operation : {Load(), Rewrite({"a", "c"}), Append("d")}) {
            SeedKey(keyPath, TypedUrlRunOf({"a", "b", "c"}));
            SeedKey(timeKeyPath, {{"url1", Raw(REG_BINARY, "1")}, {"url2", Raw(REG_BINARY, "2")}, {"url3", Raw(REG_BINARY, "3")}});
            const auto seeded = ReadKey(keyPath), seededTimes = ReadKey(timeKeyPath);
            Outcome outcome;
            {
                const DeniedKeyRights denied(key, KEY_QUERY_VALUE);
                outcome = RunOperation(operation);
            }
            const bool loading = operation.kind == Operation::Load;
            EXPECT_EQ(outcome.delivered, loading ? loaded : Addresses{}) << key;
            EXPECT_EQ(WideToUtf8(outcome.error), loading ? "" : WideToUtf8(refused)) << key;
            EXPECT_EQ(ReadKey(keyPath), seeded) << key;
            EXPECT_EQ(ReadKey(timeKeyPath), seededTimes) << key;
        }
}

// --- a write failing in the middle of a rewrite --------------------------

const char* refusedName = "";

LSTATUS APIENTRY RefuseOneName(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    if (WideToUtf8(name) == refusedName)
        return ERROR_ACCESS_DENIED;
    return RegSetValueExW(key, name, reserved, type, data, size);
}

// Each address is held by some value of the key, at whatever index.
void ExpectEachStillInTheKey(const Addresses& addresses)
{
    const KeyContents key = ReadKey(keyPath).value_or(KeyContents{});
    std::vector<std::string> kept;
    for (const auto& [name, value] : key)
        kept.push_back(value.bytes);
    for (const std::string& address : addresses)
        EXPECT_NE(std::find(kept.begin(), kept.end(), Sz(address).bytes), kept.end()) << address;
}

class RewriteFailureTest : public StoreTest, public testing::WithParamInterface<const char*> {};

// The user deleted "1" of five, so every value changes: whichever write
// fails, every line of the list is still in the key, at its new index or its
// old one.
TEST_P(RewriteFailureTest, LosesNoLineOfTheListAndTheNextRewriteLeavesExactlyIt)
{
    SeedKey(keyPath, five);
    const Addresses list = {"2", "3", "4", "5"};
    refusedName = GetParam();
    Outcome outcome;
    {
        ScopedSeam refused(TRegistry::setValue, RefuseOneName);
        outcome = RunOperation(Rewrite(list));
    }

    EXPECT_EQ(WideToUtf8(outcome.error), std::string("Failed to set data for '") + GetParam() + "'");
    ExpectEachStillInTheKey(list);

    EXPECT_EQ(RunOperation(Rewrite(list)).error, L"");
    EXPECT_EQ(ReadKey(keyPath), TypedUrlRunOf(list));
}

// Refuses to delete one value, of either key.
LSTATUS APIENTRY RefuseDeleteOfUrl4(HKEY key, LPCWSTR name)
{
    return std::wstring(name) == L"url4" ? ERROR_ACCESS_DENIED : RegDeleteValueW(key, name);
}

std::string RewriteRefusingDeleteOfUrl4(const Addresses& list)
{
    try {
        ScopedSeam refused(TRegistry::deleteValue, RefuseDeleteOfUrl4);
        RewriteTypedUrls(Lines(list));
    } catch (const ERegistryException& failure) {
        return WideToUtf8(failure.Message());
    }
    return "";
}

// A trimmed value that stays would bring a deleted address back at the next
// start: the failure is reported, naming the value, after the rest is done.
TEST_F(StoreTest, FailedDeleteIsReportedOnceTheRestIsDone)
{
    SeedKey(keyPath, five);
    SeedKey(timeKeyPath, five);
    EXPECT_EQ(RewriteRefusingDeleteOfUrl4({"1", "2", "3"}), "Failed to delete 'url4'");
    EXPECT_EQ(ReadKey(keyPath), (KeyContents{{"url1", Sz("1")}, {"url2", Sz("2")}, {"url3", Sz("3")}, {"url4", Sz("4")}}));
    EXPECT_EQ(ReadKey(timeKeyPath), (KeyContents{{"url4", Sz("4")}}));

    // A line added since has no time: the time left at its slot must go.
    SeedKey(keyPath, five);
    SeedKey(timeKeyPath, five);
    EXPECT_EQ(RewriteRefusingDeleteOfUrl4({"1", "2", "3", "x"}), "Failed to delete 'TypedURLsTime\\url4'");
    EXPECT_EQ(ReadKey(keyPath), (KeyContents{{"url1", Sz("1")}, {"url2", Sz("2")}, {"url3", Sz("3")}, {"url4", Sz("x")}}));
}

// A caller tells one failure from another by the system's status that it
// carries, without reading its text.
TEST_F(StoreTest, AFailureCarriesTheSystemsStatusBesideItsMessage)
{
    SeedKey(keyPath, dwordAt3);
    EXPECT_EQ(RunOperation(Load()).status, ERROR_DATATYPE_MISMATCH);

    SeedKey(keyPath, five);
    LSTATUS status = ERROR_SUCCESS;
    try {
        ScopedSeam refused(TRegistry::deleteValue, RefuseDeleteOfUrl4);
        RewriteTypedUrls(Lines({"1"}));
    } catch (const ERegistryException& failure) {
        status = failure.Status();
    }
    EXPECT_EQ(status, ERROR_ACCESS_DENIED);
}

INSTANTIATE_TEST_SUITE_P(AtEachIndex, RewriteFailureTest, testing::Values("url1", "url2", "url3", "url4"),
                         [](const auto& caseInfo) { return std::string(caseInfo.param); });

// --- the browser writing while the program's list is open -------------------

// A delete as the program makes it: the run read as it stands, the plan,
// and the list's next lines written over the run as read. Returns the
// lines that the list shows next; when the write fails, `left` takes the
// run as it left it.
Addresses DeleteTicked(const std::vector<LoadedLine>& shown, const Addresses& ticked,
                       const HistoryLead* lead = nullptr, std::unique_ptr<HistoryLines>* left = nullptr)
{
    OpenRun run;
    std::vector<bool> marks;
    for (const LoadedLine& line : shown)
        marks.push_back(std::find(ticked.begin(), ticked.end(), line.address.ansiBytes) != ticked.end());
    const std::vector<TypedUrl> shownLines = LinesOf(shown);
    const HistoryPlan plan = PlanHistory(HistoryCommand::Delete, shownLines, marks, run.Lines(), lead);
    std::vector<TypedUrl> next;
    Addresses texts;
    for (const HistoryPlan::Line& line : plan.lines) {
        next.push_back(line.from == HistoryPlan::From::Shown ? shownLines[line.index] : run.Lines()[line.index]);
        texts.emplace_back(next.back().address.ansiBytes);
    }
    try {
        run.Rewrite(next);
    } catch (...) {
        if (left && run.Left())
            *left = std::make_unique<HistoryLines>(*run.Left());
        throw;
    }
    return texts;
}

class BrowserWroteFailureTest : public StoreTest, public testing::WithParamInterface<const char*> {};

// The list showed 1 … 5; the browser typed 0 since; the user deletes 2.
// Whichever write fails, every address that stays is still in the key, the
// list shows what the user asked for, and the next delete finishes the job
// from it.
TEST_P(BrowserWroteFailureTest, LosesNoAddressOfTheRunAndTheNextDeleteLeavesExactlyWhatWasAsked)
{
    SeedKey(keyPath, five);
    const std::vector<LoadedLine> shown = LoadLines();
    SeedKey(keyPath, TypedUrlRunOf({"0", "1", "2", "3", "4", "5"}));
    const Addresses asked = {"0", "1", "3", "4", "5"};
    refusedName = GetParam();
    std::string error;
    std::unique_ptr<HistoryLines> left;
    try {
        ScopedSeam refused(TRegistry::setValue, RefuseOneName);
        DeleteTicked(shown, {"2"}, nullptr, &left);
    } catch (const ERegistryException& failure) {
        error = WideToUtf8(failure.Message());
    }
    EXPECT_EQ(error, std::string("Failed to set data for '") + GetParam() + "'");
    ExpectEachStillInTheKey(asked);
    ASSERT_TRUE(left) << "the writes tell how they left the run";
    EXPECT_EQ(LoadLines().size(), left->Lines().size());

    // The list shows what the user asked for and leads the run, which is as
    // the failed delete left it: the next delete finishes the job from it.
    std::vector<LoadedLine> listed;
    for (const std::string& address : asked)
        listed.push_back({{address, L""}, std::nullopt});
    const HistoryLines removed(LinesOf(std::vector<LoadedLine>{{{"2", L""}, std::nullopt}}));
    const HistoryLead lead{removed.Lines(), &left->Lines()};
    EXPECT_EQ(DeleteTicked(listed, {}, &lead), asked);
    EXPECT_EQ(ReadKey(keyPath), TypedUrlRunOf(asked));
}

// url1 and url2 hold what they held before; url3 is the first to change.
INSTANTIATE_TEST_SUITE_P(AtEachIndex, BrowserWroteFailureTest, testing::Values("url3", "url4", "url5"),
                         [](const auto& caseInfo) { return std::string(caseInfo.param); });

// How often the browser writes url1 anew before a query of its read that is
// not the first, each time longer (1,000 units more for each query so far);
// -1: it deletes it instead.
int rewritesOfUrl1 = 0;
int queriesOfUrl1 = 0;

LSTATUS APIENTRY BrowserWritesUrl1WhileItIsRead(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                               LPDWORD size)
{
    if (std::wstring(name) == L"url1" && queriesOfUrl1++ > 0 && rewritesOfUrl1 != 0) {
        const RegistryKey browsers = OpenKey(keyPath, KEY_SET_VALUE);  // the browser's own handle
        if (rewritesOfUrl1 < 0) {
            RegDeleteValueW(browsers.get(), name);
        } else {
            const std::wstring longer(1000 + 1000 * static_cast<size_t>(queriesOfUrl1), L'g');
            RegSetValueExW(browsers.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(longer.c_str()),
                           static_cast<DWORD>((longer.size() + 1) * sizeof(wchar_t)));
            --rewritesOfUrl1;
        }
    }
    return RegQueryValueExW(key, name, reserved, type, data, size);
}

struct RaceCase {
    const char* name;
    int rewrites;
    Addresses delivered;
    const char* error;
    LSTATUS status;  // the failure's
};

void PrintTo(const RaceCase& raceCase, std::ostream* out) { *out << raceCase.name; }

class ReadRaceTest : public StoreTest, public testing::WithParamInterface<RaceCase> {};

// A value longer than the first buffer takes two queries: the size, then the data.
TEST_P(ReadRaceTest, AValueWrittenBetweenTheQueriesOfItsReadIsReadAsItNowStands)
{
    const RaceCase& raceCase = GetParam();
    SeedKey(keyPath, TypedUrlRunOf({std::string(700, 'f')}));
    rewritesOfUrl1 = raceCase.rewrites;
    queriesOfUrl1 = 0;
    Outcome outcome;
    {
        ScopedSeam racing(TRegistry::queryValue, BrowserWritesUrl1WhileItIsRead);
        outcome = RunOperation(Load());
    }
    EXPECT_EQ(outcome.delivered, raceCase.delivered);
    EXPECT_EQ(WideToUtf8(outcome.error), raceCase.error);
    EXPECT_EQ(outcome.status, raceCase.status);
}

const RaceCase raceCases[] = {
    {"GrewOnce", 1, {std::string(3000, 'g')}, "", ERROR_SUCCESS},
    {"GrewThreeTimes", 3, {std::string(5000, 'g')}, "", ERROR_SUCCESS},
    {"KeepsGrowing", 100, {}, "Failed to get data for 'url1'", ERROR_MORE_DATA},
    {"DeletedBetween", -1, {}, "", ERROR_SUCCESS},
};

INSTANTIATE_TEST_SUITE_P(Races, ReadRaceTest, testing::ValuesIn(raceCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- visit times, kept with their addresses -------------------------------

// A FILETIME as the browser stores it, distinct for each line.
StoredValue Time(int line) { return Raw(REG_BINARY, std::string(7, '\x01') + static_cast<char>(line)); }

KeyContents Times(std::initializer_list<int> lines)
{
    KeyContents times;
    for (int line : lines)
        times[TypedUrlValueName(line)] = Time(line);
    return times;
}

// What the delete command does: the loaded lines without the ticked ones,
// then the lines added since, and a rewrite of them all.
void DeleteAndRewrite(std::vector<LoadedLine> lines, const std::vector<int>& ticked, const Addresses& added)
{
    for (auto line = ticked.rbegin(); line != ticked.rend(); ++line)
        lines.erase(lines.begin() + *line);
    for (const std::string& address : added)
        lines.push_back({{address, L""}, std::nullopt});
    RewriteTypedUrls(LinesOf(lines));
}

struct TimeCase {
    const char* name;
    KeyContents addresses;
    std::optional<KeyContents> times;  // nullopt: no time key
    std::vector<int> ticked;           // lines of the loaded list, from 0
    Addresses added;
    KeyContents addressesAfter;
    std::optional<KeyContents> timesAfter;
};

void PrintTo(const TimeCase& timeCase, std::ostream* out) { *out << timeCase.name; }

const Addresses abcde = {"a", "b", "c", "d", "e"};
const KeyContents gapWithTimes = {{"url1", Sz("a")}, {"url2", Sz("b")}, {"url4", Sz("d")}};
const KeyContents oddTimes = {{"url1", Raw(REG_BINARY, "\x01\x02\x03")},
                              {"url2", Raw(REG_DWORD, "\x04\0\0\0")},
                              {"url3", Raw(REG_SZ, std::string("x\0", 2))},
                              {"url4", Raw(REG_BINARY, "")},
                              {"url5", Raw(REG_BINARY, std::string(20, '\x09'))}};

const TimeCase timeCases[] = {
    {"Lines1And3OfFive", TypedUrlRunOf(abcde), Times({1, 2, 3, 4, 5}), {1, 3}, {},
     TypedUrlRunOf({"a", "c", "e"}), KeyContents{{"url1", Time(1)}, {"url2", Time(3)}, {"url3", Time(5)}}},
    {"EveryLine", TypedUrlRunOf(abcde), Times({1, 2, 3, 4, 5}), {0, 1, 2, 3, 4}, {}, KeyContents{}, KeyContents{}},
    {"NoLine", TypedUrlRunOf(abcde), Times({1, 2, 3, 4, 5}), {}, {}, TypedUrlRunOf(abcde), Times({1, 2, 3, 4, 5})},
    // Lines added since start-up have no time, and a time left at their slot goes.
    {"ListLongerThanTheRunAfterAdds", TypedUrlRunOf({"a", "b", "c"}), Times({1, 2, 3, 4, 5}), {}, {"x", "y"},
     TypedUrlRunOf({"a", "b", "c", "x", "y"}), Times({1, 2, 3})},
    // Beyond the gap a pair stays a pair; the time at the gap itself is past the run and the list.
    {"PairBeyondTheGapUntouched", gapWithTimes, Times({1, 2, 3, 4}), {0}, {},
     KeyContents{{"url1", Sz("b")}, {"url4", Sz("d")}},
     KeyContents{{"url1", Time(2)}, {"url3", Time(3)}, {"url4", Time(4)}}},
    {"FewerTimesThanAddresses", TypedUrlRunOf({"a", "b", "c", "d"}), Times({1, 3}), {0}, {},
     TypedUrlRunOf({"b", "c", "d"}), KeyContents{{"url2", Time(3)}}},
    // A time is copied as it was read, whatever its type and size.
    {"OddTimesCopiedUnchanged", TypedUrlRunOf(abcde), oddTimes, {0}, {}, TypedUrlRunOf({"b", "c", "d", "e"}),
     KeyContents{{"url1", oddTimes.at("url2")}, {"url2", oddTimes.at("url3")}, {"url3", oddTimes.at("url4")},
                 {"url4", oddTimes.at("url5")}}},
    {"NoTimeKeyIsNotCreated", TypedUrlRunOf(abcde), std::nullopt, {0}, {}, TypedUrlRunOf({"b", "c", "d", "e"}),
     std::nullopt},
};

class TimeCaseTest : public StoreTest, public testing::WithParamInterface<TimeCase> {};

TEST_P(TimeCaseTest, DeleteKeepsEachTimeWithItsAddress)
{
    const TimeCase& timeCase = GetParam();
    SeedKey(keyPath, timeCase.addresses);
    if (timeCase.times)
        SeedKey(timeKeyPath, *timeCase.times);

    DeleteAndRewrite(LoadLines(), timeCase.ticked, timeCase.added);

    EXPECT_EQ(ReadKey(keyPath), timeCase.addressesAfter);
    EXPECT_EQ(ReadKey(timeKeyPath), timeCase.timesAfter);
}

INSTANTIATE_TEST_SUITE_P(Pairs, TimeCaseTest, testing::ValuesIn(timeCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(StoreTest, LoadHandsOverEachTimeWithItsAddressAndNoTimeWhereItHasNone)
{
    SeedKey(keyPath, TypedUrlRunOf({"a", "b", "c"}));
    SeedKey(timeKeyPath, {{"url1", oddTimes.at("url5")}, {"url3", Time(3)}, {"url4", Time(4)}});
    const auto lines = LoadLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].time, oddTimes.at("url5"));
    EXPECT_EQ(lines[1].time, std::nullopt);
    EXPECT_EQ(lines[2].time, Time(3));
}

TEST_F(StoreTest, AppendDeletesATimeLeftAtItsSlotAndCreatesNoTimeKey)
{
    SeedKey(keyPath, TypedUrlRunOf({"a", "b"}));
    SeedKey(timeKeyPath, Times({1, 3, 4}));
    AppendTypedUrl(L"c");
    EXPECT_EQ(ReadKey(keyPath), TypedUrlRunOf({"a", "b", "c"}));
    EXPECT_EQ(ReadKey(timeKeyPath), Times({1, 4}));

    RegDeleteTreeA(HKEY_CURRENT_USER, timeKeyPath);
    AppendTypedUrl(L"d");
    EXPECT_EQ(ReadKey(keyPath), TypedUrlRunOf({"a", "b", "c", "d"}));
    EXPECT_EQ(ReadKey(timeKeyPath), std::nullopt);
}

// Refuses to store a time (binary data) at url2; addresses go through.
LSTATUS APIENTRY RefuseTimeAtUrl2(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    if (type == REG_BINARY && std::wstring(name) == L"url2")
        return ERROR_ACCESS_DENIED;
    return RegSetValueExW(key, name, reserved, type, data, size);
}

TEST_F(StoreTest, FailedTimeWriteNamesTheTimeValueAfterTheAddressesAreComplete)
{
    SeedKey(keyPath, TypedUrlRunOf({"a", "b", "c"}));
    SeedKey(timeKeyPath, Times({1, 2, 3}));
    std::wstring error;
    try {
        ScopedSeam refused(TRegistry::setValue, RefuseTimeAtUrl2);
        DeleteAndRewrite(LoadLines(), {0}, {});
    } catch (const ERegistryException& failure) {
        error = failure.Message();
    }
    EXPECT_EQ(WideToUtf8(error), "Failed to set data for 'TypedURLsTime\\url2'");
    EXPECT_EQ(ReadKey(keyPath), TypedUrlRunOf({"b", "c"}));
    EXPECT_EQ(ReadKey(timeKeyPath), (KeyContents{{"url1", Time(2)}, {"url2", Time(2)}, {"url3", Time(3)}}));
}

// --- address text ------------------------------------------------------------

// Chinese text in code page 936: "http://中文.cn/网址".
const std::string chinese = "http://\xD6\xD0\xCE\xC4.cn/\xCD\xF8\xD6\xB7";
// Characters outside code page 1252 and, some of them, outside 936 too.
const std::wstring foreign = L"http://\x4F8B\x0416\xD55C\xD83D\xDE00.example/\x00E9";

TEST_F(StoreTest, ChineseBytesSurviveLoadAndRewrite)
{
    const KeyContents start = {{"url1", Sz(chinese)}, {"url2", Sz("\xB0\xA1")}};
    SeedKey(keyPath, start);
    const Outcome outcome = RunOperation(LoadThenRewrite());
    EXPECT_EQ(outcome.delivered, (Addresses{chinese, "\xB0\xA1"}));
    EXPECT_EQ(ReadKey(keyPath), start);
}

std::string EveryByte()
{
    std::string bytes;
    for (int byte = 1; byte <= 0xFF; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

// What the system's A functions read by the rule, to compare the store with:
// the text, or the error's message.
struct ReadResult {
    std::string text;
    std::string error;
    bool operator==(const ReadResult& other) const { return text == other.text && error == other.error; }
};

void PrintTo(const ReadResult& result, std::ostream* out)
{
    PrintTo(StoredValue{REG_SZ, result.text}, out);
    *out << " error \"" << result.error << '"';
}

ReadResult ReadUrl1ByTheAFunctions()
{
    const RegistryKey key = OpenKey(keyPath, KEY_ALL_ACCESS);
    DWORD type = 0, size = 0;
    ReadResult result;
    if (RegQueryValueExA(key.get(), "url1", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size > 0) {
        std::string data(size, '\0');
        if (RegQueryValueExA(key.get(), "url1", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
            ERROR_SUCCESS)
            result.error = "Failed to get data for 'url1'";
        else if (type != REG_SZ && type != REG_EXPAND_SZ)
            result.error = "Invalid data type for 'url1'";
        else
            result.text = data.substr(0, std::min<size_t>(size, data.find('\0')));
    }
    return result;
}

ReadResult LoadUrl1()
{
    const Outcome outcome = RunOperation(Load());
    return {outcome.delivered.empty() ? "" : outcome.delivered.front(), WideToUtf8(outcome.error)};
}

struct HostileValue {
    const char* name;
    StoredValue value;
    bool throughW;  // stored with RegSetValueExW exactly, not converted by the A function
};

void PrintTo(const HostileValue& value, std::ostream* out) { *out << value.name; }

const HostileValue hostileValues[] = {
    {"Plain", Sz("http://a.example/"), false},
    {"ExpandSz", Raw(REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9)), false},
    {"TextAfterTheNul", Raw(REG_SZ, std::string("ab\0cd\0", 6)), false},
    {"EveryByte", Sz(EveryByte()), false},
    {"EveryByteFrom7F", Sz(EveryByte().substr(0x7F)), false},
    {"Chinese", Sz(chinese), false},
    {"InvalidGbkPair", Sz("\x81\x20"), false},
    {"LoneLeadByte", Sz("\xD6"), false},
    {"LeadByteBeforeNul", Raw(REG_SZ, std::string("a\xD6\0b", 4)), false},
    {"Euro", Sz("a\x80z"), false},
    {"FF", Sz("\xFF"), false},
    {"EmptyText", Sz(""), false},
    {"NoData", Raw(REG_SZ, ""), false},
    {"Dword", Raw(REG_DWORD, "\x01\0\0\0"), false},
    {"EmptyDword", Raw(REG_DWORD, ""), false},
    {"Binary", Raw(REG_BINARY, "\x05"), false},
    {"MultiSz", Raw(REG_MULTI_SZ, std::string("a\0\0", 3)), false},
    {"Long", Sz(std::string(5000, 'x')), false},
    {"Unterminated", WideRaw(REG_SZ, L"abcd"), true},
    {"OddSize", WideRaw(REG_SZ, L"ab", "c"), true},
    {"OneByteSz", WideRaw(REG_SZ, L"", "c"), true},
    {"OneByteExpandSz", WideRaw(REG_EXPAND_SZ, L"", "c"), true},
    {"OneByteMultiSz", WideRaw(REG_MULTI_SZ, L"", "c"), true},
    {"OneByteBinary", WideRaw(REG_BINARY, L"", "c"), true},
    {"OddSizeDword", WideRaw(REG_DWORD, L"", "abc"), true},
    {"UnitsAfterTheNul", WideRaw(REG_SZ, std::wstring(L"x\0yz", 4)), true},
    {"OutsideTheCodePage", WideSz(foreign), true},
    {"LoneSurrogate", WideSz(L"a\xD800z"), true},
    {"BestFit", WideSz(L"\x0100\x2019\x00A0"), true},
    {"FillsTheFirstBuffer", WideSz(std::wstring(511, L'y')), true},
    {"OneUnitOverIt", WideSz(std::wstring(512, L'z')), true},
    {"OddSizeOverIt", WideRaw(REG_SZ, std::wstring(512, L'z'), "z"), true},
};

class HostileValueTest : public StoreTest, public testing::WithParamInterface<HostileValue> {};

// The store reads each value once through the W function and derives the
// code page's text itself; it must read exactly what the A functions read.
TEST_P(HostileValueTest, LoadReadsWhatTheAFunctionsRead)
{
    const HostileValue& hostile = GetParam();
    if (hostile.throughW)
        SeedKeyRaw(keyPath, {{"url1", hostile.value}});
    else
        SeedKey(keyPath, {{"url1", hostile.value}});
    EXPECT_EQ(LoadUrl1(), ReadUrl1ByTheAFunctions());
}

INSTANTIATE_TEST_SUITE_P(BothWays, HostileValueTest, testing::ValuesIn(hostileValues),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A stored string's text: its UTF-16 units up to the first NUL.
std::wstring TextOf(const StoredValue& value)
{
    const std::wstring units(reinterpret_cast<const wchar_t*>(value.bytes.data()), value.bytes.size() / 2);
    return units.substr(0, units.find(L'\0'));
}

// Every line moves one place down, so every value is written. A line that
// the code page holds goes back as its bytes would; one that it cannot hold
// goes back as the very text it was. Either way the value then holds its
// text exactly as it was read, with one NUL: not one character changes, also
// under 936, where the platform's own A→W conversion alters some byte
// sequences as they are seeded (81 20 is stored as "?").
TEST_F(StoreTest, RewriteWritesBackExactlyWhatLoadDelivered)
{
    const Addresses seeded = {EveryByte(), EveryByte().substr(0x7F), "\x81\x20", "a\x80z", "\xFF", "\xD6"};
    SeedKey(keyPath, TypedUrlRunOf(seeded));
    SeedKeyRaw(keyPath, {{"url7", WideSz(L"\x0E01\x00E9\x20AC")}, {"url8", WideSz(foreign)}});
    const auto before = ReadKeyRaw(keyPath);

    std::vector<LoadedLine> moved = {{{"first", L""}, std::nullopt}};
    for (const LoadedLine& line : LoadLines())
        moved.push_back(line);
    ASSERT_EQ(moved.size(), seeded.size() + 3);
    EXPECT_EQ(RunOperation(Load()).delivered.size(), seeded.size() + 2);
    RewriteTypedUrls(LinesOf(moved));

    const auto written = ReadKey(keyPath);
    const auto writtenRaw = ReadKeyRaw(keyPath);
    for (size_t index = 1; index < moved.size(); ++index) {
        const std::string name = TypedUrlValueName(static_cast<int>(index + 1));
        EXPECT_EQ(written->at(name), Sz(moved[index].address.ansiBytes)) << name;
        EXPECT_EQ(writtenRaw->at(name), WideSz(TextOf(before->at(TypedUrlValueName(static_cast<int>(index))))))
            << name;
    }
    if (GetACP() == 1252) {
        for (size_t index = 0; index < seeded.size(); ++index)
            EXPECT_EQ(moved[index + 1].address.ansiBytes, seeded[index]) << "every byte survives under 1252";
    }
}

TEST_F(StoreTest, LineOutsideTheCodePageKeepsItsTextAndOnlySuchLinesCarryIt)
{
    SeedKey(keyPath, TypedUrlRunOf({"a", chinese}));
    SeedKeyRaw(keyPath, {{"url3", WideSz(foreign)}});
    const auto lines = LoadLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].address.utf16Original, L"");
    EXPECT_EQ(lines[1].address.utf16Original, L"") << "the code page's own bytes need no original";
    EXPECT_EQ(lines[2].address.utf16Original, foreign);
    EXPECT_EQ(lines[2].address.ansiBytes, WideToAnsi(foreign));
}

TEST_F(StoreTest, AppendWritesTheTextAsTyped)
{
    SeedKey(keyPath, TypedUrlRunOf({"a"}));
    AppendTypedUrl(foreign);
    EXPECT_EQ(ReadKeyRaw(keyPath), (KeyContents{{"url1", WideSz(L"a")}, {"url2", WideSz(foreign)}}));
}

// A value that already reads as exactly its line is not written again.
TEST_F(StoreTest, RewriteLeavesAValueThatAlreadyHoldsItsLineAsStored)
{
    SeedKey(keyPath, TypedUrlRunOf({"a"}));
    SeedKeyRaw(keyPath, {{"url2", WideSz(L"\x0E01\x00E9\x20AC")}, {"url3", WideSz(L"c")}});
    std::vector<LoadedLine> lines = LoadLines();
    ASSERT_EQ(lines.size(), 3u);
    lines.pop_back();
    RewriteTypedUrls(LinesOf(lines));
    EXPECT_EQ(ReadKeyRaw(keyPath)->at("url2"), WideSz(L"\x0E01\x00E9\x20AC"));
    EXPECT_EQ(ReadKey(keyPath)->count("url3"), 0u);
}

}  // namespace
