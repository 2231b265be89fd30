// The add-address dialog and the About box, opened from the main window and
// driven inside their own modal loops by real keys and clicks.

#include "support/MainWindowFixture.h"

#include "app/About.h"
#include "app/Add.h"
#include "support/ImportSeam.h"
#include "support/ScopedSeam.h"
#include "sys/Registry.h"
#include "sys/TextConversion.h"
#include "sys/DeviceContext.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <tuple>
#include <utility>

// Rectangles compared and printed by the assertions.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Both operators stand in the global namespace because RECT is declared there: argument-dependent
// lookup from inside GoogleTest's templates would not find them in the unnamed namespace below. A
// rectangle of 0, 0, 385, 86 prints as (0,0)-(385,86).
std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << '(' << r.left << ',' << r.top << ")-(" << r.right << ',' << r.bottom << ')';
}

namespace {

using Texts = std::vector<std::string>;

// Opens either dialog through the main window and runs a script of keys, clicks and checks while
// its modal loop is running. The tests take a true result as "the script closed the dialog" and a
// false one as "it was still up when the script ended".
class DialogTest : public MainWindowTest {
protected:
    // Null until the dialog is first shown.
    static HWND AddWindow() { return AddForm->Handle(); }
    static HWND AboutWindow() { return AboutForm->Handle(); }

    // The add dialog by Edit → 添加(&A), the About box by F1.
    bool InAddDialog(const std::function<void()>& script)
    {
        // AddWindow is passed as a function, not as a handle, because the handle is still null
        // before the first showing and has to be asked for again once the window exists.
        return InModal(AddWindow, [] { ChooseFromMenu({VK_MENU, 'E'}, 'A'); }, script);
    }
    bool InAboutBox(const std::function<void()>& script)
    {
        return InModal(AboutWindow, [] { PressKeys({VK_F1}); }, script);
    }

    std::wstring Address() const { return AddForm->UrlPath.Text(); }
    bool AddEnabled() const { return AddForm->Button1.Enabled(); }
    DWORD AddressSelection() const
    {
        // With both pointers null, EM_GETSEL gives the selection in its result alone: the start in
        // the low word and the end in the high word.
        return static_cast<DWORD>(SendMessageW(AddForm->UrlPath.Handle(), EM_GETSEL, 0, 0));
    }
    static DWORD WholeSelection(const std::wstring& text) { return MAKELONG(0, text.size()); }

