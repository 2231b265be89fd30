// The forms at the screen's DPI: every size given at 96 DPI scaled by
// DPI / 96 as Windows rounds, fonts, lines, check boxes and pictures drawn
// for that DPI, and a move to a monitor of another DPI. The lanes run this
// program in their own prefixes at 96 DPI and in prefixes of 144 and 192 DPI
// (lanes named <code page>-dpi<N>).

#include "support/ImportSeam.h"
#include "support/MainWindowFixture.h"
#include "support/TavrelProcess.h"

#include "app/About.h"
#include "app/Add.h"
#include "forms/MessageDialog.h"
#include "sys/DeviceContext.h"
#include "sys/SystemLibrary.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace {

using Texts = std::vector<std::string>;

int LaneDpi()
{
    const char* lane = std::getenv("TAVREL_LANE");
    const char* dpi = lane ? std::strstr(lane, "-dpi") : nullptr;
    return dpi ? std::atoi(dpi + 4) : 96;
}

// A length given at 96 DPI, at `dpi`, as Windows scales it: to the nearest
// pixel, a half up.
constexpr int At(int dpi, int value) { return (value * dpi + 48) / 96; }
static_assert(At(144, 315) == 473 && At(144, 171) == 257 && At(192, 266) == 532 && At(120, 12) == 15 &&
              At(96, 385) == 385);
int Scaled(int value) { return At(LaneDpi(), value); }

RECT ScaledBounds(int dpi, int left, int top, int width, int height)
{
    const int x = At(dpi, left), y = At(dpi, top);
    return RECT{x, y, x + At(dpi, width), y + At(dpi, height)};
}

SIZE SizeOf(const RECT& rect) { return SIZE{rect.right - rect.left, rect.bottom - rect.top}; }

RECT WindowRectOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

