// The main window, driven by real keys and clicks under the program's own
// message handling, over a scratch registry.

#include "support/MainWindowFixture.h"

#include "sys/Exceptions.h"
#include "support/RefusedWrites.h"
#include "support/ScopedSeam.h"
#include "sys/Registry.h"
#include "sys/TextConversion.h"

#include <commctrl.h>

namespace {

using Texts = std::vector<std::string>;

// --- what a person finds at start-up ---------------------------------------

TEST_F(MainWindowTest, OpensCentredWithItsCaptionFrameAndFont)
{
    Start({"http://a.example/", "http://b.example/"});
    RECT window;
    GetWindowRect(Main(), &window);
    EXPECT_EQ(window.right - window.left, 315);
    EXPECT_EQ(window.bottom - window.top, 266);
    // On a screen 1920 pixels wide the left edge is (1920 - 315) / 2 = 802. The max keeps the
    // window at 0 on a screen smaller than itself, where the difference would be negative.
    EXPECT_EQ(window.left, std::max(0, (GetSystemMetrics(SM_CXSCREEN) - 315) / 2));
    EXPECT_EQ(window.top, std::max(0, (GetSystemMetrics(SM_CYSCREEN) - 266) / 2));
    EXPECT_EQ(WindowText(Main()), L"VelmorTavrel v1.6");

    // Each part is compared with itself, not just with zero: WS_CAPTION is made of two bits, and a
    // window with a border but no title bar would pass a test for non-zero.
    const LONG style = GetWindowLongW(Main(), GWL_STYLE);
    for (LONG part : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX})
        EXPECT_EQ(style & part, part);
    EXPECT_NE(SendMessageW(Main(), WM_GETICON, ICON_BIG, 0), 0);
    // Windows lets a class name a system colour in place of a brush handle, as the colour's index
    // plus one, so that index 0 is not taken for a null brush.
    EXPECT_EQ(GetClassLongPtrW(Main(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);

    // The application window owns the main window and names the taskbar button.
    EXPECT_EQ(WindowText(GetWindow(Main(), GW_OWNER)), L"Tavrel");

    // A negative lfHeight gives the height of the characters themselves, here 12 pixels, and not
    // that of the whole cell with its internal leading.
    LOGFONTW font{};
    GetObjectW(MainForm->FontHandle(), sizeof font, &font);
    EXPECT_EQ(std::wstring(font.lfFaceName), L"宋体");
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfCharSet, GB2312_CHARSET);
}

TEST_F(MainWindowTest, ListFillsTheClientAreaAndFollowsTheWindow)
{
    Start({"http://a.example/"});
    // GetWindowRect answers in screen coordinates, so both corners are mapped into the main
    // window's client area, whose own left and top are 0. Called before and after the resize, to
    // prove that the list follows the window and was not merely created at the right size.
    const auto expectFilled = [&] {
        RECT client, list;
        GetClientRect(Main(), &client);
        GetWindowRect(ListWindow(), &list);
        MapWindowPoints(nullptr, Main(), reinterpret_cast<POINT*>(&list), 2);
        EXPECT_EQ(list.left, 0);
        EXPECT_EQ(list.top, 0);
        EXPECT_EQ(list.right, client.right);
        EXPECT_EQ(list.bottom, client.bottom);
    };
    expectFilled();
    // 500 by 400 is the outer size; SWP_NOMOVE makes the two zeros for the position ignored. The
    // list is measured against the client area, so the frame's thickness doesn't matter.
    SetWindowPos(Main(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    expectFilled();

    EXPECT_EQ(SendMessageW(ListWindow(), LB_GETITEMHEIGHT, 0, 0), 12);
    const LONG style = GetWindowLongW(ListWindow(), GWL_STYLE);
    // A line's index stands for its place in the run throughout these tests. Sorting would break
    // that, and multiple selection would compete with the ticks, which are kept apart from the one
    // selected line.
    EXPECT_EQ(style & (LBS_SORT | LBS_MULTIPLESEL | LBS_EXTENDEDSEL | WS_HSCROLL), 0);
    EXPECT_EQ(GetFocus(), ListWindow());
}

TEST_F(MainWindowTest, ListsTheRunInRegistryOrderUnticked)
{
    Texts thirty;
    for (int index = 1; index <= 30; ++index)
        thirty.push_back("http://site" + std::to_string(index) + ".example/");
    thirty[7] = thirty[3];  // the same address twice
    Start(thirty);
    EXPECT_EQ(Lines(), thirty);
    EXPECT_EQ(Marks(), std::vector<bool>(30, false));
    // Asks the native list box itself, so that its count and the program's own record of the lines
    // are shown to agree.
    EXPECT_EQ(SendMessageW(ListWindow(), LB_GETCOUNT, 0, 0), 30);
}

TEST_F(MainWindowTest, MissingKeyOpensAnEmptyListWithoutMessage)
{
    // The load's message would come before the window opens, as in the next test.
    WindowWatcher box(L"#32770", [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDOK, 0); });
    // If a message did appear, the watcher would dismiss it and the test would fail at Seen()
    // below, not hang in a modal box.
    StartWithoutKey();
    ProcessMessages();
    EXPECT_FALSE(box.Seen());
    EXPECT_EQ(List().Count(), 0u);
}

TEST_F(MainWindowTest, LoadErrorIsShownBeforeTheWindowOpensWithTheLinesBeforeIt)
{
    // Declared before the watcher, whose callback writes to both variables by reference: they must
    // outlive it.
    MessageBoxSeen seen;
    HWND main = nullptr;
    WindowWatcher box(L"#32770", [&](HWND dialog) {
        // The box comes up while the program is still starting, when MainForm may not be set yet.
        main = MainForm ? MainForm->Handle() : nullptr;
        seen = ReadAndClose(dialog, main);
    });
    // The load stops at url2, a number where a string belongs. The line before it is kept; url3 is
    // a proper string but comes after the stop, so it is not listed.
    StartOver({{"url1", Sz("http://a.example/")}, {"url2", Raw(REG_DWORD, "\x01\0\0\0")}, {"url3", Sz("c")}});
    ASSERT_TRUE(box.Seen());
    // The fields of seen are filled in by the watcher's callback, so they are read only once that
    // has finished.
    ASSERT_TRUE(box.WaitFinished());
    EXPECT_EQ(seen.text, L"Invalid data type for 'url2'");
    EXPECT_EQ(seen.title, L"Tavrel");
    EXPECT_FALSE(seen.mainWindowVisible);
    EXPECT_TRUE(IsWindowVisible(Main()));
    EXPECT_EQ(Lines(), Texts{"http://a.example/"});
}

HWND OwnTooltip()
{
    // Other programs have top-level tooltips of the same class, so the search goes on from each
    // one found until it meets one that belongs to this thread. Returns null when there is none.
    HWND tooltip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr);
    while (tooltip && GetWindowThreadProcessId(tooltip, nullptr) != GetCurrentThreadId())
        tooltip = FindWindowExW(nullptr, tooltip, TOOLTIPS_CLASSW, nullptr);
    return tooltip;
}

// The tooltip's window is made when the mouse first comes over the list.
TEST_F(MainWindowTest, TooltipWaitsHalfASecondAndStaysTwoAndAHalf)
{
    // Parks the pointer in the screen's corner, away from the centred window, so that the tooltip
    // isn't made before the test moves the mouse over the list.
    SetCursorPos(0, 0);
    Start({"a"});
    EXPECT_EQ(OwnTooltip(), nullptr) << "made before the mouse came";
    MoveMouseTo(ListWindow(), {60, 40});
    // 900 ms lies between the two limits: past the 500 ms before the tooltip shows, and well short
    // of 500 + 2500 = 3000 ms, when it would hide again.
    Pump(900);
    HWND tooltip = OwnTooltip();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_TRUE(IsWindowVisible(tooltip)) << "not shown after the mouse rested on the list";
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2500);
    wchar_t text[100] = L"";
    TTTOOLINFOW tool{};
    // The older, shorter structure size is accepted by every version of the common controls;
    // versions before 6 refuse the full one, and the message would then fail. The text is copied
    // into the buffer that lpszText points to, so that must be set beforehand.
    tool.cbSize = TTTOOLINFOW_V1_SIZE;
    tool.lpszText = text;
    ASSERT_TRUE(SendMessageW(tooltip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_EQ(std::wstring(text), L"双击用浏览器打开该网址");
    // The tool is registered by window handle, not by a rectangle with a number, so its uId is the
    // list's own handle.
    EXPECT_EQ(reinterpret_cast<HWND>(tool.uId), ListWindow());
}

// --- menus as shown ---------------------------------------------------------

std::vector<std::wstring> MenuStrings(HMENU menu)
{
    std::vector<std::wstring> strings;
    // Goes by position because separators have no useful command ID. GetMenuItemCount gives -1 for
    // a handle that is no menu, and the result is then empty.
    for (int index = 0; index < GetMenuItemCount(menu); ++index) {
        wchar_t text[128] = L"";
        // A separator has no text, so the call returns 0 and the entry is recorded as "-". That
        // keeps its place in the sequence, and the expected lists can check where the separators
        // stand.
        if (GetMenuStringW(menu, static_cast<UINT>(index), text, 128, MF_BYPOSITION) == 0)
            wcscpy(text, L"-");
        strings.push_back(text);
    }
    return strings;
}

// Opens a drop-down of the menu bar by its access key, reads it while it is
// open, and closes it again.
std::vector<std::wstring> OpenDropDown(HWND main, int position, WORD accessKey)
{
    std::vector<std::wstring> shown;
    // #32768 is the system's window class for an open menu. The first Escape closes the drop-down
    // but leaves the menu bar active; the second leaves the bar, so that later keys reach the list
    // again.
    WindowWatcher menu(L"#32768", [&](HWND) {
        shown = MenuStrings(GetSubMenu(GetMenu(main), position));
        PressKeys({VK_ESCAPE});
        PressKeys({VK_ESCAPE});
    });
    PressKeys({VK_MENU, accessKey});
    // The result is filled in by the callback, so it must have finished before shown is returned.
    // The pause after it lets the menu close fully before the next one is opened.
    PumpUntil([&] { return menu.Finished(); });
    Pump(200);
    return shown;
}

TEST_F(MainWindowTest, MenusShowTheirEntriesShortcutsAndAccessKeys)
{
    Start({"a"});
    EXPECT_EQ(MenuStrings(GetMenu(Main())), (std::vector<std::wstring>{L"文件(&F)", L"编辑(&E)", L"帮助(&H)"}));
    EXPECT_EQ(OpenDropDown(Main(), 0, 'F'),
              (std::vector<std::wstring>{L"保存(&S)...\tCtrl+S", L"-", L"退出(&X)\tAlt+F4"}));
    EXPECT_EQ(OpenDropDown(Main(), 1, 'E'),
              (std::vector<std::wstring>{L"撤销删除(&U)\tCtrl+Z", L"-", L"删除(&D)\tDel", L"添加(&A)...", L"-",
                                         L"全选(&Y)\tCtrl+A", L"全部不选(&N)", L"反选(&Z)"}));
    EXPECT_EQ(OpenDropDown(Main(), 2, 'H'), (std::vector<std::wstring>{L"关于(&A)...\tF1"}));
    EXPECT_EQ(MenuStrings(MainForm->PopupMenu1.Handle()),
              (std::vector<std::wstring>{L"删除选中的网址", L"-", L"全选", L"全部不选", L"反选"}));
}

// --- the error display ------------------------------------------------------

TEST_F(MainWindowTest, ErrorDisplayIsAnErrorBoxTitledTavrelWithEverythingElseDisabled)
{
    Start({"a"});
    MessageBoxSeen seen;
    WindowWatcher box(L"#32770", [&](HWND dialog) { seen = ReadAndClose(dialog, Main()); });
    // The text is passed without a full stop and shown with one. Messages that end in a quotation
    // mark, such as the one for 'url2' above, are expected without.
    application_->ShowException(L"Something went wrong");
    ASSERT_TRUE(box.Seen());
    ASSERT_TRUE(box.WaitFinished());
    EXPECT_EQ(seen.text, L"Something went wrong.");
    EXPECT_EQ(seen.title, L"Tavrel");
    EXPECT_TRUE(seen.hasErrorIcon);
    EXPECT_EQ(seen.buttons, 1);
    // Read while the box was up; the next line checks that the main window is enabled again once
    // the box has closed, without which it would take no more input.
    EXPECT_FALSE(seen.mainWindowEnabled);
    EXPECT_TRUE(IsWindowEnabled(Main()));
}

TEST_F(MainWindowTest, SilentAbortShowsNothing)
{
    Start({"a"});
    // The error display is modal: had it been shown, the watcher would have
    // closed it before the handler returned.
    WindowWatcher box(L"#32770", [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDOK, 0); });
    // HandleException takes no argument, so it has to be called inside the catch block, the only
    // place where the exception in flight can still be got at.
    try {
        throw EAbort();
    } catch (...) {
        application_->HandleException();
    }
    ProcessMessages();
    EXPECT_FALSE(box.Seen());
}

// --- the list's own controls ------------------------------------------------

TEST_F(MainWindowTest, CheckStripTogglesAndSelectsTextOnlySelects)
{
    Start({"http://a.example/", "http://b.example/", "http://c.example/"});
    ClickAt(ListWindow(), CheckBoxOf(1));
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(List().ItemIndex(), 1);
    ClickAt(ListWindow(), TextOf(2));
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(List().ItemIndex(), 2);
    PressKeys({VK_SPACE});
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, true}));
    PressKeys({VK_SPACE});
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
    // Only a double click opens an address; single clicks and Space must not.
    EXPECT_TRUE(ShellOpened().empty());
}

