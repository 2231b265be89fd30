// Undo of a Delete, as a person meets it: Ctrl+Z and the Edit menu's entry
// bring the lines back into the run, each with its visit time, whatever the
// browser wrote since, over the real registry.

#include "support/MainWindowFixture.h"

#include "support/BrowserWrites.h"
#include "support/RefusedWrites.h"
#include "support/ScopedSeam.h"
#include "sys/Registry.h"

#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// Each address with the time tagged by its first letter.
KeyContents TimesOf(const Texts& texts)
{
    KeyContents times;
    for (size_t index = 0; index < texts.size(); ++index)
        times["url" + std::to_string(index + 1)] = Time(texts[index][0]);
    return times;
}

class UndoTest : public MainWindowTest {
protected:
    // The run, each address with its own time.
    void StartWithTimes(const Texts& texts)
    {
        SeedKey(typedUrlsTimePath, TimesOf(texts));
        Start(texts);
    }
    // The run and its times are `texts`, each time with its address, and the list shows them.
    void ExpectTheRun(const Texts& texts) const
    {
        EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun(texts));
        EXPECT_EQ(ReadKey(typedUrlsTimePath), TimesOf(texts));
        EXPECT_EQ(Lines(), texts);
    }
    void Delete(std::initializer_list<int> lines)
    {
        Tick(lines);
        PressKeys({VK_DELETE});
    }
    static void Undo() { PressKeys({VK_CONTROL, 'Z'}); }
    // Whether the Edit menu shows its first entry greyed, read while the menu is open.
    bool UndoGreyed() const
    {
        UINT state = 0;
        WindowWatcher menu(L"#32768", [&](HWND) {
            state = GetMenuState(GetSubMenu(GetMenu(Main()), 1), 0, MF_BYPOSITION);
            PressKeys({VK_ESCAPE});
            PressKeys({VK_ESCAPE});
        });
        PressKeys({VK_MENU, 'E'});
        PumpUntil([&] { return menu.Finished(); });
        Pump(200);
        return (state & MF_GRAYED) != 0;
    }
};

struct UndoCase {
    const char* name;
    Texts start;
    std::vector<std::vector<int>> deletes;  // each Delete's ticked lines, in turn
    void (*meanwhile)();                     // what the browser writes before the undo, or null
    int undos;
    Texts after;
    int selected;  // the first line brought back by the last undo
};

void PrintTo(const UndoCase& undoCase, std::ostream* out) { *out << undoCase.name; }

const UndoCase undoCases[] = {
    {"LinesComeBackInPlace", {"a", "b", "c", "d", "e"}, {{1, 3}}, nullptr, 1, {"a", "b", "c", "d", "e"}, 1},
    {"TheFirstLineComesBackOnTop", {"a", "b", "c"}, {{0}}, nullptr, 1, {"a", "b", "c"}, 0},
    {"CtrlADelComesBackWhole", {"a", "b", "c"}, {{0, 1, 2}}, nullptr, 1, {"a", "b", "c"}, 0},
    {"TwoDeletesUndoneInTurnTheLatestFirst", {"a", "b", "c", "d"}, {{1}, {2}}, nullptr, 1, {"a", "c", "d"}, 2},
    {"TwoDeletesUndoneBoth", {"a", "b", "c", "d"}, {{1}, {2}}, nullptr, 2, {"a", "b", "c", "d"}, 1},
    {"WhatTheBrowserTypedSinceStays", {"a", "b", "c"}, {{1}}, [] { BrowserTypes("x", Time('x')); }, 1, {"x", "a", "b", "c"}, 2},
    {"AnAddressTypedAgainComesBackOnce", {"a", "b", "c"}, {{1}}, [] { BrowserTypes("b", Time('b')); }, 1, {"b", "a", "c"}, -1},
    {"ALineAboveThatWentTooLeavesItAfterTheNextAbove",
     {"a", "b", "c"},
     {{2}},
     [] {
         for (const char* path : {typedUrlsPath, typedUrlsTimePath})
             RegDeleteValueA(OpenKey(path, KEY_SET_VALUE).get(), "url2");
     },
     1,
     {"a", "c"},
     1},
    {"AfterTheBrowserClearedItsHistoryTheLinesComeBackAlone",
     {"a", "b", "c"},
     {{1}},
     [] {
         for (const char* path : {typedUrlsPath, typedUrlsTimePath})
             for (const char* name : {"url1", "url2"})
                 RegDeleteValueA(OpenKey(path, KEY_SET_VALUE).get(), name);
     },
     1,
     {"b"},
     0},
};

