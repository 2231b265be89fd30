// The list follows the history as someone else writes it: each mark, the
// selection and the top line stay with their addresses, over the real
// registry, with the program's own message loop and the loops of menus,
// dialogs and message boxes running.

#include "support/MainWindowFixture.h"

#include "app/Add.h"
#include "support/BrowserWrites.h"
#include "support/DeniedKeyRights.h"
#include "support/ImportSeam.h"
#include "support/RefusedWrites.h"
#include "support/RegistryLinks.h"
#include "support/ScopedSeam.h"
#include "sys/Exceptions.h"
#include "sys/Registry.h"
#include "sys/TextConversion.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Texts = std::vector<std::string>;
using Marks = std::vector<bool>;

// The browser writes the run anew: url1 … urlN hold `texts`, nothing after.
void BrowserWrites(const Texts& texts, const char* path = typedUrlsPath)
{
    RegDeleteTreeA(HKEY_CURRENT_USER, path);
    SeedKey(path, TypedUrlRun(texts));
}

// The browser writes url1 through a handle of its own.
void BrowserWritesUrl1(const RegistryKey& browsers, const std::wstring& text)
{
    RegSetValueExW(browsers.get(), L"url1", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

LSTATUS APIENTRY RefuseDeletingUrl3(HKEY key, LPCWSTR name)
{
    return std::wstring(name) == L"url3" ? ERROR_ACCESS_DENIED : RegDeleteValueW(key, name);
}

class FollowTest : public MainWindowTest {
protected:
    // Until the list shows `texts` (the follow settles within a second).
    bool ListShows(const Texts& texts) const
    {
        return PumpUntil([&] { return Lines() == texts; }, 3000);
    }
    void FollowsWritesIntoTheKeyALinkLeadsTo(const class RegistryLink& link) const;
    std::vector<StoredValue> TimesListed() const
    {
        std::vector<StoredValue> times;
        for (size_t line = 0; line < List().Count(); ++line)
            if (const auto time = MainForm->History().TimeOf(line))
                times.push_back(Raw(time->type, std::string(time->bytes)));
        return times;
    }
    // Presses Del, which tells of a failure in a box; whether the box came
    // and was closed.
    bool DelToldOfAFailure() const
    {
        WindowWatcher box(L"#32770", [&](HWND dialog) { ReadAndClose(dialog, Main()); });
        PressKeys({VK_DELETE});
        return PumpUntil([&] { return box.Finished(); });
    }
    // A Del of b over a b c, each with its time, whose delete of url3 is
    // refused: it is told, and leaves a c c.
    void LeadAfterTheDelOfBLeftACopy()
    {
        SeedKey(typedUrlsTimePath, {{"url1", Time('a')}, {"url2", Time('b')}, {"url3", Time('c')}});
        Start({"a", "b", "c"});
        Tick({1});
        {
            ScopedSeam refused(TRegistry::deleteValue, RefuseDeletingUrl3);
            ASSERT_TRUE(DelToldOfAFailure());
        }
        ASSERT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"a", "c", "c"}));
    }
    // Makes `write` and waits until a box tells of a failure, which is read
    // into `told` and closed; whether one came.
    bool Told(const std::function<void()>& write, std::vector<std::wstring>& told) const
    {
        WindowWatcher box(L"#32770", [&](HWND dialog) { told.push_back(ReadAndClose(dialog, Main()).text); });
        write();
        return PumpUntil([&] { return box.Finished(); }, 5000);
    }
    // Makes `write` and waits until the program has heard of it and the
    // writes have settled; whether it did.
    template <typename Write>
    bool Heard(const Write& write) const
    {
        const unsigned signals = MainForm->History().Writes()->Signals();
        write();
        return FollowedSince(signals);
    }
};

TEST_F(FollowTest, ANewAddressOnTopKeepsEachMarkAndTheSelectionWithTheirAddresses)
{
    Start({"a", "b", "c"});
    Tick({1});
    List().SetItemIndex(2);
    BrowserWrites({"x", "a", "b", "c"});
    ASSERT_TRUE(ListShows({"x", "a", "b", "c"}));
    EXPECT_EQ(Marks(), (::Marks{false, false, true, false}));
    EXPECT_EQ(List().ItemIndex(), 3);
}

// The old lines take, in order, the first line of their text that no other
// took; a line that went takes its mark and the selection with it.
TEST_F(FollowTest, RepeatedAddressesAreMatchedInOrderAndALineThatWentTakesItsMark)
{
    Start({"a", "a", "b", "c"});
    Tick({1, 3});
    List().SetItemIndex(3);
    BrowserWrites({"a", "a", "a", "b"});
    ASSERT_TRUE(ListShows({"a", "a", "a", "b"}));
    EXPECT_EQ(Marks(), (::Marks{false, true, false, false}));
    EXPECT_EQ(List().ItemIndex(), -1);
}

TEST_F(FollowTest, ClearingTheHistoryEmptiesTheListAndDeletingTheKeyIsNoError)
{
    Start({"a", "b"});
    Tick({0});
    BrowserWrites({});
    ASSERT_TRUE(ListShows({}));
    RegDeleteTreeA(HKEY_CURRENT_USER, typedUrlsPath);
    BrowserWrites({"c"});  // the key made again is followed from then on
    ASSERT_TRUE(ListShows({"c"}));
    EXPECT_EQ(Marks(), ::Marks{false});
    BrowserWrites({"d", "c"});
    EXPECT_TRUE(ListShows({"d", "c"}));
}

// The browser's "Delete browsing history" deletes the key; browsing then
// makes it again and writes its values in place, with no delete between.
TEST_F(FollowTest, AKeyDeletedAndMadeAgainIsFollowedAsItIsWrittenInPlace)
{
    Start({"a"});
    RegDeleteTreeA(HKEY_CURRENT_USER, typedUrlsPath);
    ASSERT_TRUE(ListShows({}));
    SeedKey(typedUrlsPath, TypedUrlRun({"b"}));
    ASSERT_TRUE(ListShows({"b"}));
    SeedKey(typedUrlsPath, TypedUrlRun({"c", "b"}));
    EXPECT_TRUE(ListShows({"c", "b"}));
    SeedKey(typedUrlsPath, {{"url1", Sz("d")}});
    EXPECT_TRUE(ListShows({"d", "b"}));
}

// --- the key as a symbolic link, as another program may leave it -------------

constexpr char linkTargetPath[] = "Software\\Microsoft\\Internet Explorer\\TypedURLsElsewhere",
               otherLinkTargetPath[] = "Software\\Microsoft\\Internet Explorer\\TypedURLsFurther";

// A link removed and a plain key made in its place: the key is followed as
// it now stands, also as it is written in place.
TEST_F(FollowTest, AKeyThatWasALinkIsFollowedOnceItIsAPlainKey)
{
    SeedKey(linkTargetPath, TypedUrlRun({"a", "b"}));
    StartWithoutKey();
    RegistryLink link(typedUrlsPath, linkTargetPath);
    ASSERT_TRUE(link.Made());
    ASSERT_TRUE(ListShows({"a", "b"}));
    ASSERT_TRUE(link.Delete());
    ASSERT_TRUE(ListShows({}));
    SeedKey(typedUrlsPath, TypedUrlRun({"c"}));
    ASSERT_TRUE(ListShows({"c"}));
    SeedKey(typedUrlsPath, {{"url1", Sz("d")}});
    EXPECT_TRUE(ListShows({"d"}));
}