// The list box's own hit test holds only 16 bits of a line's index: a click
// in the strip of a line past 65,535 ticks that line and no other.
TEST_F(MainWindowTest, CheckStripTicksTheLineUnderItBeyondLine65535)
{
    Start({});
    {
        // The update object lives just for the loop: the block ends it before the list is scrolled
        // and clicked.
        TCheckListBox::Update update(List());
        for (int index = 0; index < 70000; ++index)
            List().Add(AnsiTextView("line" + std::to_string(index)));
    }
    SendMessageW(ListWindow(), LB_SETTOPINDEX, 69990, 0);
    Pump();
    // The list box won't scroll past its last full page, so the top line may come out lower than
    // the 69990 asked for, and the real one is read back.
    const auto top = static_cast<int>(SendMessageW(ListWindow(), LB_GETTOPINDEX, 0, 0));
    // Makes sure that cutting the index to 16 bits would name another, existing line. With the top
    // at 69980 the click is on 69981, which would be cut to 69981 - 65536 = 4445; that line must
    // stay unticked.
    ASSERT_GT(top, 65536);
    ClickAt(ListWindow(), CheckBoxOf(top + 1));
    EXPECT_TRUE(List().Checked(static_cast<size_t>(top + 1)));
    EXPECT_FALSE(List().Checked(static_cast<size_t>(top + 1 - 65536)));
    EXPECT_EQ(List().ItemIndex(), top + 1);
}