    // Needs the add dialog up with the focus in its edit, since the keys go to the focused window.
    // With an empty text it just clears the edit.
    void ClearAndType(const std::wstring& text)
    {
        // From 0 to -1 selects the whole text, so one Backspace removes it. The deletion comes
        // from a real key, so the edit reports the change as it would to a user and the Add button
        // follows.
        SendMessageW(AddForm->UrlPath.Handle(), EM_SETSEL, 0, -1);
        PressKeys({VK_BACK});
        TypeText(text);
    }
};

// The left and top of a client rectangle are 0, so callers read right and bottom as its width and
// height.
RECT ClientRectOf(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    return client;
}

std::vector<UINT> WindowMenuCommands(HWND window)
{
    std::vector<UINT> commands;
    // FALSE asks for the window's own menu as it stands; TRUE would reset it to the default and
    // lose the very changes being checked.
    HMENU menu = GetSystemMenu(window, FALSE);
    for (int index = 0; index < GetMenuItemCount(menu); ++index)
        commands.push_back(GetMenuItemID(menu, index));
    return commands;
}

LOGFONTW FontOf(HWND control)
{
    // Zeroed first: a control that was never given a font answers WM_GETFONT with null, GetObjectW
    // then fills nothing, and the height of 0 fails the comparison with -12.
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

COLORREF PixelOf(HWND window, int x, int y)
{
    // The temporary WindowDC lives until the end of the full expression, so the device context is
    // still held while GetPixel reads from it.
    return GetPixel(WindowDC(window).get(), x, y);
}

// Scans row by row and stops at the first exact match, so a pixel blended with the background does
// not count. Each pixel takes a device context of its own, which is bearable for small controls
// such as labels and icons.
bool HasPixelOf(HWND window, COLORREF colour)
{
    const RECT client = ClientRectOf(window);
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            if (PixelOf(window, x, y) == colour)
                return true;
    return false;
}

// --- both dialogs ------------------------------------------------------------

struct DialogCase {
    const char* name;
    bool about;
    const wchar_t* caption;
    // The size inside the frame, so the expected numbers do not depend on how thick the borders
    // and the title bar are.
    int clientWidth, clientHeight;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the bytes of the struct.
void PrintTo(const DialogCase& dialog, std::ostream* out) { *out << dialog.name; }

// Runs each test once for the add dialog and once for the About box; the about flag of the case
// picks both the window and the way to open it.
class BothDialogsTest : public DialogTest, public testing::WithParamInterface<DialogCase> {
protected:
    HWND Dialog() const { return GetParam().about ? AboutWindow() : AddWindow(); }
    bool InDialog(const std::function<void()>& script)
    {
        return GetParam().about ? InAboutBox(script) : InAddDialog(script);
    }
};

TEST_P(BothDialogsTest, HasADialogFrameWithMoveAndCloseOnly)
{
    Start({"a"});
    EXPECT_EQ(Dialog(), nullptr) << "its window is made when it is first shown, not at start-up";
    InDialog([&] {
        EXPECT_EQ(WindowText(Dialog()), GetParam().caption);
        const RECT client = ClientRectOf(Dialog());
        EXPECT_EQ(client.right, GetParam().clientWidth);
        EXPECT_EQ(client.bottom, GetParam().clientHeight);
        const LONG style = GetWindowLongW(Dialog(), GWL_STYLE);
        // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the masked value is
        // compared with the full mask; a test for non-zero would pass with a border alone.
        EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
        EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
        EXPECT_NE(GetWindowLongW(Dialog(), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
        EXPECT_EQ(SendMessageW(Dialog(), WM_GETICON, ICON_SMALL, 0), 0);
        EXPECT_EQ(WindowMenuCommands(Dialog()), (std::vector<UINT>{SC_MOVE, SC_CLOSE}));
        // A window class may name a system colour in place of a brush, as the colour's index plus
        // one; the class is expected to hold that form, not a brush handle.
        EXPECT_EQ(GetClassLongPtrW(Dialog(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
        EXPECT_EQ(GetWindow(Dialog(), GW_OWNER), Application->Handle());
        EXPECT_FALSE(IsWindowEnabled(Main()));
        // Walks the direct children in Z order, so a control added to either dialog later is held
        // to the same font without a change here.
        for (HWND child = GetWindow(Dialog(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const LOGFONTW font = FontOf(child);
            EXPECT_EQ(std::wstring(font.lfFaceName), L"宋体");
            // A negative height asks for the height of the characters without the internal
            // leading: 12 pixels, which is 9 points at 96 dpi.
            EXPECT_EQ(font.lfHeight, -12);
            EXPECT_EQ(font.lfCharSet, GB2312_CHARSET);
        }
    });
    EXPECT_TRUE(IsWindowEnabled(Main()));
    EXPECT_FALSE(IsWindowVisible(Dialog()));
}

TEST_P(BothDialogsTest, FirstShowingIsCentredOnTheMainWindowLaterWhereItWasLeft)
{
    Start({"a"});
    RECT main, first{}, moved{}, again{};
    GetWindowRect(Main(), &main);
    InDialog([&] {
        GetWindowRect(Dialog(), &first);
        // Moved while it is still up, to a place that centring would not choose, so that the next
        // showing can tell a kept position from a new calculation.
        SetWindowPos(Dialog(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        GetWindowRect(Dialog(), &moved);
    });
    const int width = first.right - first.left, height = first.bottom - first.top;
    EXPECT_EQ(first.left, std::max(0L, main.left + (main.right - main.left - width) / 2));
    EXPECT_EQ(first.top, std::max(0L, main.top + (main.bottom - main.top - height) / 2));

    // The main window moves between the two showings. A dialog centred again would follow it,
    // while one that keeps its place still matches the rectangle called moved.
    SetWindowPos(Main(), nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    InDialog([&] { GetWindowRect(Dialog(), &again); });
    EXPECT_EQ(again, moved);
}

TEST_P(BothDialogsTest, NegativeCoordinateOfTheFirstShowingBecomesZero)
{
    Start({"a"});
    SetWindowPos(Main(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT main, first{};
    GetWindowRect(Main(), &main);
    InDialog([&] { GetWindowRect(Dialog(), &first); });
    const int width = first.right - first.left, height = first.bottom - first.top;
    // 315 and 266 are the main window's outer size. The add dialog is at least its client width of
    // 385 wide, so (315 - 385) / 2 gives -35 or less and the left edge becomes 0. Its height is
    // well below 266, so the top edge stays positive.
    EXPECT_EQ(first.left, std::max(0, (315 - width) / 2));
    EXPECT_EQ(first.top, std::max(0, (266 - height) / 2));
}

TEST_P(BothDialogsTest, MainWindowShortcutsDoNothingWhileItIsUp)
{
    Start({"a", "b"});
    // Gives Delete a line it could remove and leaves "b" unticked, so that a Ctrl+A reaching the
    // main window would show in the marks.
    Tick({0});
    EXPECT_FALSE(InDialog([&] {
        PressKeysUntilTaken({VK_DELETE});
        PressKeysUntilTaken({VK_CONTROL, 'A'});
        PressKeysUntilTaken({VK_F1});
    }));
    EXPECT_EQ(Lines(), (Texts{"a", "b"}));
    EXPECT_EQ(Marks(), (std::vector<bool>{true, false}));
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"a", "b"}));
}

TEST_P(BothDialogsTest, EscDoesNothingAltF4AndTheCloseBoxClose)
{
    Start({"a"});
    // The false result means the dialog outlived Esc. The two closings below expect true, and each
    // opens the dialog afresh.
    EXPECT_FALSE(InDialog([] { PressKeysUntilTaken({VK_ESCAPE}); })) << "Esc";
    EXPECT_TRUE(InDialog([] { PressKeys({VK_MENU, VK_F4}); })) << "Alt+F4";
    EXPECT_TRUE(IsWindowVisible(Main())) << "Alt+F4 in a dialog must not reach File → Exit";
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(InDialog([&] { ClickAt(Dialog(), CloseBoxOf(Dialog())); })) << "close box";
    EXPECT_FALSE(IsWindowVisible(Dialog()));
    EXPECT_EQ(Lines(), Texts{"a"});
    EXPECT_FALSE(Application->Terminated());
}

const DialogCase dialogCases[] = {
    {"AddDialog", false, L"添加网址", 385, 86},
    {"AboutBox", true, L"关于", 294, 171},
};
// The case's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dialogs, BothDialogsTest, testing::ValuesIn(dialogCases),
                         [](const auto& dialog) { return std::string(dialog.param.name); });

// --- on a desktop of two monitors --------------------------------------------

// A desktop as the program is told of it (Wine here makes no monitor left of
// or above the primary one): the primary screen of this display at the
// origin and a second monitor beside it, each with its work area.
struct Monitor {
    RECT bounds, work;
};

struct DesktopCase {
    const char* name;
    Monitor second;
    POINT mainAt;     // where the main window stands
    // Stated by hand rather than worked out, so the expected work area does not rest on the same
    // overlap calculation that the seam uses.
    bool onSecond;    // the monitor holding most of it
};

void PrintTo(const DesktopCase& desktop, std::ostream* out) { *out << desktop.name; }

// Has to be set before either seam is called, since both read the second monitor through it
// without a check for null. It points into the running test's parameter.
const DesktopCase* desktop = nullptr;  // the one the seams describe

// The work area equals the bounds here: the primary monitor is described without a taskbar.
Monitor PrimaryMonitor()
{
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return {screen, screen};
}

// A monitor handle here is just an address used as a mark: that of the case's second monitor
// stands for the second one, and any other value for the primary.
Monitor MonitorOf(HMONITOR handle) { return handle == HMONITOR(&desktop->second) ? desktop->second : PrimaryMonitor(); }

// IntersectRect returns zero when nothing is shared, and that includes rectangles that merely
// touch at an edge, so neighbouring monitors share an area of 0.
LONG SharedArea(const RECT& a, const RECT& b)
{
    RECT shared;
    return IntersectRect(&shared, &a, &b) ? (shared.right - shared.left) * (shared.bottom - shared.top) : 0;
}

// How far apart two rectangles are, squared; 0 where they meet.
LONG GapBetween(const RECT& a, const RECT& b)
{
    const LONG dx = std::max({0L, b.left - a.right, a.left - b.right});
    const LONG dy = std::max({0L, b.top - a.bottom, a.top - b.bottom});
    return dx * dx + dy * dy;
}

// As Windows answers: the monitor that holds most of the window; for a
// window on none, what `flags` asks for (the nearest, the primary, none).
HMONITOR WINAPI MonitorHoldingMost(HWND window, DWORD flags)
{
    RECT rect;
    GetWindowRect(window, &rect);
    const RECT primary = PrimaryMonitor().bounds, second = desktop->second.bounds;
    const LONG onSecond = SharedArea(rect, second), onPrimary = SharedArea(rect, primary);
    bool isSecond = onSecond > onPrimary;
    if (!onSecond && !onPrimary) {
        if (flags == MONITOR_DEFAULTTONULL)
            return nullptr;
        isSecond = flags == MONITOR_DEFAULTTONEAREST && GapBetween(rect, second) < GapBetween(rect, primary);
    }
    return isSecond ? HMONITOR(&desktop->second) : HMONITOR(&desktop);
}

BOOL WINAPI InfoOfMonitor(HMONITOR handle, MONITORINFO* info)
{
    const Monitor monitor = MonitorOf(handle);
    info->rcMonitor = monitor.bounds;
    info->rcWork = monitor.work;
    info->dwFlags = handle == HMONITOR(&desktop) ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

// Each parameter pairs one dialog with one desktop, so the two dialogs and five desktops below
// make ten tests.
class DialogOnTwoMonitorsTest : public DialogTest,
                                public testing::WithParamInterface<std::tuple<DialogCase, DesktopCase>> {
protected:
    const DialogCase& Of() const { return std::get<0>(GetParam()); }
    const DesktopCase& Desktop() const { return std::get<1>(GetParam()); }
    HWND Dialog() const { return Of().about ? AboutWindow() : AddWindow(); }
    bool InDialog(const std::function<void()>& script)
    {
        return Of().about ? InAboutBox(script) : InAddDialog(script);
    }
};

// Along each axis a dialog is either centred on its owner (to the pixel that
// halving leaves) or pushed against the work area's edge on the owner's side
// of it, as near the centre as the area lets it be.
void ExpectAsCentredAsTheAreaLets(LONG from, LONG to, LONG ownerFrom, LONG ownerTo, LONG areaFrom, LONG areaTo,
                                  const char* axis)
{
    const LONG centre = from + to, ownerCentre = ownerFrom + ownerTo;  // doubled
    if (std::abs(centre - ownerCentre) <= 2)
        return;
    if (ownerCentre > centre)
        EXPECT_EQ(to, areaTo) << axis << ": off the owner's centre yet not at the area's far edge";
    else
        EXPECT_EQ(from, areaFrom) << axis << ": off the owner's centre yet not at the area's near edge";
}

// Centred on the main window, and kept whole on the work area of the
// monitor that holds it (or, for a window on none, the nearest), at all
// four edges.
TEST_P(DialogOnTwoMonitorsTest, FirstShowingIsCentredOnTheMainWindowAndStaysOnItsMonitor)
{
    desktop = &Desktop();
    ImportSeam monitorOf("user32.dll", "MonitorFromWindow", reinterpret_cast<const void*>(&MonitorHoldingMost));
    ImportSeam infoOf("user32.dll", "GetMonitorInfoW", reinterpret_cast<const void*>(&InfoOfMonitor));
    Start({"a"});
    SetWindowPos(Main(), nullptr, Desktop().mainAt.x, Desktop().mainAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT main, first{};
    GetWindowRect(Main(), &main);
    ASSERT_EQ(main.left, Desktop().mainAt.x) << "the main window stands where it was put";
    ASSERT_EQ(main.top, Desktop().mainAt.y);
    InDialog([&] { GetWindowRect(Dialog(), &first); });

    const RECT work = Desktop().onSecond ? Desktop().second.work : PrimaryMonitor().work;
    const LONG width = first.right - first.left, height = first.bottom - first.top;
    EXPECT_EQ(SharedArea(first, work), width * height) << first << " lies wholly on the work area " << work;
    ExpectAsCentredAsTheAreaLets(first.left, first.right, main.left, main.right, work.left, work.right, "x");
    ExpectAsCentredAsTheAreaLets(first.top, first.bottom, main.top, main.bottom, work.top, work.bottom, "y");
}

const DesktopCase desktopCases[] = {
    {"SecondMonitorLeftOfThePrimary", {{-1280, 0, 0, 1024}, {-1280, 0, 0, 984}}, {-800, 300}, true},
    {"OwnerAtTheLeftEdgeOfTheLeftMonitor", {{-1280, 0, 0, 1024}, {-1280, 0, 0, 984}}, {-1280, 300}, true},
    {"OwnerAtTheTopOfTheMonitorAbove", {{0, -1024, 1280, 0}, {0, -1024, 1280, 0}}, {100, -1100}, true},
    {"OwnerOnThePrimaryBesideTheLeftMonitor", {{-1280, 0, 0, 1024}, {-1280, 0, 0, 984}}, {0, 0}, false},
    {"TaskbarAtTheTopOfTheSecondMonitor", {{1024, 0, 2304, 1024}, {1024, 40, 2304, 1024}}, {1100, -60}, true},
    {"OwnerAtTheBottomRightOfThePrimary", {{-1280, 0, 0, 1024}, {-1280, 0, 0, 984}}, {900, 700}, false},
    {"OwnerAtTheRightEdgeOfTheRightMonitor", {{1024, 0, 2304, 1024}, {1024, 0, 2304, 984}}, {2200, 300}, true},
    {"TaskbarAtTheBottomOfTheMonitorAbove", {{0, -1024, 1280, 0}, {0, -1024, 1280, -40}}, {100, -150}, true},
    {"OwnerOffEveryMonitorNearestTheLeftOne", {{-1280, 0, 0, 1024}, {-1280, 0, 0, 984}}, {-2000, 300}, true},
    {"OwnerOffEveryMonitorNearestThePrimary", {{-1280, 0, 0, 1024}, {-1280, 0, 0, 984}}, {1500, 1200}, false},
};
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogOnTwoMonitorsTest,
                         testing::Combine(testing::ValuesIn(dialogCases), testing::ValuesIn(desktopCases)),
                         [](const auto& test) {
                             // Joins both names into one such as
                             // AddDialog_SecondMonitorLeftOfThePrimary, which is unique for each
                             // pair.
                             return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
                         });

// --- the add dialog -----------------------------------------------------------

TEST_F(DialogTest, AddDialogHoldsTheEditAndButtonsInTabOrder)
{
    Start({});
    InAddDialog([&] {
        EXPECT_EQ(BoundsInParent(AddForm->UrlPath.Handle()), Bounds(16, 16, 345, 20));
        EXPECT_EQ(BoundsInParent(AddForm->Button1.Handle()), Bounds(192, 48, 73, 25));
        EXPECT_EQ(BoundsInParent(AddForm->Button2.Handle()), Bounds(288, 48, 73, 25));
        EXPECT_EQ(WindowText(AddForm->Button1.Handle()), L"添加(&A)");
        EXPECT_EQ(WindowText(AddForm->Button2.Handle()), L"取消(&C)");
        for (const TButton* button : {&AddForm->Button1, &AddForm->Button2}) {
            // Windows' dialog handling turns Enter and Esc into the commands IDOK and IDCANCEL. A
            // button with either id could be pressed by those keys from the edit, which other
            // tests here rule out.
            EXPECT_NE(button->Id(), IDOK);
            EXPECT_NE(button->Id(), IDCANCEL);
        }
        EXPECT_EQ(GetFocus(), AddForm->UrlPath.Handle());
        PressKeys({VK_TAB});
        EXPECT_EQ(GetFocus(), AddForm->Button1.Handle());
        PressKeys({VK_TAB});
        EXPECT_EQ(GetFocus(), AddForm->Button2.Handle());
        PressKeys({VK_TAB});
        EXPECT_EQ(GetFocus(), AddForm->UrlPath.Handle());
        // The focus has gone once round, from the edit over both buttons and back, and nothing was
        // typed on the way, so the starting text is still there to be selected.
        EXPECT_EQ(AddressSelection(), WholeSelection(L"http://")) << "Tab into the edit selects its text";
    });
}

TEST_F(DialogTest, EveryShowingStartsFromHttpWithAddEnabled)
{
    Start({"a"});
    InAddDialog([&] {
        EXPECT_EQ(Address(), L"http://");
        EXPECT_TRUE(AddEnabled());
        // Clears the edit and types nothing; the button has to follow the text at each change, off
        // when it is empty and on again at the first character.
        ClearAndType(L"");
        EXPECT_EQ(Address(), L"");
        EXPECT_FALSE(AddEnabled());
        TypeText(L"x");
        EXPECT_TRUE(AddEnabled());
        PressKeys({VK_BACK});
        EXPECT_FALSE(AddEnabled());
    });
    // Cleared last time, the text is set again and the button enabled again;
    // the focus comes from the button pressed last, so the text is selected.
    EXPECT_TRUE(InAddDialog([&] {
        EXPECT_EQ(Address(), L"http://");
        EXPECT_TRUE(AddEnabled());
        EXPECT_EQ(GetFocus(), AddForm->UrlPath.Handle());
        PressKeys({VK_TAB});
        PressKeys({VK_TAB});
        EXPECT_EQ(GetFocus(), AddForm->Button2.Handle());
        PressKeys({VK_RETURN});
    })) << "Enter presses the focused button";
    // The third showing follows one that was closed with the focus on the second button, so it
    // shows that the focus goes back to the edit.
    InAddDialog([&] {
        EXPECT_EQ(GetFocus(), AddForm->UrlPath.Handle());
        EXPECT_EQ(AddressSelection(), WholeSelection(L"http://"));
    });
    EXPECT_EQ(Lines(), Texts{"a"});
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"a"}));
}

TEST_F(DialogTest, AddingAppendsTheValueAfterTheRunAndTheLineAtTheEnd)
{
    Start({"http://a.example/", "http://b.example/", "http://c.example/"});
    // A mark on the middle line shows whether adding disturbs the marks that are already there.
    Tick({1});
    EXPECT_TRUE(InAddDialog([&] {
        // The address is already the first line, so this also shows that a duplicate is added as a
        // line and a value of its own.
        ClearAndType(L"http://a.example/");
        PressKeys({VK_MENU, 'A'});
    }));
    const Texts expected{"http://a.example/", "http://b.example/", "http://c.example/", "http://a.example/"};
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun(expected));
}

// The browser wrote while the program was open: the address goes after the
// run as it stands, and the list shows that run with the new line last.
TEST_F(DialogTest, AddingAfterTheBrowserWroteListsTheRunAsItStandsWithItsMarks)
{
    Start({"x", "y"});
    Tick({0});
    // Written just before the add, too late for the list to follow it first.
    EXPECT_TRUE(InAddDialog([&] {
        ClearAndType(L"n");
        // Written from inside the script, with the dialog already up and just before Alt+A. The
        // marked "x" moves from the first place to the second, and its mark is expected to go with
        // it.
        SeedKey(typedUrlsPath, TypedUrlRun({"z", "x", "y"}));
        PressKeys({VK_MENU, 'A'});
    }));
    const Texts expected{"z", "x", "y", "n"};
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun(expected));
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false, false})) << "the mark stays with its address";
}

// Spaces and a text without a scheme are added as typed, and so is every
// character: the registry and the list keep the text itself. Only the line's
// bytes in the code page (what a saved file holds) show "?" for what the
// code page lacks.
TEST_F(DialogTest, TypedTextIsAddedAsTyped)
{
    // The second address holds a Korean syllable, a surrogate pair (D83D DE00 is U+1F600) and an
    // accented letter, so it covers a character that takes two UTF-16 units.
    const std::wstring chinese = L" 例子.测试/路径 ", foreign = L"http://\xD55C\xD83D\xDE00.example/\x00E9";
    Start({});
    for (const std::wstring& typed : {chinese, foreign}) {
        EXPECT_TRUE(InAddDialog([&] {
            ClearAndType(typed);
            PressKeys({VK_TAB});
            PressKeys({VK_RETURN});  // 添加(&A) has the focus
        }));
    }
    const std::string chineseBytes =
        GetACP() == 936 ? " \xc0\xfd\xd7\xd3.\xb2\xe2\xca\xd4/\xc2\xb7\xbe\xb6 " : " ?\?.?\?/?\? ";
    // Ends the test when a line is missing, before the lines are read by index.
    ASSERT_EQ(List().Count(), 2u);
    EXPECT_EQ(List().LineText(0).ansiBytes, chineseBytes);
    EXPECT_EQ(List().LineText(0).Utf16(), chinese);
    EXPECT_EQ(List().LineText(1).Utf16(), foreign);
    EXPECT_EQ(ReadKeyRaw(typedUrlsPath), (KeyContents{{"url1", WideSz(chinese)}, {"url2", WideSz(foreign)}}));
}

TEST_F(DialogTest, EnterInTheEditAndCancelAfterTypingChangeNothing)
{
    Start({"a"});
    EXPECT_FALSE(InAddDialog([&] {
        // Typed without clearing first: the starting text is selected when the dialog opens, so
        // the first character replaces it and the edit holds just "b.example".
        TypeText(L"b.example");
        PressKeys({VK_RETURN});
        EXPECT_EQ(Address(), L"b.example");
    })) << "Enter in the edit";
    EXPECT_TRUE(InAddDialog([&] {
        TypeText(L"c.example");
        PressKeys({VK_MENU, 'C'});
    })) << "Alt+C";
    EXPECT_EQ(Lines(), Texts{"a"});
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"a"}));
}

TEST_F(DialogTest, StoreErrorIsShownAndTheDialogStaysOpenWithTheText)
{
    StartWithoutKey();
    MessageBoxSeen seen;
    EXPECT_FALSE(InAddDialog([&] {
        ClearAndType(L"http://x.example/");
        // The watcher has to exist before the keys are sent, because the error box runs a modal
        // loop of its own and something must close it from inside. "#32770" is the window class of
        // system dialogs, message boxes among them.
        WindowWatcher box(L"#32770", [&](HWND dialog) { seen = ReadAndClose(dialog, AddWindow()); });
        PressKeys({VK_MENU, 'A'});
        PumpUntil([&] { return box.Seen(); });
        ProcessMessages();  // the Add has returned: its box ran inside the keys' handling
        EXPECT_EQ(Address(), L"http://x.example/");
        EXPECT_TRUE(IsWindowEnabled(AddWindow()));
    }));
    EXPECT_EQ(seen.text, L"Failed to set data for 'url1'");
    EXPECT_EQ(seen.title, L"Tavrel");
    EXPECT_TRUE(seen.hasErrorIcon);
    EXPECT_FALSE(seen.mainWindowEnabled) << "the add dialog is disabled under the error box";
    EXPECT_EQ(List().Count(), 0u);
    // The failed add must not have created the key either: it is still absent, not merely empty.
    EXPECT_EQ(ReadKey(typedUrlsPath), std::nullopt);
}

LSTATUS WINAPI RefuseEveryDelete(HKEY, LPCWSTR) { return ERROR_ACCESS_DENIED; }

// The address is in the run and the list when dropping a time left at its
// slot fails: the dialog closes, the failure is shown, and nothing is added
// twice.
TEST_F(DialogTest, AFailureAfterTheAddressIsInClosesTheDialogAndShowsTheFailure)
{
    Start({"a"});
    // With "a" in url1 the new address takes url2, where a time is already stored. That leftover
    // has to be deleted, and this is the step made to fail.
    SeedKeyRaw(typedUrlsTimePath, {{"url1", Raw(REG_BINARY, "12345678")}, {"url2", Raw(REG_BINARY, "left over")}});
    MessageBoxSeen seen;
    EXPECT_TRUE(InAddDialog([&] {
        ClearAndType(L"n");
        // Declared inside the script, so deleting is refused during this one add and works again
        // when the script returns.
        ScopedSeam refused(TRegistry::deleteValue, RefuseEveryDelete);
        WindowWatcher box(L"#32770", [&](HWND dialog) { seen = ReadAndClose(dialog, nullptr); });
        PressKeys({VK_MENU, 'A'});
        PumpUntil([&] { return box.Finished(); });
        ProcessMessages();
    })) << "the dialog stayed open after the address was added";
    EXPECT_EQ(seen.text, L"Failed to delete 'TypedURLsTime\\url2'");
    // The failure comes after both writes, so the address is expected once in the list and once in
    // the registry, with nothing taken back.
    EXPECT_EQ(Lines(), (Texts{"a", "n"}));
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"a", "n"}));
}