// Written through the key it leads to, the history behind a link is
// followed as a plain key is: each write in place is shown, the one after
// the other.
void FollowTest::FollowsWritesIntoTheKeyALinkLeadsTo(const RegistryLink& link) const
{
    ASSERT_TRUE(link.Made());
    ASSERT_TRUE(ListShows({"a", "b"}));
    for (const char* text : {"c", "d", "e"}) {
        SeedKey(linkTargetPath, {{"url1", Sz(text)}});
        ASSERT_TRUE(ListShows({text, "b"})) << text;
    }
}

TEST_F(FollowTest, WritesIntoTheKeyALinkLeadsToAreFollowedWhenTheLinkWasThereAtTheStart)
{
    SeedKey(linkTargetPath, TypedUrlRun({"a", "b"}));
    const RegistryLink link(typedUrlsPath, linkTargetPath);
    Launch();
    FollowsWritesIntoTheKeyALinkLeadsTo(link);
}

TEST_F(FollowTest, WritesIntoTheKeyALinkLeadsToAreFollowedWhenTheLinkCameAfterTheStart)
{
    SeedKey(linkTargetPath, TypedUrlRun({"a", "b"}));
    StartWithoutKey();
    const RegistryLink link(typedUrlsPath, linkTargetPath);
    FollowsWritesIntoTheKeyALinkLeadsTo(link);
}

// The watch that hears of the link's key before the link leads anywhere is
// told when it comes to lead to the history.
TEST_F(FollowTest, WritesIntoTheKeyALinkLeadsToAreFollowedWhenTheLinkWasHeardOfBeforeItLedAnywhere)
{
    SeedKey(linkTargetPath, TypedUrlRun({"a", "b"}));
    StartWithoutKey();
    std::optional<RegistryLink> link;
    ASSERT_TRUE(Heard([&] { link.emplace(typedUrlsPath, nullptr); })) << "the link's key was never heard of";
    ASSERT_TRUE(link->LeadTo(linkTargetPath));
    FollowsWritesIntoTheKeyALinkLeadsTo(*link);
}

// A link that is made to lead elsewhere: the key it now leads to is followed.
TEST_F(FollowTest, ALinkMadeToLeadElsewhereIsFollowedThere)
{
    SeedKey(linkTargetPath, TypedUrlRun({"x"}));
    SeedKey(otherLinkTargetPath, TypedUrlRun({"a", "b"}));
    StartWithoutKey();
    RegistryLink link(typedUrlsPath, linkTargetPath);
    ASSERT_TRUE(link.Made());
    ASSERT_TRUE(ListShows({"x"}));
    ASSERT_TRUE(link.LeadTo(otherLinkTargetPath));
    ASSERT_TRUE(ListShows({"a", "b"}));
    SeedKey(otherLinkTargetPath, {{"url1", Sz("c")}});
    EXPECT_TRUE(ListShows({"c", "b"}));
}

// A link to a key that is not there reads as no history; a Del and an Add
// over it are errors that the program survives.
TEST_F(FollowTest, ALinkToAMissingKeyIsAnEmptyHistoryThatADelAndAnAddSurvive)
{
    SeedKey(linkTargetPath, TypedUrlRun({"a", "b"}));
    StartWithoutKey();
    const RegistryLink link(typedUrlsPath, linkTargetPath);
    ASSERT_TRUE(link.Made());
    ASSERT_TRUE(ListShows({"a", "b"}));
    Tick({0});
    RegDeleteTreeA(HKEY_CURRENT_USER, linkTargetPath);
    // Called here, so that the Del surely runs, before the list has followed.
    try {
        MainForm->History().DeleteTicked();
    } catch (const ERegistryException&) {
    }
    EXPECT_FALSE(ReadKey(linkTargetPath).has_value()) << "the Del made the key";
    EXPECT_TRUE(ListShows({}));
    EXPECT_THROW(static_cast<void>(MainForm->AddAddress(L"e")), ERegistryException);
    EXPECT_FALSE(ReadKey(linkTargetPath).has_value()) << "the Add made the key";
    EXPECT_TRUE(ListShows({}));
}

// A history the user may read but not change, as a locked-down PC keeps it:
// it is listed and followed as any other, and a Del or an Add over it is
// told as a refused write and changes nothing.
TEST_F(FollowTest, AReadOnlyHistoryIsListedAndFollowedAndADelOrAnAddChangesNothing)
{
    SeedKey(typedUrlsTimePath, {{"url1", Time('a')}, {"url2", Time('b')}, {"url3", Time('c')}});
    SeedKey(typedUrlsPath, TypedUrlRun({"a", "b", "c"}));
    // Someone who may write it (the browser run by an administrator): a handle
    // opened before the user's rights were narrowed keeps its own.
    const RegistryKey browsers = OpenKey(typedUrlsPath, KEY_SET_VALUE);
    ASSERT_TRUE(browsers);
    const DeniedKeyRights urls(typedUrlsPath, writeRights), times(typedUrlsTimePath, writeRights);
    Launch();
    EXPECT_EQ(Lines(), (Texts{"a", "b", "c"}));
    EXPECT_EQ(TimesListed(), (std::vector<StoredValue>{Time('a'), Time('b'), Time('c')}));

    ASSERT_TRUE(Heard([&] { BrowserWritesUrl1(browsers, L"x"); }));
    EXPECT_EQ(Lines(), (Texts{"x", "b", "c"}));
    const auto before = ReadKey(typedUrlsPath), timesBefore = ReadKey(typedUrlsTimePath);

    Tick({1});
    MessageBoxSeen seen;
    {
        WindowWatcher box(L"#32770", [&](HWND dialog) { seen = ReadAndClose(dialog, Main()); });
        PressKeys({VK_DELETE});
        ASSERT_TRUE(PumpUntil([&] { return box.Finished(); }));
    }
    EXPECT_EQ(seen.text, L"Failed to set data for 'url2'");
    EXPECT_EQ(ReadKey(typedUrlsPath), before);
    EXPECT_EQ(ReadKey(typedUrlsTimePath), timesBefore);
    try {
        static_cast<void>(MainForm->AddAddress(L"e"));
        ADD_FAILURE() << "an Add over a history that may not be written went through";
    } catch (const ERegistryException& error) {
        EXPECT_EQ(error.Message(), L"Failed to set data for 'url4'");
    }
    EXPECT_EQ(ReadKey(typedUrlsPath), before);
    EXPECT_EQ(ReadKey(typedUrlsTimePath), timesBefore);
}

TEST_F(FollowTest, TheFirstVisibleLineStaysTheFirstVisibleLine)
{
    Texts lines;
    for (int index = 0; index < 80; ++index)
        lines.push_back("http://line" + std::to_string(index) + ".example/");
    Start(lines);
    SendMessageW(ListWindow(), LB_SETTOPINDEX, 40, 0);
    Texts typed = lines;
    typed.insert(typed.begin(), {"http://new1.example/", "http://new2.example/"});
    BrowserWrites(typed);
    ASSERT_TRUE(ListShows(typed));
    EXPECT_EQ(SendMessageW(ListWindow(), LB_GETTOPINDEX, 0, 0), 42);
}

// A change of the times alone leaves the lines and marks, and the next
// delete writes the times as they now stand.
TEST_F(FollowTest, NewTimesAloneLeaveTheLinesAndMarksAndTheDeleteKeepsThem)
{
    SeedKey(typedUrlsTimePath, {{"url1", Time('1')}, {"url2", Time('2')}});
    Start({"a", "b"});
    Tick({0});
    ASSERT_TRUE(Heard([] { SeedKey(typedUrlsTimePath, {{"url1", Time('1')}, {"url2", Time('9')}}); }));
    EXPECT_EQ(Lines(), (Texts{"a", "b"}));
    EXPECT_EQ(Marks(), (::Marks{true, false}));
    EXPECT_EQ(TimesListed(), (std::vector<StoredValue>{Time('1'), Time('9')}));
    PressKeys({VK_DELETE});
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"b"}));
    EXPECT_EQ(ReadKey(typedUrlsTimePath), (KeyContents{{"url1", Time('9')}}));
}