class UndoCasesTest : public UndoTest, public testing::WithParamInterface<UndoCase> {};

TEST_P(UndoCasesTest, BringsTheLinesBackWithTheirTimes)
{
    const UndoCase& undoCase = GetParam();
    StartWithTimes(undoCase.start);
    for (const std::vector<int>& ticked : undoCase.deletes) {
        for (int line : ticked)
            Tick({line});
        PressKeys({VK_DELETE});
    }
    if (undoCase.meanwhile) {
        const unsigned signals = MainForm->History().Writes()->Signals();
        undoCase.meanwhile();
        ASSERT_TRUE(FollowedSince(signals));
    }
    for (int undo = 0; undo < undoCase.undos; ++undo)
        Undo();
    ExpectTheRun(undoCase.after);
    EXPECT_EQ(Marks(), std::vector<bool>(undoCase.after.size(), false)) << "brought back unticked";
    if (undoCase.selected >= 0) {
        EXPECT_EQ(List().ItemIndex(), undoCase.selected);
    }
}

INSTANTIATE_TEST_SUITE_P(Deletes, UndoCasesTest, testing::ValuesIn(undoCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Greyed while there is nothing to undo; each Delete that took lines is one
// more undo; the entry undoes as the shortcut does.
TEST_F(UndoTest, TheEntryIsGreyedWhileThereIsNothingToUndo)
{
    StartWithTimes({"a", "b", "c"});
    EXPECT_TRUE(UndoGreyed());
    Undo();
    ExpectTheRun({"a", "b", "c"});
    PressKeys({VK_DELETE});  // nothing ticked: nothing taken
    EXPECT_TRUE(UndoGreyed());
    Delete({1});
    EXPECT_FALSE(UndoGreyed());
    ChooseFromMenu({VK_MENU, 'E'}, 'U');
    ExpectTheRun({"a", "b", "c"});
    EXPECT_TRUE(UndoGreyed());
}

LSTATUS APIENTRY RefuseDeletingUrl3(HKEY key, LPCWSTR name)
{
    return std::wstring(name) == L"url3" ? ERROR_ACCESS_DENIED : RegDeleteValueW(key, name);
}

// A Delete that failed halfway is undone as far as it went: what it took
// comes back, and the copy its failed delete left goes.
TEST_F(UndoTest, ADeleteThatFailedHalfwayIsUndoneAsFarAsItWent)
{
    StartWithTimes({"a", "b", "c"});
    {
        ScopedSeam refused(TRegistry::deleteValue, RefuseDeletingUrl3);
        WindowWatcher box(L"#32770", [&](HWND dialog) { ReadAndClose(dialog, Main()); });
        Delete({1});
        ASSERT_TRUE(PumpUntil([&] { return box.Finished(); })) << "the failed delete was never told";
    }
    ASSERT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"a", "c", "c"}));
    Undo();
    ExpectTheRun({"a", "b", "c"});
}


// An undo whose write is refused is told as a Delete's is, loses nothing,
// and can be done again.
TEST_F(UndoTest, AnUndoWhoseWriteIsRefusedIsToldAndCanBeDoneAgain)
{
    StartWithTimes({"a", "b", "c"});
    Delete({0});
    {
        ScopedSeam refused(TRegistry::setValue, RefuseWrite);
        WindowWatcher box(L"#32770", [&](HWND dialog) { ReadAndClose(dialog, Main()); });
        Undo();
        EXPECT_TRUE(PumpUntil([&] { return box.Finished(); })) << "the refused write was never told";
    }
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"b", "c"}));
    EXPECT_FALSE(UndoGreyed());
    Undo();
    ExpectTheRun({"a", "b", "c"});
}

}  // namespace