// --- the About box ------------------------------------------------------------

TEST_F(DialogTest, AboutBoxShowsItsTextsImagesAndButton)
{
    Start({});
    InAboutBox([&] {
        const std::pair<const TLabel*, std::pair<POINT, std::wstring>> labels[] = {
            {&AboutForm->Label1, {{80, 16}, L"VelmorTavrel"}},
            {&AboutForm->Label2, {{80, 40}, L"v1.6"}},
            {&AboutForm->Label4, {{80, 88}, L"制作日期：2009-4-2"}},
            {&AboutForm->Label5, {{24, 112}, L"Homepage：" + std::wstring(HomepageAddress)}},
        };
        for (const auto& [label, expected] : labels) {
            const RECT bounds = BoundsInParent(label->Handle());
            EXPECT_EQ(bounds.left, expected.first.x);
            EXPECT_EQ(bounds.top, expected.first.y);
            EXPECT_EQ(WindowText(label->Handle()), expected.second);
        }
        EXPECT_EQ(BoundsInParent(AboutForm->Label3.Handle()).left, 80);
        EXPECT_EQ(BoundsInParent(AboutForm->Label3.Handle()).top, 64);
        // This label's text is not pinned to a wording; it just has to be there.
        EXPECT_FALSE(WindowText(AboutForm->Label3.Handle()).empty());
        EXPECT_EQ(BoundsInParent(AboutForm->Image1.Handle()), Bounds(24, 8, 32, 32));
        EXPECT_EQ(BoundsInParent(AboutForm->Image2.Handle()), Bounds(24, 56, 32, 32));
        EXPECT_EQ(BoundsInParent(AboutForm->Button1.Handle()), Bounds(200, 136, 75, 25));
        EXPECT_EQ(WindowText(AboutForm->Button1.Handle()), L"确定(&O)");
        EXPECT_EQ(GetFocus(), AboutForm->Button1.Handle());
        EXPECT_TRUE(HasPixelOf(AboutForm->Label5.Handle(), RGB(0, 0, 255))) << "the homepage is blue";
        // The counterpart of the check above: plain label text yields no pure blue, so the blue
        // found there comes from the homepage's own colour.
        EXPECT_FALSE(HasPixelOf(AboutForm->Label1.Handle(), RGB(0, 0, 255)));
    });
}