// Counts the times the list tells screen readers that its lines changed.
class LinesChangedCount {
public:
    LinesChangedCount()
        : hook_(SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_REORDER, nullptr, &Count, GetCurrentProcessId(),
                                GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT))
    {
        count_ = 0;
    }
    ~LinesChangedCount() { UnhookWinEvent(hook_); }
    int Count() const { return count_; }

private:
    static void CALLBACK Count(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) { ++count_; }
    static int count_;
    HWINEVENTHOOK hook_;
};
int LinesChangedCount::count_ = 0;

// The program's own delete and add come back as notifications too, and
// change nothing that the user sees: the list is not even shown anew.
TEST_F(FollowTest, TheProgramsOwnWritesChangeNothingShown)
{
    Start({"a", "b", "c", "d"});
    Tick({1, 3});
    List().SetItemIndex(2);
    const LinesChangedCount changes;
    ASSERT_TRUE(Heard([&] { PressKeys({VK_DELETE}); }));
    EXPECT_EQ(changes.Count(), 1) << "the Del's own change, and no other";
    List().SetChecked(0, true);
    EXPECT_EQ(Lines(), (Texts{"a", "c"}));
    EXPECT_EQ(Marks(), (::Marks{true, false}));
    EXPECT_EQ(List().ItemIndex(), 1);
    ASSERT_TRUE(Heard([&] { EXPECT_EQ(MainForm->AddAddress(L"e"), nullptr); }));
    EXPECT_EQ(changes.Count(), 2);
    EXPECT_EQ(Lines(), (Texts{"a", "c", "e"}));
    EXPECT_EQ(Marks(), (::Marks{true, false, false}));
}

// Every read of a value off the program's thread (the watch's), through
// the seam.
std::atomic<int> valueReads{0};
DWORD countedOffThread = 0;
TRegistry::QueryValueFunction readOnwards = nullptr;
LSTATUS APIENTRY CountRead(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (GetCurrentThreadId() != countedOffThread)
        ++valueReads;
    return readOnwards(key, name, reserved, type, data, size);
}

// The notifications of the program's own Del and Add cost no read of the
// run; a write of the browser's just after one is read and shown. The seam
// goes in before the watch's thread starts.
TEST_F(FollowTest, TheProgramsOwnWritesAreNotReadBackAndABrowserWriteJustAfterOneIsShown)
{
    readOnwards = TRegistry::queryValue;
    ScopedSeam counted(TRegistry::queryValue, CountRead);
    countedOffThread = GetCurrentThreadId();
    Start({"a", "b", "c", "d"});
    ASSERT_TRUE(PumpUntil([&] { return !MainForm->History().Writes()->Settling(); }));
    Tick({1});
    valueReads = 0;
    ASSERT_TRUE(Heard([&] { PressKeys({VK_DELETE}); }));
    EXPECT_EQ(valueReads, 0) << "the Del's notifications read the run back";
    ASSERT_TRUE(Heard([&] { EXPECT_EQ(MainForm->AddAddress(L"e"), nullptr); }));
    EXPECT_EQ(valueReads, 0) << "the Add's notifications read the run back";
    Tick({0});
    ASSERT_TRUE(Heard([&] {
        MainForm->History().DeleteTicked();  // no message between the Del and the browser's write
        SeedKey(typedUrlsPath, {{"url1", Sz("x")}});
    }));
    EXPECT_TRUE(ListShows({"x", "d", "e"}));
    EXPECT_GT(valueReads, 0) << "the browser's write was shown without a read";
    application_.reset();  // the watch's thread goes before the seam does
}

// --- a delete that failed, and the browser writing since -----------------------


// A list that leads the run stands only for what the user asked: it shows
// the run as it stands without that, and the next Del takes it from the run
// and keeps all the rest.
TEST_F(FollowTest, ADelRefusedByAValueThatIsNoStringTakesOnlyWhatWasTickedOnceItIsMended)
{
    {
        WindowWatcher box(L"#32770", [&](HWND dialog) { ReadAndClose(dialog, nullptr); });
        StartOver({{"url1", Sz("a")}, {"url2", Sz("b")}, {"url3", Raw(REG_DWORD, "\x01\0\0\0")}, {"url4", Sz("c")}});
    }
    Tick({0});
    ASSERT_TRUE(DelToldOfAFailure());
    ASSERT_EQ(Lines(), Texts{"b"});
    ASSERT_TRUE(Heard([] { SeedKey(typedUrlsPath, {{"url3", Sz("m")}}); }));
    EXPECT_EQ(Lines(), (Texts{"b", "m", "c"})) << "the run as it stands, without what the user deleted";
    PressKeys({VK_DELETE});
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"b", "m", "c"}));
    EXPECT_EQ(Lines(), (Texts{"b", "m", "c"}));
}

TEST_F(FollowTest, ADelRefusedThenTheBrowserTypingKeepsWhatTheBrowserTyped)
{
    Start({"a", "b", "c"});
    Tick({1});
    {
        ScopedSeam refused(TRegistry::setValue, RefuseWrite);
        ASSERT_TRUE(DelToldOfAFailure());
    }
    ASSERT_EQ(Lines(), (Texts{"a", "c"}));
    ASSERT_TRUE(Heard([] { BrowserWrites({"x", "a", "b", "c"}); }));
    PressKeys({VK_DELETE});
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"x", "a", "c"}));
    EXPECT_EQ(Lines(), (Texts{"x", "a", "c"}));
}

// A Del of b over a b c whose delete of url3 is refused leaves a c c; the
// list then shows a c, and follows the browser meanwhile without the copy
// the failed write left; the next Del takes the ticked c and that copy.
TEST_F(FollowTest, WhileTheListLeadsItFollowsTheRunWithoutTheCopyAFailedDelLeft)
{
    ASSERT_NO_FATAL_FAILURE(LeadAfterTheDelOfBLeftACopy());
    ASSERT_EQ(Lines(), (Texts{"a", "c"}));
    ASSERT_TRUE(Heard([] { BrowserTypes("d", Time('d')); }));
    EXPECT_EQ(Lines(), (Texts{"d", "a", "c"}));
    EXPECT_EQ(TimesListed(), (std::vector<StoredValue>{Time('d'), Time('a'), Time('c')}));
    Tick({2});
    PressKeys({VK_DELETE});
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"d", "a"}));
    EXPECT_EQ(ReadKey(typedUrlsTimePath), (KeyContents{{"url1", Time('d')}, {"url2", Time('a')}}));
    EXPECT_EQ(Lines(), (Texts{"d", "a"}));
}

// A refused delete leaves its value in the run: the next Del knows it for
// the copy the failed one left, and takes it with the ticked line.
TEST_F(FollowTest, ADelAfterOneWhoseLastDeleteWasRefusedTakesTheCopyItLeft)
{
    ASSERT_NO_FATAL_FAILURE(LeadAfterTheDelOfBLeftACopy());
    Tick({1});
    PressKeys({VK_DELETE});
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"a"}));
    EXPECT_EQ(ReadKey(typedUrlsTimePath), (KeyContents{{"url1", Time('a')}}));
    EXPECT_EQ(Lines(), Texts{"a"});
}