RECT ClientRectOf(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

LONG FontHeightOf(HFONT font)
{
    LOGFONTW description{};
    GetObjectW(font, sizeof description, &description);
    return description.lfHeight;
}

LONG ControlFontHeight(HWND control)
{
    return FontHeightOf(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
}

// What the system itself says of the window's DPI.
UINT SystemDpiOf(HWND window)
{
    static auto* const forWindow = SystemFunctionAs<UINT WINAPI(HWND)>(L"user32.dll", "GetDpiForWindow");
    return forWindow ? forWindow(window) : 0;
}

void ExpectBounds(HWND control, const RECT& expected, const char* name)
{
    const RECT bounds = BoundsInParent(control);
    EXPECT_TRUE(EqualRect(&bounds, &expected))
        << name << " at (" << bounds.left << ',' << bounds.top << ")-(" << bounds.right << ',' << bounds.bottom
        << "), expected (" << expected.left << ',' << expected.top << ")-(" << expected.right << ','
        << expected.bottom << ')';
}

COLORREF PixelOf(HWND window, int x, int y) { return GetPixel(WindowDC(window).get(), x, y); }

// The picture that the icon group `group` of `module` holds for `side`
// pixels (the entry the system picks for that size), made at its own size.
IconHandle IconPicture(HMODULE module, const wchar_t* group, int side)
{
    const auto resource = [module](HRSRC found) { return static_cast<BYTE*>(LockResource(LoadResource(module, found))); };
    BYTE* directory = resource(FindResourceW(module, group, RT_GROUP_ICON));
    const int id = directory ? LookupIconIdFromDirectoryEx(directory, TRUE, side, side, LR_DEFAULTCOLOR) : 0;
    const HRSRC entry = FindResourceW(module, MAKEINTRESOURCEW(id), RT_ICON);
    if (!entry)
        return {};
    return IconHandle(CreateIconFromResourceEx(resource(entry), SizeofResource(module, entry), TRUE, 0x00030000, 0, 0,
                                               LR_DEFAULTCOLOR));
}

// The icon drawn `side` pixels square on the forms' colour.
std::vector<std::uint32_t> DrawnOnFormColour(HICON icon, int side)
{
    WindowDC screen(nullptr);
    MemoryDC canvas(screen.get());
    Bitmap pixels(CreateCompatibleBitmap(screen.get(), side, side));
    Selection into(canvas.get(), pixels.get());
    const RECT whole{0, 0, side, side};
    FillRect(canvas.get(), &whole, GetSysColorBrush(COLOR_BTNFACE));
    DrawIconEx(canvas.get(), 0, 0, icon, side, side, 0, nullptr, DI_NORMAL);
    return PixelsOf(canvas.get(), whole);
}

int Width(HICON icon)
{
    ICONINFO parts{};
    if (!GetIconInfo(icon, &parts))
        return 0;
    BITMAP colour{};
    GetObjectW(parts.hbmColor ? parts.hbmColor : parts.hbmMask, sizeof colour, &colour);
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    return colour.bmWidth;
}

// The image shows the group's own picture for its size, not its 32-pixel
// one stretched, which the comparison tells apart wherever the two differ.
void ExpectIconPicture(HWND image, HMODULE module, const wchar_t* group, int side)
{
    UpdateWindow(image);
    const IconHandle own = IconPicture(module, group, side), small = IconPicture(module, group, 32);
    ASSERT_TRUE(own && small);
    const std::vector<std::uint32_t> expected = DrawnOnFormColour(own.get(), side);
    if (Width(own.get()) != 32) {
        ASSERT_NE(expected, DrawnOnFormColour(small.get(), side)) << "the 32-pixel picture stretched looks the same";
    }
    EXPECT_TRUE(PixelsOf(WindowDC(image).get(), RECT{0, 0, side, side}) == expected)
        << "the image is not the picture of " << side << " pixels";
}

// One past the rightmost column of `area` that holds a pixel other than the
// forms' colour; 0 for none.
int InkRight(HDC dc, const RECT& area)
{
    const COLORREF background = GetSysColor(COLOR_BTNFACE);
    for (int x = area.right - 1; x >= area.left; --x)
        for (int y = area.top; y < area.bottom; ++y)
            if (GetPixel(dc, x, y) != background)
                return x + 1;
    return 0;
}

// Sized to its text in its font: the label shows all of the text that a
// line of room to spare shows (nothing cut off or wrapped), and ends where
// the text's last stroke does.
void ExpectSizedToItsText(HWND label)
{
    UpdateWindow(label);
    const SIZE size = SizeOf(ClientRectOf(label));
    const int shown = InkRight(WindowDC(label).get(), RECT{0, 0, size.cx, size.cy});

    const std::wstring text = WindowText(label);
    WindowDC screen(nullptr);
    MemoryDC canvas(screen.get());
    const RECT roomy{0, 0, 2 * size.cx + 64, size.cy};
    Bitmap pixels(CreateCompatibleBitmap(screen.get(), roomy.right, roomy.bottom));
    Selection into(canvas.get(), pixels.get());
    FillRect(canvas.get(), &roomy, GetSysColorBrush(COLOR_BTNFACE));
    Selection font(canvas.get(), reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    SetBkMode(canvas.get(), TRANSPARENT);
    TextOutW(canvas.get(), 0, 0, text.c_str(), static_cast<int>(text.size()));
    const int whole = InkRight(canvas.get(), roomy);

    EXPECT_EQ(shown, whole) << "the label cuts its text off";
    EXPECT_LE(size.cx - whole, 3) << "the label is wider than its text";
}

class DpiTest : public MainWindowTest {
protected:
    // Sends the main form (or a dialog) what Windows sends when it moves to
    // a monitor of `dpi`, with the rectangle it suggests.
    static void MoveToDpi(HWND form, int dpi, RECT suggested)
    {
        SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        ProcessMessages();
    }

    int ItemHeight() const { return static_cast<int>(SendMessageW(ListWindow(), LB_GETITEMHEIGHT, 0, 0)); }
    int TopLine() const { return static_cast<int>(SendMessageW(ListWindow(), LB_GETTOPINDEX, 0, 0)); }
    RECT ItemRect(int index) const
    {
        RECT item{};
        SendMessageW(ListWindow(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
        return item;
    }
    // A point of line `index`, `x` pixels from the list's left edge.
    POINT LinePoint(int index, int x) const
    {
        const RECT item = ItemRect(index);
        return {x, (item.top + item.bottom) / 2};
    }

    static HWND AddWindow() { return AddForm->Handle(); }
    static HWND AboutWindow() { return AboutForm->Handle(); }
    void InAddDialog(const std::function<void()>& script) { InModal(AddWindow, [] { MainForm->A1Click(); }, script); }
    void InAboutBox(const std::function<void()>& script) { InModal(AboutWindow, [] { MainForm->A2Click(); }, script); }

    static void ExpectClientSizeAt(HWND form, int dpi, int width, int height)
    {
        const SIZE client = SizeOf(ClientRectOf(form));
        EXPECT_EQ(client.cx, At(dpi, width));
        EXPECT_EQ(client.cy, At(dpi, height));
    }

    void ExpectAddDialogAt(int dpi) const
    {
        ExpectClientSizeAt(AddWindow(), dpi, 385, 86);
        ExpectAddDialogControlsAt(dpi);
    }

    void ExpectAddDialogControlsAt(int dpi) const
    {
        ExpectBounds(AddForm->UrlPath.Handle(), ScaledBounds(dpi, 16, 16, 345, 20), "UrlPath");
        ExpectBounds(AddForm->Button1.Handle(), ScaledBounds(dpi, 192, 48, 73, 25), "Button1");
        ExpectBounds(AddForm->Button2.Handle(), ScaledBounds(dpi, 288, 48, 73, 25), "Button2");
        for (HWND control : {AddForm->UrlPath.Handle(), AddForm->Button1.Handle(), AddForm->Button2.Handle()})
            EXPECT_EQ(ControlFontHeight(control), -At(dpi, 12));
    }

    void ExpectAboutBoxAt(int dpi) const
    {
        ExpectClientSizeAt(AboutWindow(), dpi, 294, 171);
        ExpectAboutBoxControlsAt(dpi);
    }

    void ExpectAboutBoxControlsAt(int dpi) const
    {
        ExpectBounds(AboutForm->Image1.Handle(), ScaledBounds(dpi, 24, 8, 32, 32), "Image1");
        ExpectBounds(AboutForm->Image2.Handle(), ScaledBounds(dpi, 24, 56, 32, 32), "Image2");
        ExpectBounds(AboutForm->Button1.Handle(), ScaledBounds(dpi, 200, 136, 75, 25), "Button1");
        const std::pair<const TLabel*, POINT> labels[] = {
            {&AboutForm->Label1, {80, 16}}, {&AboutForm->Label2, {80, 40}}, {&AboutForm->Label3, {80, 64}},
            {&AboutForm->Label4, {80, 88}}, {&AboutForm->Label5, {24, 112}},
        };
        for (const auto& [label, at] : labels) {
            const RECT bounds = BoundsInParent(label->Handle());
            EXPECT_EQ(bounds.left, At(dpi, at.x));
            EXPECT_EQ(bounds.top, At(dpi, at.y));
            EXPECT_EQ(ControlFontHeight(label->Handle()), -At(dpi, 12));
            ExpectSizedToItsText(label->Handle());
        }
        ExpectPicturesDrawnAt(dpi);
    }

    // The roof fills the scaled box: red at its top, white under the peak's
    // band, blue at its foot; the icon is the program's picture of that size.
    static void ExpectPicturesDrawnAt(int dpi)
    {
        HWND roof = AboutForm->Image2.Handle();
        const int side = At(dpi, 32), middle = side / 2;
        UpdateWindow(roof);
        EXPECT_EQ(PixelOf(roof, middle, At(dpi, 2)), RGB(255, 0, 0));
        EXPECT_EQ(PixelOf(roof, middle, At(dpi, 8)), RGB(255, 255, 255));
        EXPECT_EQ(PixelOf(roof, middle, side - 2), RGB(0, 0, 255));
        EXPECT_EQ(PixelOf(roof, side - 1, side - 1), RGB(0, 0, 255)) << "the picture fills the whole box";

        ExpectIconPicture(AboutForm->Image1.Handle(), GetModuleHandleW(nullptr), L"MAINICON", side);
    }

    void ExpectMainWindowAt(int dpi) const
    {
        EXPECT_EQ(FontHeightOf(MainForm->FontHandle()), -At(dpi, 12));
        EXPECT_EQ(ItemHeight(), At(dpi, 12));
        const RECT client = ClientRectOf(Main()), list = BoundsInParent(ListWindow());
        EXPECT_TRUE(EqualRect(&client, &list)) << "the list fills the client area";
    }
};

// --- at the lane's DPI ----------------------------------------------------------

TEST_F(DpiTest, MainWindowOpensCentredInProportion)
{
    Start({"http://a.example/"});
    ASSERT_EQ(MainForm->Dpi(), LaneDpi()) << "the form is not drawn at the lane's DPI";
    if (const UINT systemDpi = SystemDpiOf(Main())) {
        EXPECT_EQ(static_cast<int>(systemDpi), LaneDpi()) << "the lane's prefix is not at its DPI";
    }
    const RECT window = WindowRectOf(Main());
    EXPECT_EQ(SizeOf(window).cx, Scaled(315));
    EXPECT_EQ(SizeOf(window).cy, Scaled(266));
    EXPECT_EQ(window.left, std::max(0, (GetSystemMetrics(SM_CXSCREEN) - Scaled(315)) / 2));
    EXPECT_EQ(window.top, std::max(0, (GetSystemMetrics(SM_CYSCREEN) - Scaled(266)) / 2));
    ExpectMainWindowAt(LaneDpi());
}

// The line's text is drawn in the scaled font, and its check box at the
// scaled size.
TEST_F(DpiTest, LinesAreDrawnInTheScaledFontWithScaledCheckBoxes)
{
    const std::wstring text = L"http://www.example.com/WWW";
    SetCursorPos(0, 0);  // no tooltip over the line
    Start({"a", "http://www.example.com/WWW"});  // line 1 has no focus rectangle
    UpdateWindow(ListWindow());
    const RECT item = ItemRect(1);
    const int textLeft = Scaled(16) + Scaled(1);
    const RECT textArea{item.left + textLeft, item.top, item.right, item.bottom};
    const std::vector<std::uint32_t> shown = PixelsOf(WindowDC(ListWindow()).get(), textArea);
    EXPECT_TRUE(shown == SystemDrawing(text, MainForm->FontHandle(), SizeOf(item), textLeft))
        << "the line is not drawn as the system draws its text in the font of " << LaneDpi() << " DPI";

    // The check box's frame: the columns of the strip that are not the window's colour.
    const RECT strip{item.left, item.top, item.left + Scaled(15), item.bottom};
    const std::vector<std::uint32_t> box = PixelsOf(WindowDC(ListWindow()).get(), strip);
    const std::uint32_t window = box.front();
    int first = -1, last = -1;
    for (int x = 0; x < strip.right; ++x)
        for (int y = 0; y < SizeOf(strip).cy; ++y)
            if (box[static_cast<size_t>(y * strip.right + x)] != window) {
                first = first < 0 ? x : first;
                last = x;
            }
    EXPECT_EQ(first, Scaled(2));
    EXPECT_EQ(last - first + 1, Scaled(11));
}

// A click in the strip ticks where the strip is at this DPI; one just past
// it, on the text, only selects.
TEST_F(DpiTest, ClickInTheScaledStripTicksAndOnTheTextDoesNot)
{
    Start({"a", "b", "c"});
    ClickAt(ListWindow(), LinePoint(1, Scaled(15) - 2));
    ClickAt(ListWindow(), LinePoint(2, Scaled(15) + 2));
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(List().ItemIndex(), 2);
}

TEST_F(DpiTest, AddDialogOpensCentredOnTheMainWindowInProportion)
{
    Start({});
    RECT dialog{};
    InAddDialog([&] {
        ExpectAddDialogAt(LaneDpi());
        dialog = WindowRectOf(AddWindow());
    });
    const RECT main = WindowRectOf(Main());
    EXPECT_EQ(dialog.left, std::max(0L, main.left + (SizeOf(main).cx - SizeOf(dialog).cx) / 2));
    EXPECT_EQ(dialog.top, std::max(0L, main.top + (SizeOf(main).cy - SizeOf(dialog).cy) / 2));
}

TEST_F(DpiTest, AboutBoxOpensInProportionWithPicturesDrawnForTheDpi)
{
    Start({});
    InAboutBox([&] { ExpectAboutBoxAt(LaneDpi()); });
}

// --- the error display's icon ---------------------------------------------------

// Windows' cache of shared icons answers a system icon's name with the size
// it first loaded, whatever size is asked (Wine keeps one for each size):
// here 32 pixels, as a message box at 96 DPI leaves it.
ImportSeam* sharedIconSeam = nullptr;

HANDLE WINAPI SharedAsWindowsKeepsThem(HINSTANCE module, LPCWSTR name, UINT type, int width, int height, UINT flags)
{
    if (!module && type == IMAGE_ICON && (flags & LR_SHARED))
        width = height = 32;
    return sharedIconSeam->Original<decltype(LoadImageW)>()(module, name, type, width, height, flags);
}

HWND ErrorWindow() { return FindWindowW(L"TavrelForm", L"Error"); }

HWND OwnerDrawnChild(HWND form)
{
    for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_OWNERDRAW)
            return child;
    return nullptr;
}

ImportSeam* procedureSeam = nullptr;

// Common controls as before Vista, without the loader that scales down.
FARPROC WINAPI WithoutScaleDown(HMODULE module, LPCSTR name)
{
    if (!IS_INTRESOURCE(name) && std::strcmp(name, "LoadIconWithScaleDown") == 0)
        return nullptr;
    return procedureSeam->Original<decltype(GetProcAddress)>()(module, name);
}

class ErrorIconTest : public DpiTest, public testing::WithParamInterface<bool> {};

TEST_P(ErrorIconTest, IsTheSystemsPictureForTheDpi)
{
    Start({});
    ImportSeam shared("user32.dll", "LoadImageW", reinterpret_cast<const void*>(&SharedAsWindowsKeepsThem));
    sharedIconSeam = &shared;
    std::optional<ImportSeam> older;
    if (!GetParam()) {
        older.emplace("kernel32.dll", "GetProcAddress", reinterpret_cast<const void*>(&WithoutScaleDown));
        procedureSeam = &*older;
    }
    const int side = Scaled(32);
    InModal(ErrorWindow, [] { ShowErrorMessage(L"保存文件时出错!"); }, [&] {
        HWND icon = OwnerDrawnChild(ErrorWindow());
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(SizeOf(ClientRectOf(icon)).cx, side);
        ExpectIconPicture(icon, GetModuleHandleW(L"user32.dll"), MAKEINTRESOURCEW(32513), side);  // IDI_HAND
        PostMessageW(ErrorWindow(), WM_CLOSE, 0, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(ErrorDisplay, ErrorIconTest, testing::Bool(), [](const auto& test) {
    return test.param ? "ScaledDownByTheCommonControls" : "CopiedFromItsResourceWithoutThem";
});

// The program itself, with its manifest, started as its own process.
TEST(DpiProcessTest, TheProgramStartsInProportion)
{
    ASSERT_TRUE(InPrivatePrefix()) << "TavrelProcess needs the tests' private prefix";
    const TavrelProcess tavrel;
    ASSERT_NE(tavrel.Window(), nullptr);
    const char* lane = std::getenv("TAVREL_LANE");
    if (lane && std::strncmp(lane, "x86-", 4) == 0) {
        EXPECT_EQ(tavrel.Bits(), 32) << "the 32-bit lane started a 64-bit program";
    }
    const RECT window = WindowRectOf(tavrel.Window());
    EXPECT_EQ(SizeOf(window).cx, Scaled(315));
    EXPECT_EQ(SizeOf(window).cy, Scaled(266));
    EXPECT_EQ(SendMessageW(tavrel.List(), LB_GETITEMHEIGHT, 0, 0), Scaled(12));
}

// --- a move to a monitor of another DPI -------------------------------------------

int OtherDpi() { return LaneDpi() == 96 ? 144 : 96; }

TEST_F(DpiTest, MainWindowTakesTheSuggestedRectAndKeepsLinesMarksSelectionAndScroll)
{
    Texts lines;
    for (int index = 0; index < 60; ++index)
        lines.push_back("http://line" + std::to_string(index) + ".example/");
    Start(lines);
    List().SetChecked(3, true);
    List().SetChecked(41, true);
    List().SetItemIndex(40);
    SendMessageW(ListWindow(), LB_SETTOPINDEX, 30, 0);
    const int top = TopLine();
    ASSERT_GT(top, 0);

    const int dpi = OtherDpi();
    const RECT suggested{10, 20, 10 + At(dpi, 315), 20 + At(dpi, 266)};
    MoveToDpi(Main(), dpi, suggested);
    const RECT window = WindowRectOf(Main());
    EXPECT_TRUE(EqualRect(&window, &suggested));
    ExpectMainWindowAt(dpi);
    EXPECT_EQ(Lines(), lines);
    for (size_t index = 0; index < lines.size(); ++index)
        EXPECT_EQ(List().Checked(index), index == 3 || index == 41) << "line " << index;
    EXPECT_EQ(List().ItemIndex(), 40);
    EXPECT_EQ(TopLine(), top);

    // The strip is the new DPI's: a click just inside it ticks.
    ClickAt(ListWindow(), LinePoint(top + 1, At(dpi, 15) - 2));
    EXPECT_TRUE(List().Checked(static_cast<size_t>(top + 1)));

    const RECT back{0, 0, Scaled(315), Scaled(266)};
    MoveToDpi(Main(), LaneDpi(), back);
    ExpectMainWindowAt(LaneDpi());
    EXPECT_EQ(List().ItemIndex(), top + 1);
    EXPECT_EQ(TopLine(), top);

    // A move that keeps the window's size still lays the list over the client area.
    MoveToDpi(Main(), dpi, WindowRectOf(Main()));
    ExpectMainWindowAt(dpi);
}

// Windows asks a window its size at the new DPI (WM_GETDPISCALEDSIZE),
// handing it the size it is about to have at the old one (its own, or
// another where the move resizes it: a snap onto the other monitor), before
// it suggests a rectangle of that size there; a window that does not answer
// gets that size scaled. `from` is the DPI the form is at. Returns the
// rectangle suggested.
RECT MoveAsWindowsDoes(HWND form, int from, int to, std::optional<SIZE> pending = std::nullopt)
{
    constexpr UINT getDpiScaledSize = 0x02E4;  // WM_GETDPISCALEDSIZE, in the headers for Windows 10 only
    const RECT window = WindowRectOf(form);
    SIZE size = pending ? *pending : SizeOf(window);
    if (!SendMessageW(form, getDpiScaledSize, static_cast<WPARAM>(to), reinterpret_cast<LPARAM>(&size)))
        size = {MulDiv(size.cx, to, from), MulDiv(size.cy, to, from)};
    RECT suggested{window.left, window.top, window.left + size.cx, window.top + size.cy};
    SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    return suggested;
}

// The client area that Windows leaves a dialog of the suggested size at
// `dpi`, where its frame is that DPI's, as the system itself tells it.
// (Wine keeps the system's frame at every DPI, so the window's own client
// area would not show it.)
SIZE WindowsClientArea(HWND dialog, const RECT& suggested, int dpi)
{
    static auto* const adjust = SystemFunctionAs<BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT)>(
        L"user32.dll", "AdjustWindowRectExForDpi");
    RECT frame{};
    if (!adjust || !adjust(&frame, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)), static_cast<UINT>(dpi)))
        return {};
    const SIZE outer = SizeOf(suggested), frameSize = SizeOf(frame);
    return {outer.cx - frameSize.cx, outer.cy - frameSize.cy};
}

// A dialog moved from `from` to `dpi` as Windows moves it takes the
// rectangle suggested, in which its client area is its design size scaled.
void ExpectMovedAsWindowsMovesIt(HWND dialog, int from, int dpi, int width, int height)
{
    const RECT suggested = MoveAsWindowsDoes(dialog, from, dpi);
    const RECT window = WindowRectOf(dialog);
    EXPECT_TRUE(EqualRect(&window, &suggested)) << "at " << dpi << " DPI";
    const SIZE client = WindowsClientArea(dialog, suggested, dpi);
    EXPECT_EQ(client.cx, At(dpi, width)) << "at " << dpi << " DPI";
    EXPECT_EQ(client.cy, At(dpi, height)) << "at " << dpi << " DPI";
}

// Each form keeps its design size, scaled to the pixel, through moves
// across monitors of 96, 144 and 192 DPI, as Windows makes them (each
// dialog, kept between showings, moves along with the main window), and
// takes the rectangle suggested; the list keeps its selection and its first
// visible line.
TEST_F(DpiTest, EachFormKeepsItsScaledSizeToThePixelAsWindowsMovesIt)
{
    Texts lines;
    for (int index = 0; index < 60; ++index)
        lines.push_back("http://line" + std::to_string(index) + ".example/");
    Start(lines);
    List().SetItemIndex(40);
    SendMessageW(ListWindow(), LB_SETTOPINDEX, 30, 0);
    const int top = TopLine();
    int from = LaneDpi();
    for (const int dpi : {96, 144, 192, 96}) {
        const RECT suggested = MoveAsWindowsDoes(Main(), from, dpi);
        const RECT window = WindowRectOf(Main());
        EXPECT_TRUE(EqualRect(&window, &suggested)) << "at " << dpi << " DPI";
        EXPECT_EQ(SizeOf(window).cx, At(dpi, 315)) << "at " << dpi << " DPI";
        EXPECT_EQ(SizeOf(window).cy, At(dpi, 266)) << "at " << dpi << " DPI";
        ExpectMainWindowAt(dpi);
        EXPECT_EQ(List().ItemIndex(), 40) << "at " << dpi << " DPI";
        EXPECT_EQ(TopLine(), top) << "at " << dpi << " DPI";
        InAddDialog([&] { ExpectMovedAsWindowsMovesIt(AddWindow(), from, dpi, 385, 86); });
        InAboutBox([&] { ExpectMovedAsWindowsMovesIt(AboutWindow(), from, dpi, 294, 171); });
        from = dpi;
    }
    // Resized by the user, the main window takes its own size scaled: from
    // 96 DPI, where the moves ended, to 144.
    ASSERT_EQ(from, 96);
    SetWindowPos(Main(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    MoveAsWindowsDoes(Main(), 96, 144);
    EXPECT_EQ(SizeOf(WindowRectOf(Main())).cx, 600);
    EXPECT_EQ(SizeOf(WindowRectOf(Main())).cy, 450);
    ExpectMainWindowAt(144);
}

// Snapped onto a monitor of another DPI, the main window takes the size the
// snap gives it there, not its own: Windows hands that size over with its
// question. The sizes are whole at every DPI of the lanes.
TEST_F(DpiTest, AMoveThatResizesTheMainWindowTakesThePendingSizeAtTheNewDpi)
{
    Start({"a", "b"});
    const int from = LaneDpi(), to = OtherDpi();
    const SIZE pending{400 * from / 96, 300 * from / 96};
    ASSERT_NE(SizeOf(WindowRectOf(Main())).cx, pending.cx);
    const RECT suggested = MoveAsWindowsDoes(Main(), from, to, pending);
    EXPECT_EQ(SizeOf(suggested).cx, 400 * to / 96);
    EXPECT_EQ(SizeOf(suggested).cy, 300 * to / 96);
    const RECT window = WindowRectOf(Main());
    EXPECT_TRUE(EqualRect(&window, &suggested));
    ExpectMainWindowAt(to);
}

// A move whose own resizing brings about another (the window lands on a
// third monitor): sent from inside the first move, once.
RECT secondMove{};
bool secondSent = false;
LRESULT CALLBACK MovingOnAgain(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_SIZE && !std::exchange(secondSent, true)) {
        RECT suggested = secondMove;
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(DpiTest, AMoveThatBringsAboutAnotherEndsWhereTheSecondGoes)
{
    Start({"a", "b"});
    secondMove = {30, 40, 30 + At(192, 315), 40 + At(192, 266)};
    secondSent = false;
    ASSERT_TRUE(SetWindowSubclass(Main(), MovingOnAgain, 1, 0));
    MoveToDpi(Main(), 144, {10, 20, 10 + At(144, 300), 20 + At(144, 250)});
    RemoveWindowSubclass(Main(), MovingOnAgain, 1);
    ASSERT_TRUE(secondSent);
    const RECT window = WindowRectOf(Main());
    EXPECT_TRUE(EqualRect(&window, &secondMove));
    ExpectMainWindowAt(192);
}

// Each dialog, moved to a monitor of another DPI while it is up, makes its
// fonts, sizes and pictures there.
TEST_F(DpiTest, DialogsMakeTheirFontsAndSizesForTheNewDpi)
{
    Start({});
    const int dpi = OtherDpi();
    InAddDialog([&] {
        ExpectMovedAsWindowsMovesIt(AddWindow(), LaneDpi(), dpi, 385, 86);
        ExpectAddDialogControlsAt(dpi);
    });
    InAboutBox([&] {
        ExpectMovedAsWindowsMovesIt(AboutWindow(), LaneDpi(), dpi, 294, 171);
        ExpectAboutBoxControlsAt(dpi);
    });
}

}  // namespace