TEST_F(MainWindowTest, SpaceWithoutSelectionDoesNothing)
{
    Start({"a", "b"});
    PressKeys({VK_SPACE});
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false}));
}

TEST_F(MainWindowTest, DoubleClickOpensTheSelectedLineUnchanged)
{
    const std::string chinese = "http://\xD6\xD0\xCE\xC4.cn/";
    Start({"http://a.example/", "www.example.com", chinese});
    DoubleClickAt(ListWindow(), TextOf(1));
    EXPECT_EQ(ShellOpened(), WideTexts{L"www.example.com"});
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false}));
    // In the strip the mark toggles twice, and the line still opens.
    DoubleClickAt(ListWindow(), CheckBoxOf(2));
    // ShellOpened keeps what earlier double clicks opened, so the first address is expected here
    // again.
    EXPECT_EQ(ShellOpened(), (WideTexts{L"www.example.com", AnsiToWide(chinese)}));
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false}));
}

TEST_F(MainWindowTest, DoubleClickWithNoSelectionOpensNothing)
{
    StartWithoutKey();
    DoubleClickAt(ListWindow(), {60, 30});
    EXPECT_TRUE(ShellOpened().empty());
}

TEST_F(MainWindowTest, TypingSelectsTheFirstLineBeginningWithIt)
{
    Start({"http://x.example/", "Beta.example", "example.org", "EXAMPLE.net", "bravo"});
    TypeText(L"EXA");
    EXPECT_EQ(List().ItemIndex(), 2);
    TypeText(L"Mq");  // "EXAMq" matches nothing: the selection stays
    EXPECT_EQ(List().ItemIndex(), 2);
    Pump(600);  // a pause starts a new search
    TypeText(L"br");
    EXPECT_EQ(List().ItemIndex(), 4);
    Pump(600);
    TypeText(L"b");
    EXPECT_EQ(List().ItemIndex(), 1);
}