// An Add while the list leads joins the run as the failed Del left it: the
// next Del still knows the run for its own, and takes the ticked line and the
// copy, not the first of two equal texts; the selection stays on its line.
TEST_F(FollowTest, AnAddWhileTheListLeadsIsKnownToTheNextDel)
{
    ASSERT_NO_FATAL_FAILURE(LeadAfterTheDelOfBLeftACopy());
    ASSERT_EQ(MainForm->AddAddress(L"c"), nullptr);
    ASSERT_EQ(Lines(), (Texts{"a", "c", "c"}));
    Tick({2});
    List().SetItemIndex(1);
    PressKeys({VK_DELETE});
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"a", "c"}));
    EXPECT_EQ(ReadKey(typedUrlsTimePath), (KeyContents{{"url1", Time('a')}, {"url2", Time('c')}}))
        << "the c that was ticked went, not the one with its time";
    EXPECT_EQ(Lines(), (Texts{"a", "c"}));
    EXPECT_EQ(List().ItemIndex(), 1);
}

// The browser's writes so far, the last one's time and the widest gap between
// two; what the Del's read found of them.
std::atomic<int> browserWrites{0};
std::atomic<DWORD> lastBrowserWrite{0}, widestBrowserGap{0};
std::atomic<bool> delPressed{false}, delRead{false}, delReadTheWholeBurst{false};
std::atomic<DWORD> widestGapAtTheDelsRead{0};
DWORD delsOwnThread = 0;
const ImportSeam* delReadSeam = nullptr;
constexpr int browserBurst = 4;

// The Del's first open of a key on the program's thread is its read.
LSTATUS APIENTRY OpenNotingTheDelsRead(HKEY root, LPCSTR path, DWORD options, REGSAM rights, PHKEY key)
{
    if (delPressed && GetCurrentThreadId() == delsOwnThread && !delRead.exchange(true)) {
        delReadTheWholeBurst = browserWrites == browserBurst;
        const DWORD open = delReadTheWholeBurst ? 0 : GetTickCount() - lastBrowserWrite;
        widestGapAtTheDelsRead = std::max<DWORD>(widestBrowserGap, open);
    }
    return delReadSeam->Original<decltype(RegOpenKeyExA)>()(root, path, options, rights, key);
}

// The browser moves its run down in place, the last value first, to put a
// typed address on top; a Del pressed in the middle of it acts on the run
// once it has settled, and loses nothing the browser wrote. The program
// takes a burst as settled after a pause of 100 ms in it: a machine so busy
// that the browser's writes, 30 ms apart, came further apart than that
// cannot play this case. Whether it was played is known before the Del
// writes: it was pressed before the browser's last write, and when it read
// the run no pause in the writes had reached the program's. A case not
// played is skipped, and says so.
TEST_F(FollowTest, ADelPressedWhileTheBrowserShiftsItsRunActsOnTheRunOnceItSettled)
{
    Start({"a", "b", "c"});
    Tick({1});
    ImportSeam seam("advapi32.dll", "RegOpenKeyExA", reinterpret_cast<const void*>(&OpenNotingTheDelsRead));
    delReadSeam = &seam;
    delsOwnThread = GetCurrentThreadId();
    browserWrites = 0;
    widestBrowserGap = 0;
    delPressed = delRead = delReadTheWholeBurst = false;
    std::thread browser([&] {
        for (const auto& [name, text] : {std::pair{"url4", "c"}, {"url3", "b"}, {"url2", "a"}, {"url1", "x"}}) {
            SeedKey(typedUrlsPath, {{name, Sz(text)}});
            const DWORD now = GetTickCount();
            if (browserWrites > 0)
                widestBrowserGap = std::max<DWORD>(widestBrowserGap, now - lastBrowserWrite);
            lastBrowserWrite = now;
            ++browserWrites;
            Sleep(30);
        }
    });
    while (browserWrites == 0)
        Sleep(1);
    const int writtenBeforeTheDel = browserWrites;
    delPressed = true;
    PressKeys({VK_DELETE});
    browser.join();
    EXPECT_TRUE(PumpUntil([] { return delRead.load(); })) << "the Del never read the run";
    constexpr DWORD programsPauseMs = 100;
    const bool played = writtenBeforeTheDel < browserBurst && widestGapAtTheDelsRead < programsPauseMs;
    if (played) {
        EXPECT_TRUE(delReadTheWholeBurst) << "the Del read the run in the middle of the burst";
        EXPECT_TRUE(ListShows({"x", "a", "c"}));
        EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"x", "a", "c"}));
    }
    application_.reset();  // no thread left to call through the seam
    if (!played)
        GTEST_SKIP() << "the Del was pressed after " << writtenBeforeTheDel << " of the browser's " << browserBurst
                     << " writes, which paused up to " << widestGapAtTheDelsRead
                     << " ms before its read: the machine was too busy to play a Del in the middle of a burst";
}

// An add over a run that the browser wrote since the list last showed it:
// the list shows the run, the marks and the selection with their addresses.
TEST_F(FollowTest, AnAddOverARunTheBrowserChangedKeepsTheMarksAndTheSelection)
{
    Start({"a", "b"});
    Tick({1});
    List().SetItemIndex(0);
    BrowserWrites({"x", "a", "b"});
    EXPECT_EQ(MainForm->AddAddress(L"e"), nullptr);
    EXPECT_EQ(Lines(), (Texts{"x", "a", "b", "e"}));
    EXPECT_EQ(Marks(), (::Marks{false, false, true, false}));
    EXPECT_EQ(List().ItemIndex(), 1);
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"x", "a", "b", "e"}));
}

// A value that is no string ends the run as at start-up; the fault is told
// once, and again only once it went and came back. Its message box runs a
// loop of the system's, in which the list follows too.
TEST_F(FollowTest, AValueOfAWrongTypeIsToldOnceAndTheListFollowsUnderTheMessageBox)
{
    const StoredValue notAString = Raw(REG_DWORD, std::string("\1\0\0\0", 4));
    Start({"a", "b"});
    std::vector<std::wstring> told;
    LRESULT countUnderTheBox = 0;
    const auto tell = [&](HWND dialog) { told.push_back(ReadAndClose(dialog, Main()).text); };
    {
        WindowWatcher box(L"#32770", [&](HWND dialog) {
            BrowserWrites({"z", "y"});
            WaitUntil([&] { return SendMessageW(ListWindow(), LB_GETCOUNT, 0, 0) == 2; }, 3000);
            countUnderTheBox = SendMessageW(ListWindow(), LB_GETCOUNT, 0, 0);
            tell(dialog);
        });
        SeedKey(typedUrlsPath, {{"url2", notAString}});
        EXPECT_TRUE(PumpUntil([&] { return box.Finished(); }, 5000));
    }
    EXPECT_EQ(countUnderTheBox, 2);
    EXPECT_TRUE(ListShows({"z", "y"}));
    {
        WindowWatcher box(L"#32770", tell);
        SeedKey(typedUrlsPath, {{"url2", notAString}});
        EXPECT_TRUE(ListShows({"z"}));
        EXPECT_TRUE(PumpUntil([&] { return box.Finished(); }, 5000));
    }
    // The same fault where it stood: nothing more is told.
    WindowWatcher none(L"#32770", tell, 3000);
    EXPECT_TRUE(Heard([] { SeedKey(typedUrlsPath, {{"url1", Sz("w")}}); }));
    EXPECT_EQ(Lines(), Texts{"w"});
    const std::wstring fault = L"Invalid data type for 'url2'";
    EXPECT_EQ(told, (std::vector<std::wstring>{fault, fault}));
}

// Another program flips url2 between a value that is no string and a text,
// each flip once the program has heard of the last; from the program's own
// thread, inside whatever loop runs (the error display's too).
struct Flips {
    int left = 0;
    bool waiting = false;
    unsigned signals = 0;
    std::atomic<bool> done{false};
} flips;