TEST_F(DialogTest, AboutImagesAreDrawnOnTheFormColour)
{
    Start({});
    InAboutBox([&] {
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        HWND icon = AboutForm->Image1.Handle(), roof = AboutForm->Image2.Handle();
        // Both images are 32 by 32 and counted from 0, so row 31 is the last one and (0, 31) is
        // the bottom left corner.
        EXPECT_EQ(PixelOf(icon, 0, 31), face) << "the icon's transparent corner";
        EXPECT_TRUE(HasPixelOf(icon, RGB(255, 0, 255)) || HasPixelOf(icon, RGB(128, 0, 128))) << "the pencil";
        EXPECT_EQ(PixelOf(roof, 16, 2), RGB(255, 0, 0));
        EXPECT_EQ(PixelOf(roof, 16, 8), RGB(255, 255, 255));
        EXPECT_EQ(PixelOf(roof, 16, 29), RGB(0, 0, 255));
    });
}

TEST_F(DialogTest, HomepageLineOpensTheHomepageAndTheBoxStaysOpen)
{
    Start({});
    EXPECT_FALSE(InAboutBox([&] {
        HWND homepage = AboutForm->Label5.Handle();
        const RECT line = ClientRectOf(homepage);
        // Two pixels inside the right edge still count as the link, and three pixels past it no
        // longer do, so the label's window must end where its text ends.
        ClickAt(homepage, POINT{line.right - 2, line.bottom / 2});
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));

        // Past the end of the text is the form, not the line.
        ClickAt(homepage, POINT{line.right + 3, line.bottom / 2});
        // System cursors are shared, so loading the hand again gives the same handle and the two
        // can be compared directly.
        EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
        EXPECT_EQ(ShellOpened(), WideTexts{HomepageAddress});
    })) << "the box stays open";
    // Asked again after the box has closed: one entry in all means that neither the click beside
    // the line nor the closing opened the page again.
    EXPECT_EQ(ShellOpened(), WideTexts{HomepageAddress});
}

TEST_F(DialogTest, AboutBoxClosesByEnterSpaceAndAltO)
{
    Start({});
    const std::pair<const char*, std::function<void()>> closers[] = {
        {"Enter", [] { PressKeys({VK_RETURN}); }},
        {"Space", [] { PressKeys({VK_SPACE}); }},
        {"Alt+O", [] { PressKeys({VK_MENU, 'O'}); }},
    };
    // The box is opened afresh for each key, since each of them is expected to close it.
    for (const auto& [name, press] : closers)
        EXPECT_TRUE(InAboutBox(press)) << name;
}

TEST_F(DialogTest, HelpMenuOpensTheAboutBoxToo)
{
    Start({});
    EXPECT_TRUE(InModal(
        AboutWindow, [] { ChooseFromMenu({VK_MENU, 'H'}, 'A'); }, [] { PressKeys({VK_RETURN}); }));
}

}  // namespace