// A character that the code page lacks finds the line that begins with it.
TEST_F(MainWindowTest, TypingACharacterOutsideTheCodePageSelectsItsLine)
{
    SeedKeyRaw(typedUrlsPath, {{"url1", WideSz(L"a.example")}, {"url2", WideSz(L"\xD55C\xAD6D.example")}});
    // Given no lines of its own, so the list comes from the wide strings seeded just before.
    Start({});
    TypeText(L"\xD55C");
    EXPECT_EQ(List().ItemIndex(), 1);
}

TEST_F(MainWindowTest, RightClickOpensThePopupWithoutChangingTheSelection)
{
    Start({"a", "b", "c"});
    ClickAt(ListWindow(), TextOf(0));
    std::vector<std::wstring> shown;
    WindowWatcher menu(L"#32768", [&](HWND) {
        shown = MenuStrings(MainForm->PopupMenu1.Handle());
        PressKeys({VK_ESCAPE});
    });
    ClickAt(ListWindow(), TextOf(2), true);
    // The watcher's callback fills shown while the menu is open, and the selection is checked only
    // after the menu has been read and closed.
    PumpUntil([&] { return !shown.empty(); });
    Pump(200);
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_EQ(List().ItemIndex(), 0);
}

// The menu key and Shift+F10 send both coordinates as -1; a 64-bit LPARAM
// may carry them as 0xFFFFFFFF. Either way the popup opens at the selected
// line, just past its check box (12 pixels at 96 DPI).
TEST_F(MainWindowTest, ThePopupFromTheKeyboardOpensAtTheSelectedLine)
{
    Start({"a", "b", "c"});
    ClickAt(ListWindow(), TextOf(2));
    RECT line;
    SendMessageW(ListWindow(), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&line));
    POINT expected{line.left + 12, line.bottom};
    ClientToScreen(ListWindow(), &expected);
    for (const LPARAM fromKeyboard : {static_cast<LPARAM>(-1), static_cast<LPARAM>(MAKELPARAM(-1, -1))}) {
        RECT menu{};
        WindowWatcher watcher(L"#32768", [&](HWND shown) {
            GetWindowRect(shown, &menu);
            PressKeys({VK_ESCAPE});
        });
        // Posted, not sent: a popup menu runs its own message loop until it closes, and a sent
        // message would not return before then.
        PostMessageW(ListWindow(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(ListWindow()), fromKeyboard);
        PumpUntil([&] { return watcher.Finished(); });
        Pump(200);
        // The system may set the menu off by its frame.
        EXPECT_NEAR(menu.left, expected.x, 4) << std::hex << fromKeyboard;
        EXPECT_NEAR(menu.top, expected.y, 4) << std::hex << fromKeyboard;
    }
    EXPECT_EQ(List().ItemIndex(), 2);
}