const StoredValue notAString = Raw(REG_DWORD, std::string("\1\0\0\0", 4));

void CALLBACK FlipUrl2(HWND, UINT, UINT_PTR timer, DWORD)
{
    const TEventWatch& writes = *MainForm->History().Writes();
    if (flips.waiting && (writes.Signals() == flips.signals || writes.Settling()))
        return;
    flips.waiting = false;
    if (flips.left == 0) {
        KillTimer(nullptr, timer);
        flips.done = true;
        return;
    }
    flips.signals = writes.Signals();
    SeedKey(typedUrlsPath, {{"url2", flips.left % 2 ? notAString : Sz("b")}});
    --flips.left;
    flips.waiting = true;
}

struct VisibleCount {
    const wchar_t* className;
    int found = 0;
};

BOOL CALLBACK CountVisible(HWND window, LPARAM counting)
{
    auto& seen = *reinterpret_cast<VisibleCount*>(counting);
    if (IsWindowVisible(window) && ClassOf(window) == seen.className)
        ++seen.found;
    return TRUE;
}

int VisibleWindows(DWORD thread, const wchar_t* className)
{
    VisibleCount count{className};
    EnumThreadWindows(thread, CountVisible, reinterpret_cast<LPARAM>(&count));
    return count.found;
}

// One box at a time: a fault that comes back while its box is up is not
// told again, nor once the box is dismissed while it stays; only once it
// went and came back after that.
TEST_F(FollowTest, AValueOfAWrongTypeThatComesAndGoesIsToldInOneBoxAtATime)
{
    Start({"a", "b"});
    const DWORD programThread = GetCurrentThreadId();
    std::vector<std::wstring> told;
    int boxesUp = 0;
    {
        WindowWatcher box(
            L"#32770",
            [&](HWND) {
                WaitUntil([] { return flips.done.load(); }, 20000);
                boxesUp = VisibleWindows(programThread, L"#32770");
                while (HWND up = FindVisibleWindow(programThread, L"#32770")) {
                    told.push_back(ReadAndClose(up, Main()).text);
                    WaitUntil([&] { return !IsWindowVisible(up); }, 2000);
                }
            },
            20000);
        flips.left = 9;  // the last leaves url2 no string
        flips.done = false;
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, FlipUrl2);
        ASSERT_TRUE(PumpUntil([&] { return box.Finished(); }, 25000));
        KillTimer(nullptr, timer);
    }
    EXPECT_TRUE(flips.done);
    EXPECT_EQ(boxesUp, 1);
    const auto tell = [&](HWND dialog) { told.push_back(ReadAndClose(dialog, Main()).text); };
    {
        WindowWatcher none(L"#32770", tell);
        EXPECT_TRUE(Heard([] { SeedKey(typedUrlsPath, {{"url1", Sz("w")}}); }));
    }
    EXPECT_EQ(told.size(), 1u) << "the fault stayed";
    EXPECT_TRUE(Heard([] { SeedKey(typedUrlsPath, {{"url2", Sz("b")}}); }));
    {
        WindowWatcher again(L"#32770", tell);
        EXPECT_TRUE(Heard([] { SeedKey(typedUrlsPath, {{"url2", notAString}}); }));
    }
    const std::wstring fault = L"Invalid data type for 'url2'";
    EXPECT_EQ(told, (std::vector<std::wstring>{fault, fault}));
}

// --- writes that never stop ---------------------------------------------------

// The browser writes url1 anew (its own handle) inside each of the program's
// reads of url2 on the program's thread: every read a command makes is
// overlapped.
struct OverlappingBrowser {
    DWORD thread = 0;
    std::atomic<int> writes{0};
    TRegistry::QueryValueFunction onward = nullptr;
};
OverlappingBrowser overlapping;

LSTATUS APIENTRY QueryOverlapped(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (GetCurrentThreadId() == overlapping.thread && std::wstring(name) == L"url2") {
        const int write = ++overlapping.writes;
        SeedKey(typedUrlsPath, {{"url1", Sz("x" + std::to_string(write))}});
    }
    return overlapping.onward(key, name, reserved, type, data, size);
}

// A Del whose every read the browser overlaps waits for the writes once,
// tries a few times more, then writes nothing and says so: what the browser
// wrote stays, and the list leads, showing the run without what the user
// deleted.
TEST_F(FollowTest, ADelWhoseEveryReadTheBrowserOverlapsWritesNothingAndSaysSo)
{
    SeedKey(typedUrlsTimePath, {{"url1", Time('a')}, {"url2", Time('b')}, {"url3", Time('c')}});
    Start({"a", "b", "c"});
    Tick({0});
    DWORD refusal = 0;
    {
        ScopedSeam query(TRegistry::queryValue, QueryOverlapped);
        overlapping.onward = query.Original();
        overlapping.thread = GetCurrentThreadId();
        try {
            MainForm->History().DeleteTicked();
        } catch (const EOSError& error) {
            refusal = error.Code();
        }
        overlapping.thread = 0;
    }
    EXPECT_EQ(refusal, static_cast<DWORD>(ERROR_BUSY));
    const std::string last = "x" + std::to_string(overlapping.writes.load());
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({last, "b", "c"})) << "what the browser wrote last stays";
    EXPECT_EQ(ReadKey(typedUrlsTimePath),
              (KeyContents{{"url1", Time('a')}, {"url2", Time('b')}, {"url3", Time('c')}}));
    EXPECT_TRUE(ListShows({last, "b", "c"}));
}

// The watch's thread reads slowly (each value a while), and the browser
// writes url1 every 20 ms until the test stops it, or it has written for
// long.
struct SlowReadsAndAWriter {
    DWORD programsThread = 0;
    TRegistry::QueryValueFunction onward = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
};
SlowReadsAndAWriter slowReads;
constexpr int writerLimit = 1000;

LSTATUS APIENTRY QuerySlowOffTheProgramsThread(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                               LPDWORD size)
{
    if (GetCurrentThreadId() != slowReads.programsThread)
        Sleep(200);
    return slowReads.onward(key, name, reserved, type, data, size);
}

// A Del while a writer never stops and each of the watch's reads outlasts
// the longest wait of a burst: the Del waits for that once and goes on,
// while the writer still writes; nothing the writer wrote is lost.
TEST_F(FollowTest, ADelWhileAWriterNeverStopsIsDoneWhileItWrites)
{
    ScopedSeam query(TRegistry::queryValue, QuerySlowOffTheProgramsThread);
    slowReads.onward = query.Original();
    slowReads.programsThread = GetCurrentThreadId();
    Start({"a", "b", "c"});
    Tick({2});
    std::thread writer([] {
        const RegistryKey browsers = OpenKey(typedUrlsPath, KEY_SET_VALUE);
        for (int write = 1; write <= writerLimit && !slowReads.stop; ++write) {
            BrowserWritesUrl1(browsers, write % 2 ? L"x" : L"y");
            slowReads.writes = write;
            Sleep(20);
        }
    });
    ASSERT_TRUE(PumpUntil([&] { return MainForm->History().Writes()->Settling(); }, 5000));
    bool refused = false;
    try {
        MainForm->History().DeleteTicked();
    } catch (const EOSError& error) {
        refused = error.Code() == ERROR_BUSY;
    }
    const int writtenByThen = slowReads.writes;
    slowReads.stop = true;
    writer.join();
    EXPECT_LT(writtenByThen, writerLimit) << "the Del waited for the writer to stop";
    KeyContents run = ReadKey(typedUrlsPath).value_or(KeyContents{});
    EXPECT_TRUE(run["url1"] == Sz("x") || run["url1"] == Sz("y"));
    run.erase("url1");
    const KeyContents rest =
        refused ? KeyContents{{"url2", Sz("b")}, {"url3", Sz("c")}} : KeyContents{{"url2", Sz("b")}};
    EXPECT_EQ(run, rest);
    application_.reset();
}

// --- the watch failing ------------------------------------------------------------

std::atomic<int> notifyCalls{0};

LSTATUS APIENTRY NotifyFails(HKEY, BOOL, DWORD, HANDLE, BOOL)
{
    ++notifyCalls;
    return ERROR_NOT_ENOUGH_MEMORY;
}

// A key that cannot be watched is told once, and watched again as soon as
// it can be: the watch's thread tries again every second meanwhile.
TEST_F(FollowTest, AKeyThatCannotBeWatchedIsToldOnceAndWatchedAgainOnceItCan)
{
    Start({"a"});
    std::vector<std::wstring> told;
    const auto tell = [&](HWND dialog) { told.push_back(ReadAndClose(dialog, Main()).text); };
    {
        ImportSeam failing("advapi32.dll", "RegNotifyChangeKeyValue", reinterpret_cast<const void*>(&NotifyFails));
        {
            WindowWatcher box(L"#32770", tell);
            SeedKey(typedUrlsPath, {{"url1", Sz("b")}});
            ASSERT_TRUE(PumpUntil([&] { return box.Finished(); }, 5000));
        }
        EXPECT_TRUE(ListShows({"b"}));
        WindowWatcher more(L"#32770", tell, 5000);
        const int calls = notifyCalls;
        EXPECT_TRUE(PumpUntil([&] { return notifyCalls >= calls + 2; }, 5000)) << "it tries again";
        SeedKey(typedUrlsPath, {{"url1", Sz("c")}});  // while nothing is watched
    }
    EXPECT_EQ(told.size(), 1u);
    // Once the keys are watched again, what came meanwhile is read (the
    // thread tries every second).
    EXPECT_TRUE(PumpUntil([&] { return Lines() == Texts{"c"}; }, 3000)) << "what was written meanwhile";
    EXPECT_TRUE(Heard([] { SeedKey(typedUrlsPath, {{"url1", Sz("d")}}); }));
    EXPECT_EQ(Lines(), Texts{"d"});
    EXPECT_EQ(told.size(), 1u);
}

// The keys are first watched from the watch's own thread, so that the window
// shows without waiting for it: a write that lands after the list was loaded
// and before the keys are watched is shown all the same.
struct FirstWatch {
    const ImportSeam* seam = nullptr;
    HANDLE listShown = nullptr;
    std::atomic<int> calls{0};
};
FirstWatch firstWatch;

LSTATUS APIENTRY BrowserWritesBeforeTheFirstWatch(HKEY key, BOOL subtree, DWORD filter, HANDLE event, BOOL async)
{
    if (firstWatch.calls++ == 0 && WaitForSingleObject(firstWatch.listShown, 5000) == WAIT_OBJECT_0)
        SeedKey(typedUrlsPath, {{"url1", Sz("x")}});
    return firstWatch.seam->Original<decltype(RegNotifyChangeKeyValue)>()(key, subtree, filter, event, async);
}