// --- the commands -------------------------------------------------------------

struct DeleteCase {
    // Serves both DeleteTest and VisitTimeTest. The ticked lines are indices into start, and
    // remaining is what both the list and the registry must hold afterwards, in that order. The
    // name becomes part of the test's name, so it may hold only letters and digits.
    const char* name;
    Texts start;
    std::vector<int> ticked;
    Texts remaining;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure;
// without it the message would show the raw bytes of the structure.
void PrintTo(const DeleteCase& deleteCase, std::ostream* out) { *out << deleteCase.name; }

class DeleteTest : public MainWindowTest, public testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, DelRemovesTheTickedLinesAndRewritesTheRun)
{
    const DeleteCase& deleteCase = GetParam();
    Start(deleteCase.start);
    // Nothing is deleted while ticking, so every index still refers to the list as it was at the
    // start.
    for (int line : deleteCase.ticked)
        Tick({line});
    PressKeys({VK_DELETE});  // the list has the focus
    EXPECT_EQ(Lines(), deleteCase.remaining);
    EXPECT_EQ(Marks(), std::vector<bool>(deleteCase.remaining.size(), false));
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun(deleteCase.remaining));
}

// The empty and the full selection are the two ends: the first must leave the run as it was, the
// second must leave no value at all. FirstOfTwo makes the remaining line move down to url1.
const DeleteCase deleteCases[] = {
    {"NothingTicked", {"a", "b", "c"}, {}, {"a", "b", "c"}},
    {"EveryLineTicked", {"a", "b", "c"}, {0, 1, 2}, {}},
    {"Lines1And3OfFour", {"a", "b", "c", "d"}, {1, 3}, {"a", "c"}},
    {"FirstOfTwo", {"a", "b"}, {0}, {"b"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DeleteTest, testing::ValuesIn(deleteCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(MainWindowTest, DeleteOnAnEmptyListDeletesTheWholeRunItShowed)
{
    StartOver({});
    PressKeys({VK_DELETE});
    // ReadKey returns an optional, so being equal to an empty KeyContents also means that the key
    // still exists: it is left empty, not removed.
    EXPECT_EQ(ReadKey(typedUrlsPath), KeyContents{});
    EXPECT_EQ(Lines(), Texts{});
}

TEST_F(MainWindowTest, SelectionStaysWithItsLineAfterADelete)
{
    Start({"a", "b", "c", "d"});
    Tick({0});
    ClickAt(ListWindow(), TextOf(2));
    PressKeys({VK_DELETE});
    EXPECT_EQ(List().ItemIndex(), 1);
    EXPECT_EQ(List().LineText(1).ansiBytes, "c");
    Tick({1});  // ticks and selects "c"
    PressKeys({VK_DELETE});
    // This time the selected line is itself deleted, and the selection is dropped, not passed on
    // to the neighbour.
    EXPECT_EQ(List().ItemIndex(), -1);
    EXPECT_EQ(Lines(), (Texts{"b", "d"}));
}


TEST_F(MainWindowTest, FailedRewriteKeepsTheLinesDeletedAndShowsTheError)
{
    Start({"a", "b"});
    Tick({0});
    MessageBoxSeen seen;
    {
        // Holds just for this block, so that the second Del further down writes to the registry
        // for real.
        ScopedSeam refused(TRegistry::setValue, RefuseWrite);
        WindowWatcher box(L"#32770", [&](HWND dialog) { seen = ReadAndClose(dialog, Main()); });
        PressKeys({VK_DELETE});
        PumpUntil([&] { return box.Finished(); });
    }
    // Deleting "a" moves "b" from url2 to url1, so url1 is the first value written and the one
    // named in the message. Nothing has changed in the key by then, as the check of both addresses
    // below shows.
    EXPECT_EQ(seen.text, L"Failed to set data for 'url1'");
    EXPECT_EQ(seen.title, L"Tavrel");
    EXPECT_EQ(Lines(), Texts{"b"});
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"a", "b"}));

    // The list holds what the user asked for: the next Del finishes the job.
    PressKeys({VK_DELETE});
    EXPECT_EQ(Lines(), Texts{"b"});
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"b"}));
}


TEST_F(MainWindowTest, FailedDeleteOfATrimmedValueIsShown)
{
    Start({"a", "b", "c"});
    Tick({2});
    MessageBoxSeen seen;
    {
        // Only deletions are refused here. "a" and "b" stay where they are, so removing url3 is
        // the step that fails, and the key keeps all three values while the list already shows
        // two.
        ScopedSeam refused(TRegistry::deleteValue, RefuseDelete);
        WindowWatcher box(L"#32770", [&](HWND dialog) { seen = ReadAndClose(dialog, Main()); });
        PressKeys({VK_DELETE});
        PumpUntil([&] { return box.Finished(); });
    }
    EXPECT_EQ(seen.text, L"Failed to delete 'url3'");
    EXPECT_EQ(seen.title, L"Tavrel");
    EXPECT_EQ(Lines(), (Texts{"a", "b"}));
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"a", "b", "c"}));
}


// The browser's time for an address: one line's letter in the last byte.
StoredValue TimeOf(const std::string& line) { return Raw(REG_BINARY, std::string(7, '\0') + line); }

// Numbers from url1, as the run does: the lines a, c give url1 the time tagged a and url2 the one
// tagged c. Equal addresses get equal times, so these tests can't tell which of two equal lines a
// time came from.
KeyContents TimesOf(const Texts& lines)
{
    KeyContents times;
    for (size_t index = 0; index < lines.size(); ++index)
        times["url" + std::to_string(index + 1)] = TimeOf(lines[index]);
    return times;
}

class VisitTimeTest : public MainWindowTest, public testing::WithParamInterface<DeleteCase> {};

// Every remaining line keeps its own time at its new place; line 0 too.
TEST_P(VisitTimeTest, DelKeepsEachLinesTimeWithIt)
{
    const DeleteCase& deleteCase = GetParam();
    // Seeded before Start, so that the program finds both keys in place when it opens.
    SeedKey(typedUrlsTimePath, TimesOf(deleteCase.start));
    Start(deleteCase.start);
    for (int line : deleteCase.ticked)
        Tick({line});
    PressKeys({VK_DELETE});
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun(deleteCase.remaining));
    EXPECT_EQ(ReadKey(typedUrlsTimePath), TimesOf(deleteCase.remaining));
}