TEST_F(FollowTest, AWriteBetweenTheLoadAndTheFirstWatchIsShown)
{
    const KernelHandle listShown(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ImportSeam seam("advapi32.dll", "RegNotifyChangeKeyValue",
                    reinterpret_cast<const void*>(&BrowserWritesBeforeTheFirstWatch));
    firstWatch.seam = &seam;
    firstWatch.listShown = listShown.get();
    firstWatch.calls = 0;
    waitForTheWatch_ = false;  // its first watch waits for the list
    Start({"a", "b"});
    EXPECT_EQ(Lines(), (Texts{"a", "b"}));
    SetEvent(listShown.get());
    EXPECT_TRUE(PumpUntil([] { return firstWatch.calls > 0; }, 5000)) << "the keys were never watched";
    EXPECT_TRUE(ListShows({"x", "b"}));
    application_.reset();  // no watch's thread left to call through the seam
    firstWatch.seam = nullptr;
    firstWatch.listShown = nullptr;
}

// The watch's thread takes a signal from its event, then counts it. Asked in
// between whether a write is unheard (a command before it reads, or anyone
// waiting for the list to follow), the program must say yes, or it goes on
// as if the write had been followed. The thread is stopped there: just
// after its wait, just after it clears the event, and, for the program's
// look at the events and the count, in the middle of the look.
enum class StopAt { TheWait, TheClear, TheLook };
struct TakenSignal {
    const ImportSeam* wait = nullptr;
    const ImportSeam* clear = nullptr;
    const ImportSeam* look = nullptr;
    StopAt at = StopAt::TheWait;
    DWORD programsThread = 0;
    std::atomic<bool> armed{false}, looking{false};
    HANDLE stopped = nullptr, goOn = nullptr, cleared = nullptr;
};
TakenSignal takenSignal;

void StopTheWatchsThread()
{
    SetEvent(takenSignal.stopped);
    WaitForSingleObject(takenSignal.goOn, 5000);
}

DWORD WINAPI WaitStoppingOnceWoken(DWORD count, const HANDLE* handles, BOOL all, DWORD timeout)
{
    const DWORD woken = takenSignal.wait->Original<decltype(WaitForMultipleObjects)>()(count, handles, all, timeout);
    if (woken - WAIT_OBJECT_0 < count && takenSignal.at != StopAt::TheClear && takenSignal.armed.exchange(false))
        StopTheWatchsThread();
    return woken;
}

BOOL WINAPI ClearStoppingOnceCleared(HANDLE event)
{
    const BOOL cleared = takenSignal.clear->Original<decltype(ResetEvent)>()(event);
    if (GetCurrentThreadId() != takenSignal.programsThread) {
        if (takenSignal.at == StopAt::TheClear && takenSignal.armed.exchange(false))
            StopTheWatchsThread();
        SetEvent(takenSignal.cleared);
    }
    return cleared;
}

// At the program's first look, the watch's thread counts the signal and
// clears its event.
DWORD WINAPI LookWhileTheThreadCounts(HANDLE handle, DWORD timeout)
{
    const auto original = takenSignal.look->Original<decltype(WaitForSingleObject)>();
    if (GetCurrentThreadId() == takenSignal.programsThread && takenSignal.looking.exchange(false)) {
        SetEvent(takenSignal.goOn);
        original(takenSignal.cleared, 5000);
    }
    return original(handle, timeout);
}

struct TakenSignalCase {
    const char* name;
    StopAt at;
};

void PrintTo(const TakenSignalCase& takenCase, std::ostream* out) { *out << takenCase.name; }

class TakenSignalTest : public FollowTest, public testing::WithParamInterface<TakenSignalCase> {};

TEST_P(TakenSignalTest, AWriteTheWatchsThreadHasTakenButNotCountedIsUnheard)
{
    const KernelHandle stopped(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const KernelHandle goOn(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const KernelHandle cleared(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Set before the watch's thread first waits, so that each of its waits comes here.
    ImportSeam wait("kernel32.dll", "WaitForMultipleObjects", reinterpret_cast<const void*>(&WaitStoppingOnceWoken));
    ImportSeam clear("kernel32.dll", "ResetEvent", reinterpret_cast<const void*>(&ClearStoppingOnceCleared));
    ImportSeam look("kernel32.dll", "WaitForSingleObject", reinterpret_cast<const void*>(&LookWhileTheThreadCounts));
    takenSignal.wait = &wait;
    takenSignal.clear = &clear;
    takenSignal.look = &look;
    takenSignal.at = GetParam().at;
    takenSignal.programsThread = GetCurrentThreadId();
    takenSignal.stopped = stopped.get();
    takenSignal.goOn = goOn.get();
    takenSignal.cleared = cleared.get();
    Start({"a"});
    const TEventWatch& writes = *MainForm->History().Writes();
    ASSERT_TRUE(PumpUntil([&] { return !writes.Unheard() && !writes.Settling(); }));
    takenSignal.armed = true;
    SeedKey(typedUrlsPath, {{"url1", Sz("x")}});
    ASSERT_EQ(WaitForSingleObject(stopped.get(), 5000), WAIT_OBJECT_0) << "the watch's thread never woke";
    takenSignal.looking = GetParam().at == StopAt::TheLook;
    EXPECT_TRUE(writes.Unheard());
    SetEvent(goOn.get());
    EXPECT_TRUE(ListShows({"x"}));
    application_.reset();  // no watch's thread left to call through the seams
    takenSignal.armed = takenSignal.looking = false;
}

const TakenSignalCase takenSignalCases[] = {
    {"TheWait", StopAt::TheWait},
    {"TheClear", StopAt::TheClear},
    {"TheLook", StopAt::TheLook},
};

INSTANTIATE_TEST_SUITE_P(StoppedAt, TakenSignalTest, testing::ValuesIn(takenSignalCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The watch's thread posts its window a wake (WM_APP) and, once a read is
// done, the news of it (WM_APP + 1); a post can fail (a queue holds 10,000
// messages).
struct RefusedPosts {
    const ImportSeam* seam = nullptr;
    std::atomic<UINT> message{0};  // the one refused, 0 for none
    std::atomic<int> refused{0};
};
RefusedPosts refusedPosts;

BOOL APIENTRY PostRefusingTheWatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == refusedPosts.message && window && ClassOf(window) == L"TEventWatch") {
        ++refusedPosts.refused;
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    return refusedPosts.seam->Original<decltype(PostMessageW)>()(window, message, wParam, lParam);
}

struct RefusedPostCase {
    const char* name;
    UINT message;
};

void PrintTo(const RefusedPostCase& refusedCase, std::ostream* out) { *out << refusedCase.name; }

class RefusedPostTest : public FollowTest, public testing::WithParamInterface<RefusedPostCase> {};

// A post that failed is made again: the list goes on following, and a Del
// does not wait for a read whose news was lost.
TEST_P(RefusedPostTest, TheListFollowsOnceThePostGoesThrough)
{
    Start({"a"});
    ImportSeam seam("user32.dll", "PostMessageW", reinterpret_cast<const void*>(&PostRefusingTheWatch));
    refusedPosts.seam = &seam;
    refusedPosts.refused = 0;
    refusedPosts.message = GetParam().message;
    SeedKey(typedUrlsPath, {{"url1", Sz("x")}});
    EXPECT_TRUE(PumpUntil([] { return refusedPosts.refused > 0; }, 5000)) << "no post was refused";
    refusedPosts.message = 0;
    EXPECT_TRUE(ListShows({"x"}));
    Tick({0});
    PressKeys({VK_DELETE});
    EXPECT_EQ(ReadKey(typedUrlsPath), KeyContents{});
    EXPECT_TRUE(ListShows({}));
    application_.reset();  // no watch's thread left to post through the seam
    refusedPosts.seam = nullptr;
}

const RefusedPostCase refusedPostCases[] = {{"Wake", WM_APP}, {"ReadDone", WM_APP + 1}};
INSTANTIATE_TEST_SUITE_P(Posts, RefusedPostTest, testing::ValuesIn(refusedPostCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A key whose rights are taken away and given back (its DACL) is followed
// again once they are back.
TEST_F(FollowTest, AKeyThatCouldNotBeReadIsFollowedAgainOnceItCan)
{
    Start({"a"});
    const RegistryKey browsers = OpenKey(typedUrlsPath, KEY_SET_VALUE);  // opened before the rights went
    std::vector<std::wstring> told;
    WindowWatcher box(L"#32770", [&](HWND dialog) { told.push_back(ReadAndClose(dialog, Main()).text); });
    {
        const DeniedKeyRights denied(typedUrlsPath, KEY_READ);
        BrowserWritesUrl1(browsers, L"b");
        EXPECT_TRUE(PumpUntil([&] { return box.Finished(); }, 5000)) << "the key that cannot be watched was never told";
    }
    BrowserWritesUrl1(browsers, L"c");
    EXPECT_TRUE(ListShows({"c"})) << "followed again";
    EXPECT_EQ(told.size(), 1u) << "the read that the key refused was told besides the watch";
}

// The values read off the program's thread, and a signal once the read of
// a long run is under way there.
std::atomic<int> readOffTheProgramsThread{0};
DWORD programsThread = 0;
HANDLE readUnderWay = nullptr;
TRegistry::QueryValueFunction readOnward = nullptr;

LSTATUS APIENTRY ReadNotingTheThread(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                     LPDWORD size)
{
    if (GetCurrentThreadId() != programsThread && ++readOffTheProgramsThread == 500)
        SetEvent(readUnderWay);
    return readOnward(key, name, reserved, type, data, size);
}

// Closing the window while the watch's thread reads a long run that the
// browser wrote: the program does not wait through the read.
TEST_F(FollowTest, ClosingWhileALongRunIsReadAbandonsTheRead)
{
    constexpr int lines = 20000;
    Texts texts;
    for (int index = 1; index <= lines; ++index)
        texts.push_back("http://example.com/" + std::to_string(index));
    Start(texts);
    const KernelHandle underWay(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    readUnderWay = underWay.get();
    programsThread = GetCurrentThreadId();
    readOffTheProgramsThread = 0;
    {
        ScopedSeam counting(TRegistry::queryValue, ReadNotingTheThread);
        readOnward = counting.Original();
        SeedKey(typedUrlsPath, {{"url1", Sz("http://changed.example/")}});
        ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(underWay.get(), 0) == WAIT_OBJECT_0; }, 10000))
            << "the run was never read";
        application_.reset();  // the window and the watch's thread go
    }
    EXPECT_LT(readOffTheProgramsThread.load(), lines) << "the read went on to the end of the run";
}

std::atomic<bool> readingRefused{false};
const ImportSeam* readingSeam = nullptr;

// The history's keys refuse an open for reading their values alone, as a
// DACL denying the read would, while the watch (which asks for the notify
// right as well) keeps its rights.
LSTATUS APIENTRY ReadingRefusedWhileAsked(HKEY root, LPCSTR path, DWORD options, REGSAM rights, PHKEY key)
{
    if (readingRefused && rights == KEY_QUERY_VALUE)
        return ERROR_ACCESS_DENIED;
    return readingSeam->Original<decltype(RegOpenKeyExA)>()(root, path, options, rights, key);
}

// A run that the settled read may not open, although it is there and still
// watched, is told: the list does not stand silently for a run it could not
// read, nor show it as no history.
TEST_F(FollowTest, ARunThatCannotBeReadOnceItSettledIsToldAndFollowedAgainOnceItCan)
{
    Start({"a"});
    std::vector<std::wstring> told;
    {
        ImportSeam seam("advapi32.dll", "RegOpenKeyExA", reinterpret_cast<const void*>(&ReadingRefusedWhileAsked));
        readingSeam = &seam;
        readingRefused = true;
        EXPECT_TRUE(Told([] { SeedKey(typedUrlsPath, {{"url1", Sz("b")}}); }, told))
            << "the read that failed was never told";
        EXPECT_EQ(Lines(), Texts{"a"});
        readingRefused = false;
        SeedKey(typedUrlsPath, {{"url1", Sz("c")}});
        EXPECT_TRUE(ListShows({"c"})) << "followed again";
        application_.reset();  // no watch's thread left to call through the seam
        readingSeam = nullptr;
    }
    EXPECT_EQ(told, std::vector<std::wstring>{ErrorDisplayText(EOSError(ERROR_ACCESS_DENIED).Message())});
}

std::atomic<bool> notifyRefused{false};
const ImportSeam* refusingSeam = nullptr;

LSTATUS APIENTRY NotifyRefusedWhileAsked(HKEY key, BOOL subtree, DWORD filter, HANDLE event, BOOL async)
{
    if (notifyRefused)
        return ERROR_NO_SYSTEM_RESOURCES;
    return refusingSeam->Original<decltype(RegNotifyChangeKeyValue)>()(key, subtree, filter, event, async);
}

// A failure to watch the keys that was mended and comes back is told again.
TEST_F(FollowTest, AWatchFailureThatComesBackIsToldAgain)
{
    Start({"a"});
    ImportSeam seam("advapi32.dll", "RegNotifyChangeKeyValue", reinterpret_cast<const void*>(&NotifyRefusedWhileAsked));
    refusingSeam = &seam;
    std::vector<std::wstring> told;
    for (const char* text : {"b", "c"}) {
        notifyRefused = true;
        EXPECT_TRUE(Told([&] { SeedKey(typedUrlsPath, {{"url1", Sz(text)}}); }, told)) << "not told at " << text;
        notifyRefused = false;
        EXPECT_TRUE(ListShows({text}));
        // Mended once the thread has watched the keys again, which it tells by reading what came meanwhile.
        SeedKey(typedUrlsPath, {{"url1", Sz(std::string(text) + "2")}});
        EXPECT_TRUE(ListShows({std::string(text) + "2"}));
    }
    EXPECT_EQ(told.size(), 2u);
    application_.reset();  // no watch's thread left to call through the seam
    refusingSeam = nullptr;
}

std::atomic<int> throwsLeft{0};
const ImportSeam* throwingSeam = nullptr;

LSTATUS APIENTRY NotifyWithoutMemory(HKEY key, BOOL subtree, DWORD filter, HANDLE event, BOOL async)
{
    if (throwsLeft > 0 && throwsLeft-- > 0)
        throw std::bad_alloc();
    return throwingSeam->Original<decltype(RegNotifyChangeKeyValue)>()(key, subtree, filter, event, async);
}

// Watching the keys again needs memory; without it the watch's thread tells
// of the failure once, as of any, and mends it, and the program goes on.
TEST_F(FollowTest, NoMemoryToWatchTheKeysAgainIsToldAndMended)
{
    Start({"a"});
    std::vector<std::wstring> told;
    {
        ImportSeam seam("advapi32.dll", "RegNotifyChangeKeyValue", reinterpret_cast<const void*>(&NotifyWithoutMemory));
        throwingSeam = &seam;
        throwsLeft = 1;
        EXPECT_TRUE(Told([] { SeedKey(typedUrlsPath, {{"url1", Sz("b")}}); }, told)) << "the failure was never told";
        EXPECT_TRUE(ListShows({"b"}));
        SeedKey(typedUrlsPath, {{"url1", Sz("c")}});
        EXPECT_TRUE(ListShows({"c"})) << "watched again";
        application_.reset();  // no watch's thread left to call through the seam
        throwingSeam = nullptr;
    }
    EXPECT_EQ(told.size(), 1u);
}

ImportSeam* timerSeam = nullptr;

UINT_PTR APIENTRY NoTimerForTheWatch(HWND window, UINT_PTR id, UINT ms, TIMERPROC procedure)
{
    if (window && ClassOf(window) == L"TEventWatch") {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return timerSeam->Original<decltype(SetTimer)>()(window, id, ms, procedure);
}

// Without its timer a burst is followed at once rather than never, and the
// failure is told once.
TEST_F(FollowTest, ASettleTimerThatCannotBeSetFollowsAtOnceAndIsToldOnce)
{
    Start({"a"});
    std::vector<std::wstring> told;
    const auto tell = [&](HWND dialog) { told.push_back(ReadAndClose(dialog, Main()).text); };
    {
        ImportSeam failing("user32.dll", "SetTimer", reinterpret_cast<const void*>(&NoTimerForTheWatch));
        timerSeam = &failing;
        ASSERT_TRUE(Told([] { SeedKey(typedUrlsPath, {{"url1", Sz("b")}}); }, told));
        EXPECT_TRUE(ListShows({"b"}));
        WindowWatcher more(L"#32770", tell, 5000);
        EXPECT_TRUE(Heard([] { SeedKey(typedUrlsPath, {{"url1", Sz("c")}}); }));
        EXPECT_EQ(Lines(), Texts{"c"});
    }
    EXPECT_TRUE(Heard([] { SeedKey(typedUrlsPath, {{"url1", Sz("d")}}); }));
    EXPECT_EQ(Lines(), Texts{"d"});
    EXPECT_EQ(told.size(), 1u);
}

// The add dialog runs the program's own modal loop; the list follows there.
// A browser that writes for longer than a burst may last (a second) is
// followed while it still writes, not only once it stops.
TEST_F(FollowTest, ABrowserWritingForSecondsIsFollowedWhileItWrites)
{
    Start({"a"});
    constexpr int writes = 200;  // 30 ms apart: six seconds
    std::atomic<int> written{0};
    std::atomic<bool> stop{false};
    std::thread browser([&] {
        for (int write = 1; write <= writes && !stop; ++write) {
            SeedKey(typedUrlsPath, {{"url1", Sz("s" + std::to_string(write))}});
            written = write;
            Sleep(30);
        }
    });
    int writtenWhenShown = 0;
    const bool shown = PumpUntil(
        [&] {
            writtenWhenShown = written;
            return Lines() != Texts{"a"};
        },
        4000);
    stop = true;
    browser.join();
    ASSERT_TRUE(shown) << "the list showed none of the browser's writes in 4 s";
    EXPECT_LT(writtenWhenShown, writes) << "the list followed only once the browser stopped";
}

TEST_F(FollowTest, TheListFollowsWhileTheAddDialogIsUp)
{
    Start({"a"});
    bool followed = false;
    InModal([] { return AddForm->Handle(); }, [] { MainForm->A1Click(); },
            [&] {
                BrowserWrites({"b", "a"});
                followed = PumpUntil([&] { return Lines() == Texts{"b", "a"}; }, 3000);
                AddForm->Button2Click();
            });
    EXPECT_TRUE(followed);
}

// A menu runs the system's menu loop; the list follows there.
TEST_F(FollowTest, TheListFollowsWhileAMenuIsOpen)
{
    Start({"a"});
    LRESULT countInTheMenu = 0;
    WindowWatcher menu(L"#32768", [&](HWND) {
        BrowserWrites({"b", "a"});
        WaitUntil([&] { return SendMessageW(ListWindow(), LB_GETCOUNT, 0, 0) == 2; }, 3000);
        countInTheMenu = SendMessageW(ListWindow(), LB_GETCOUNT, 0, 0);
        SendKeys({VK_ESCAPE});
        SendKeys({VK_ESCAPE});
    });
    PressKeys({VK_MENU, 'E'});
    PumpUntil([&] { return menu.Finished(); }, 5000);
    EXPECT_EQ(countInTheMenu, 2);
    EXPECT_EQ(Lines(), (Texts{"b", "a"}));
}

}  // namespace