const DeleteCase visitTimeCases[] = {
    {"Line1OfThree", {"a", "b", "c"}, {1}, {"a", "c"}},
    {"NothingTicked", {"a", "b", "c"}, {}, {"a", "b", "c"}},
    {"LastOfFive", {"a", "b", "c", "d", "e"}, {4}, {"a", "b", "c", "d"}},
    {"Lines0And2OfFour", {"a", "b", "c", "d"}, {0, 2}, {"b", "d"}},
    {"OnlyLine", {"a"}, {}, {"a"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, VisitTimeTest, testing::ValuesIn(visitTimeCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- the browser writing while the program is open ---------------------------

// The browser writes both keys as the user types: each address with its
// time, so that a time shows which address it went with.
void BrowserLeaves(const Texts& run)
{
    // Clears both keys first, so that a run shorter than the last one leaves no higher-numbered
    // value behind.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer");
    SeedKey(typedUrlsPath, TypedUrlRun(run));
    SeedKey(typedUrlsTimePath, TimesOf(run));
}

// The list is filled from start; browserLeaves then replaces the registry's run behind the
// program's back, before Del is pressed.
struct BrowserCase {
    const char* name;
    Texts start;
    Texts browserLeaves;
    std::vector<int> ticked;  // lines of the list the program showed
    Texts after;              // the run and the list
};

void PrintTo(const BrowserCase& browserCase, std::ostream* out) { *out << browserCase.name; }

class BrowserWroteTest : public MainWindowTest, public testing::WithParamInterface<BrowserCase> {};

// Only what the user ticked goes from the run as it stands; what the browser
// added stays, what it cleared stays cleared, each time stays with its
// address, and the list then shows the run.
TEST_P(BrowserWroteTest, DelRemovesOnlyTheTickedAddressesFromTheRunAsItStands)
{
    const BrowserCase& browserCase = GetParam();
    SeedKey(typedUrlsTimePath, TimesOf(browserCase.start));
    Start(browserCase.start);
    for (int line : browserCase.ticked)
        Tick({line});
    BrowserLeaves(browserCase.browserLeaves);
    PressKeys({VK_DELETE});
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun(browserCase.after));
    EXPECT_EQ(ReadKey(typedUrlsTimePath), TimesOf(browserCase.after));
    EXPECT_EQ(Lines(), browserCase.after);
    EXPECT_EQ(Marks(), std::vector<bool>(browserCase.after.size(), false));
}

// One tick takes one occurrence: with "a" ticked once, a, b, a becomes b, a, and it takes two
// ticks to remove both in TwoTickedOfOneText. A ticked address that the browser has already
// dropped takes nothing else with it, so w, x, z stays whole.
const BrowserCase browserCases[] = {
    {"TypedANewAddress", {"x", "y"}, {"z", "x", "y"}, {1}, {"z", "x"}},
    {"ClearedTheHistory", {"x", "y"}, {}, {0}, {}},
    {"AppendedAtTheEndNothingTicked", {"x", "y"}, {"x", "y", "w"}, {}, {"x", "y", "w"}},
    {"OneTextTwiceTheFirstGoes", {"a", "b"}, {"a", "b", "a"}, {0}, {"b", "a"}},
    {"TwoTickedOfOneText", {"a", "a", "b"}, {"c", "a", "a", "b"}, {0, 1}, {"c", "b"}},
    {"TypedAgainMovesToTheTop", {"x", "y", "z"}, {"z", "x", "y"}, {0}, {"z", "y"}},
    {"TickedAddressAlreadyGone", {"x", "y", "z"}, {"w", "x", "z"}, {1}, {"w", "x", "z"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, BrowserWroteTest, testing::ValuesIn(browserCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The browser writes any character; the list shows, names and opens the
// text itself, and a Del that moves the line writes that very text back.
TEST_F(MainWindowTest, LineOutsideTheCodePageKeepsItsTextWhenItMoves)
{
    // Includes a surrogate pair, one character in two UTF-16 units, which is lost if the units are
    // converted or cut one at a time.
    const std::wstring foreign = L"http://\x4F8B\x0416\xD55C\xD83D\xDE00.example/\x00E9";
    SeedKeyRaw(typedUrlsPath, {{"url1", WideSz(L"a")}, {"url2", WideSz(foreign)}});
    Start({});
    ASSERT_EQ(List().Count(), 2u);
    EXPECT_EQ(List().LineText(1).Utf16(), foreign);
    Tick({0});
    PressKeys({VK_DELETE});
    // Removing "a" moves the text from url2 to url1, so it has been through a read and a write.
    // The raw form is compared because a reading in the code page would lose the very characters
    // at stake.
    EXPECT_EQ(ReadKeyRaw(typedUrlsPath), (KeyContents{{"url1", WideSz(foreign)}}));
    ASSERT_EQ(List().Count(), 1u);
    EXPECT_EQ(List().LineText(0).Utf16(), foreign);
    DoubleClickAt(ListWindow(), TextOf(0));
    EXPECT_EQ(ShellOpened(), WideTexts{foreign});
}

// A line whose text the code page lacks is drawn as that text, not as the
// bytes that stand in for it ("?" marks).
TEST_F(MainWindowTest, LineOutsideTheCodePageIsDrawnAsItsText)
{
    const std::wstring foreign = L"\xD55C\xAD6D\xC5B4.example";
    SeedKeyRaw(typedUrlsPath, {{"url1", WideSz(L"a")}, {"url2", WideSz(foreign)}, {"url3", WideSz(L"b")}});
    SetCursorPos(0, 0);  // no tooltip over the line
    Start({});
    ASSERT_EQ(List().Count(), 3u);
    RECT item{};
    SendMessageW(ListWindow(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    // Paints at once whatever is still due, so that the pixels read below are those of the
    // finished list.
    UpdateWindow(ListWindow());
    const int textLeft = TCheckListBox::checkStripWidth + 2;
    const SIZE line{item.right - item.left, item.bottom - item.top};
    const RECT textArea{item.left + textLeft, item.top, item.right, item.bottom};
    const std::vector<std::uint32_t> shown = PixelsOf(WindowDC(ListWindow()).get(), textArea);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both pixel arrays on a failure.
    EXPECT_TRUE(shown == SystemDrawing(foreign, MainForm->FontHandle(), line, textLeft))
        << "line 1 is not drawn as the system draws its text";
    // Guards the check above: if both drawings came out alike, for instance blank, equality would
    // prove nothing. The three question marks stand for the three characters that the code page
    // lacks.
    EXPECT_TRUE(shown != SystemDrawing(L"???.example", MainForm->FontHandle(), line, textLeft))
        << "the reference cannot tell the text from its stand-in";
}

// The run is read before anything is written: a value that is no string stops
// the rewrite with the key as it was.
TEST_F(MainWindowTest, DeleteOverAValueThatIsNoStringShowsTheErrorAndChangesNothing)
{
    const KeyContents start = {{"url1", Sz("a")}, {"url2", Sz("b")}, {"url3", Raw(REG_DWORD, "\x01\0\0\0")}};
    MessageBoxSeen atLoad, atDelete;
    {
        // Its block ends before the second watcher is set up, so that two watchers never wait for
        // the same window class at once.
        WindowWatcher box(L"#32770", [&](HWND dialog) { atLoad = ReadAndClose(dialog, nullptr); });
        StartOver(start);
    }
    EXPECT_EQ(atLoad.text, L"Invalid data type for 'url3'");
    EXPECT_EQ(Lines(), (Texts{"a", "b"}));

    Tick({0});
    WindowWatcher box(L"#32770", [&](HWND dialog) { atDelete = ReadAndClose(dialog, Main()); });
    PressKeys({VK_DELETE});
    PumpUntil([&] { return box.Finished(); });
    EXPECT_EQ(atDelete.text, L"Invalid data type for 'url3'");
    // The list drops "a" although the rewrite failed, as it does after a refused write; the key
    // must still equal start in full, the number in url3 included.
    EXPECT_EQ(Lines(), Texts{"b"});
    EXPECT_EQ(ReadKey(typedUrlsPath), start);
}

TEST_F(MainWindowTest, CtrlATicksEveryLineAndEditMenuUnticksAndInverts)
{
    Start({"a", "b", "c"});
    PressKeys({VK_CONTROL, 'A'});
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true, true}));
    ChooseFromMenu({VK_MENU, 'E'}, 'N');  // 全部不选(&N)
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false}));
    Tick({0, 2});
    ChooseFromMenu({VK_MENU, 'E'}, 'Z');  // 反选(&Z)
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
    // Ticking, unticking and inverting change marks in the list alone; the registry is touched by
    // Del.
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"a", "b", "c"}));
}

TEST_F(MainWindowTest, PopupEntriesDoWhatTheMenuEntriesDo)
{
    Start({"a", "b", "c"});
    // The first Down highlights the first entry, so entry n takes n + 1 presses, with separators
    // not counted: choose(3) presses Down four times and reaches 反选.
    const auto choose = [&](int entry) {
        WindowWatcher menu(L"#32768", [&](HWND) {
            for (int n = 0; n <= entry; ++n)
                PressKeys({VK_DOWN});
            PressKeys({VK_RETURN});
        });
        ClickAt(ListWindow(), TextOf(1), true);
        // The menu being seen doesn't mean that the entry has been chosen yet; the pause after it
        // gives the keys and the command time to run.
        PumpUntil([&] { return menu.Seen(); });
        Pump(300);
    };
    choose(1);  // 全选 (the separator is skipped)
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true, true}));
    choose(2);  // 全部不选
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false}));
    Tick({1});
    // With only "b" ticked, inverting ticks "a" and "c", so the delete that follows leaves "b" and
    // rewrites it as url1.
    choose(3);  // 反选
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false, true}));
    choose(0);  // 删除选中的网址
    EXPECT_EQ(Lines(), Texts{"b"});
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"b"}));
}

TEST_F(MainWindowTest, ShortcutsDoNothingWhileAModalWindowIsUp)
{
    Start({"a", "b", "c"});
    Tick({2});
    PressKeys({VK_DELETE});  // so that there is a delete to undo
    ASSERT_EQ(Lines(), (Texts{"a", "b"}));
    Tick({0});
    // Taken outside the callback, so that KeysTaken gets the ID of this thread whichever thread
    // the callback runs on.
    const DWORD uiThread = GetCurrentThreadId();
    bool handled = false;
    WindowWatcher box(L"#32770", [&](HWND dialog) {
        // Set up before the first key is sent, so that none goes by unnoticed.
        const KeysTaken taken(uiThread);
        SendKeys({VK_DELETE});
        SendKeys({VK_CONTROL, 'Z'});
        SendKeys({VK_CONTROL, 'A'});
        // The box stays open until the last key has been taken. Closed earlier, it would let the
        // remaining keys reach the main window, where they are valid shortcuts.
        handled = taken.Handled(VK_CONTROL, dialog);  // the last key released
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    application_->ShowException(L"modal");
    ASSERT_TRUE(box.WaitFinished());
    EXPECT_TRUE(handled) << "the message box never took the keys";
    ProcessMessages();
    // Each shortcut would leave its own trace: Del would remove the ticked "a", Ctrl+Z would bring
    // back "c", and Ctrl+A would tick "b" as well.
    EXPECT_EQ(Lines(), (Texts{"a", "b"}));
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false}));
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"a", "b"}));
}

struct ExitCase {
    // Used only in failure messages, so unlike the names of the parameterised cases it may hold
    // spaces and signs.
    const char* name;
    std::function<void(HWND)> exit;
};

TEST_F(MainWindowTest, ExitAltF4AndTheCloseBoxAllEndTheProgram)
{
    const ExitCase cases[] = {
        {"File, Exit", [](HWND) { ChooseFromMenu({VK_MENU, 'F'}, 'X'); }},
        {"Alt+F4", [](HWND) { PressKeys({VK_MENU, VK_F4}); }},
        {"close box", [](HWND main) { PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const ExitCase& exitCase : cases) {
        Start({"a"});
        // Kept in a variable because the window has to be looked up by its handle after the
        // program has ended and destroyed it.
        HWND main = Main();
        // Waits until the key has been taken; checked sooner, Terminated() would be false merely
        // because F4 had not arrived yet.
        PressKeysUntilTaken({VK_F4});
        EXPECT_FALSE(application_->Terminated()) << "F4 alone is no shortcut";
        exitCase.exit(main);
        EXPECT_TRUE(PumpUntil([&] { return application_->Terminated(); })) << exitCase.name;
        EXPECT_FALSE(IsWindow(main)) << exitCase.name;
        EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"a"})) << exitCase.name;
        application_.reset();
        MSG leftOver;  // the quit message, for the next case's application
        while (PeekMessageW(&leftOver, nullptr, 0, 0, PM_REMOVE)) {
        }
        // The three cases share one test, and the fixture is set up and torn down only once around
        // it, so the key is removed here for the next Start.
        RegDeleteTreeA(HKEY_CURRENT_USER, typedUrlsPath);
    }
}

}  // namespace
