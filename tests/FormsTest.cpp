// The forms layer on its own, with throwaway forms and controls: the pure
// rules of menus and the error display, and the window base, the modal
// guard, shortcuts and the focus as a person meets them.

#include "forms/Application.h"
#include "forms/Button.h"
#include "forms/CheckListBox.h"
#include "forms/Edit.h"
#include "forms/Form.h"
#include "forms/Menus.h"
#include "forms/ModalGuard.h"
#include "support/ImportSeam.h"
#include "support/Ui.h"
#include "sys/ComPtr.h"
#include "sys/Exceptions.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <oleacc.h>

#include <memory>
#include <new>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

// At 0, the next allocation of the thread fails as memory running out
// would; at N, N more succeed first; below 0, none fails.
thread_local int allocationsBeforeFailure = -1;

// Memory runs out after `succeeding` more allocations, for the object's lifetime.
struct MemoryRunsOut {
    explicit MemoryRunsOut(int succeeding = 0) { allocationsBeforeFailure = succeeding; }
    ~MemoryRunsOut() { allocationsBeforeFailure = -1; }
    MemoryRunsOut(const MemoryRunsOut&) = delete;
    MemoryRunsOut& operator=(const MemoryRunsOut&) = delete;
};

}  // namespace

void* operator new(std::size_t size)
{
    if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0)
        throw std::bad_alloc();
    if (void* memory = HeapAlloc(GetProcessHeap(), 0, size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { HeapFree(GetProcessHeap(), 0, memory); }
void operator delete(void* memory, std::size_t) noexcept { HeapFree(GetProcessHeap(), 0, memory); }

namespace {

// --- pure rules ---------------------------------------------------------------

TEST(AccessKeysTest, RepeatedKeysAreReplacedByFreeOnes)
{
    const std::vector<std::pair<std::vector<std::wstring>, std::vector<std::wstring>>> cases = {
        {{L"删除(&D)", L"添加(&A)...", L"-", L"全选(&A)", L"全部不选(&N)", L"反选"},
         {L"删除(&D)", L"添加(&A)...", L"-", L"全选(&Y)", L"全部不选(&N)", L"反选(&Z)"}},
        {{L"保存(&S)...", L"-", L"退出(&X)"}, {L"保存(&S)...", L"-", L"退出(&X)"}},
        {{L"&Open", L"&Options", L"Save && quit"}, {L"&Open", L"O&ptions", L"&Save && quit"}},
        // Keys are letters whatever their case.
        {{L"&File", L"&format"}, {L"&File", L"f&ormat"}},
    };
    for (const auto& [captions, shown] : cases)
        EXPECT_EQ(AssignAccessKeys(captions), shown);
}

TEST(ShortCutTextTest, NamesKeysAsTheMenuShowsThem)
{
    const std::pair<TShortCut, const wchar_t*> cases[] = {
        {16467, L"Ctrl+S"}, {32883, L"Alt+F4"}, {46, L"Del"}, {16449, L"Ctrl+A"}, {112, L"F1"}, {0, L""}};
    for (const auto& [shortCut, text] : cases)
        EXPECT_EQ(ShortCutToText(shortCut), text);
}

TEST(ErrorDisplayTextTest, AppendsAPeriodOnlyAfterACharacterAboveIt)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"Cannot create file D:\\list.txt", L"Cannot create file D:\\list.txt."},
        {L"Failed to set data for 'url1'", L"Failed to set data for 'url1'"},
        {L"ends with a period.", L"ends with a period."},
        {L"ends with a dash-", L"ends with a dash-"},
        {L"ends with a slash/", L"ends with a slash/."},
        {L"中文", L"中文."},
        {L"", L""},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(ErrorDisplayText(message), shown);
}

// --- throwaway windows ----------------------------------------------------------

class FormsTest : public testing::Test {
protected:
    FormsTest()
    {
        application_.Initialize();
        application_.SetTitle(L"Forms");
    }

    TApplication application_;
};

FormSettings Throwaway(const wchar_t* caption)
{
    FormSettings settings = DialogSettings(caption, 300, 120);
    settings.position = TPosition::ScreenCenter;
    return settings;
}

// A control of any class that records what reaches it.
class TRecorder : public TWinControl {
public:
    TRecorder(TControlHost& parent, const wchar_t* className) : TWinControl(parent)
    {
        DefineWindow(className, L"", WS_TABSTOP, Bounds(10, 10, 100, 20));
    }

    std::vector<UINT> reflected;
    UINT throwOn = 0;

protected:
    std::optional<LRESULT> Reflected(UINT message, WPARAM, LPARAM) override
    {
        reflected.push_back(message);
        return 42;
    }
    LRESULT ControlProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (throwOn && message == throwOn)
            throw Exception(L"The handler failed");
        return DefaultProc(message, wParam, lParam);
    }
};

class TRecorderForm : public TForm {
public:
    explicit TRecorderForm(const wchar_t* className = L"STATIC")
        : TForm(Throwaway(L"Recorder")), control(*this, className)
    {
    }
    TRecorder control;
    std::vector<UINT> received;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        received.push_back(message);
        return TForm::WndProc(message, wParam, lParam);
    }
};

bool Contains(const std::vector<UINT>& messages, UINT message)
{
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

TEST_F(FormsTest, AFormsObjectSeesItsCreationMessages)
{
    TRecorderForm form;
    form.CreateWindows();
    EXPECT_TRUE(Contains(form.received, WM_NCCREATE));
    EXPECT_TRUE(Contains(form.received, WM_CREATE));
}

TEST_F(FormsTest, AWindowThatCannotBeMadeRaisesTheSystemsText)
{
    TRecorderForm form(L"TavrelNoSuchClass");
    try {
        form.CreateWindows();
        FAIL() << "no error";
    } catch (const EOSError& error) {
        // Windows says 1407 (cannot find window class), Wine 1411 (class does not exist).
        EXPECT_TRUE(error.Code() == ERROR_CANNOT_FIND_WND_CLASS || error.Code() == ERROR_CLASS_DOES_NOT_EXIST)
            << error.Code();
        wchar_t text[256] = L"";
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error.Code(), 0, text, 256,
                       nullptr);
        EXPECT_EQ(error.Message() + L"\r\n", text);
    }
}

// A form whose window refuses to be made at WM_CREATE, after the system
// gave it its menu bar.
class TRefusingForm : public TForm {
public:
    TRefusingForm() : TForm(Throwaway(L"Refusing")) {}

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return message == WM_CREATE ? -1 : TForm::WndProc(message, wParam, lParam);
    }
};

struct MenuCalls {
    const ImportSeam* seam = nullptr;
    int destroys = 0, destroysOfNoMenu = 0;
};
MenuCalls menuCalls;

BOOL WINAPI DestroyMenuNoting(HMENU menu)
{
    ++menuCalls.destroys;
    if (!IsMenu(menu))
        ++menuCalls.destroysOfNoMenu;
    return menuCalls.seam->Original<decltype(DestroyMenu)>()(menu);
}

// The window that fails to be made takes its bar down with it, and nothing
// destroys that bar again (its handle may be another menu's by then).
TEST_F(FormsTest, AWindowThatFailsToBeMadeDestroysItsMenuBarOnce)
{
    ImportSeam seam("user32.dll", "DestroyMenu", reinterpret_cast<const void*>(DestroyMenuNoting));
    menuCalls = {&seam};
    {
        TRefusingForm form;
        TMainMenu menu;
        TMenuItem file{L"File(&F)"};
        menu.Add(file);
        form.SetMenu(menu);
        EXPECT_THROW(form.CreateWindows(), Exception);
        EXPECT_EQ(form.Handle(), nullptr);
    }
    EXPECT_EQ(menuCalls.destroysOfNoMenu, 0) << "a bar the failed window took down was destroyed again";
    menuCalls = {};
}

// Each message that a child sends its parent reaches the child's object, and
// the parent returns what the child answered.
TEST_F(FormsTest, EveryNotificationOfAChildIsReflectedToIt)
{
    TRecorderForm form;
    form.CreateWindows();
    HWND parent = form.Handle(), child = form.control.Handle();
    const UINT id = static_cast<UINT>(form.control.Id());
    NMHDR notify{child, id, NM_CLICK};
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_STATIC;
    draw.CtlID = id;
    draw.hwndItem = child;
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_LISTBOX;
    measure.CtlID = id;
    const auto childParam = reinterpret_cast<LPARAM>(child);
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), childParam},
        {WM_NOTIFY, id, reinterpret_cast<LPARAM>(&notify)},
        {WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&draw)},
        {WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&measure)},
        {WM_CTLCOLORSTATIC, 0, childParam},
        {WM_CTLCOLOREDIT, 0, childParam},
        {WM_VSCROLL, SB_LINEDOWN, childParam},
        {WM_HSCROLL, SB_LINELEFT, childParam},
        {WM_VKEYTOITEM, VK_DOWN, childParam},
    };
    for (const auto& sent : cases) {
        form.control.reflected.clear();
        form.received.clear();
        EXPECT_EQ(SendMessageW(parent, sent.message, sent.wParam, sent.lParam), 42) << sent.message;
        EXPECT_EQ(form.control.reflected, std::vector<UINT>{sent.message});
        EXPECT_FALSE(Contains(form.received, sent.message)) << sent.message;
    }
    // A menu command has no sender and stays the form's.
    form.control.reflected.clear();
    SendMessageW(parent, WM_COMMAND, 1000, 0);
    EXPECT_TRUE(form.control.reflected.empty());
}

TEST_F(FormsTest, AnErrorInAHandlerReachesTheApplicationsErrorDisplay)
{
    TRecorderForm form;
    form.CreateWindows();
    form.control.throwOn = WM_USER + 1;
    MessageBoxSeen seen;
    WindowWatcher box(L"#32770", [&](HWND dialog) { seen = ReadAndClose(dialog, nullptr); });
    EXPECT_EQ(SendMessageW(form.control.Handle(), WM_USER + 1, 0, 0), 0);
    ASSERT_TRUE(box.Seen());
    ASSERT_TRUE(box.WaitFinished());
    EXPECT_EQ(seen.text, L"The handler failed.");
    EXPECT_EQ(seen.title, L"Forms");
    EXPECT_TRUE(IsWindow(form.control.Handle()));
}

// A task for an idle loop runs once, after the messages that were waiting
// and the painting they left; what it raises reaches the error display,
// and the tasks after it still run.
TEST_F(FormsTest, AnIdleTaskRunsOnceAfterWhatWasWaitingAndThePaintingOnly)
{
    TRecorderForm form;
    form.Show();
    form.received.clear();
    PostMessageW(form.Handle(), WM_USER + 5, 0, 0);
    InvalidateRect(form.Handle(), nullptr, TRUE);
    std::vector<std::vector<UINT>> seenByTheTask;
    application_.WhenIdle([&] { seenByTheTask.push_back(form.received); });
    application_.ProcessMessages();
    ASSERT_EQ(seenByTheTask.size(), 1u);
    EXPECT_TRUE(Contains(seenByTheTask[0], WM_USER + 5));
    EXPECT_TRUE(Contains(seenByTheTask[0], WM_PAINT));
    application_.ProcessMessages();
    EXPECT_EQ(seenByTheTask.size(), 1u) << "it ran again";

    MessageBoxSeen seen;
    WindowWatcher box(L"#32770", [&](HWND dialog) { seen = ReadAndClose(dialog, nullptr); });
    bool after = false;
    application_.WhenIdle([] { throw Exception(L"The idle task failed"); });
    application_.WhenIdle([&] { after = true; });
    application_.ProcessMessages();
    ASSERT_TRUE(box.WaitFinished());
    EXPECT_EQ(seen.text, L"The idle task failed.");
    EXPECT_TRUE(after);
}

TEST_F(FormsTest, ModalGuardDisablesTheOthersAndHandsTheActivationBack)
{
    TForm first(Throwaway(L"First")), second(Throwaway(L"Second"));
    first.Show();
    second.Show();
    SetForegroundWindow(first.Handle());
    Pump();
    ASSERT_EQ(GetActiveWindow(), first.Handle());
    {
        ModalGuard guard(second.Handle());
        EXPECT_FALSE(IsWindowEnabled(first.Handle()));
        EXPECT_FALSE(IsWindowEnabled(application_.Handle()));
        EXPECT_TRUE(IsWindowEnabled(second.Handle()));
        SetActiveWindow(second.Handle());
    }
    EXPECT_TRUE(IsWindowEnabled(first.Handle()));
    EXPECT_TRUE(IsWindowEnabled(application_.Handle()));
    EXPECT_EQ(GetActiveWindow(), first.Handle());
}

// Out of memory while it notes the windows, at the first one or once it has
// disabled one, the guard leaves none disabled.
TEST_F(FormsTest, ModalGuardOutOfMemoryLeavesEveryWindowEnabled)
{
    TForm first(Throwaway(L"First")), second(Throwaway(L"Second"));
    first.Show();
    second.Show();
    for (const int noted : {0, 1}) {
        {
            const MemoryRunsOut memory(noted);  // the list of windows grows at the first and the second
            EXPECT_THROW(ModalGuard guard(second.Handle()), std::bad_alloc) << noted << " noted";
        }
        EXPECT_TRUE(IsWindowEnabled(first.Handle())) << noted << " noted";
        EXPECT_TRUE(IsWindowEnabled(application_.Handle())) << noted << " noted";
        EXPECT_TRUE(IsWindowEnabled(second.Handle())) << noted << " noted";
    }
}

class TEditsForm : public TForm {
public:
    TEditsForm()
        : TForm(Throwaway(L"Edits")), upper(*this, Bounds(10, 10, 200, 20), L"upper"),
          lower(*this, Bounds(10, 40, 200, 20), L"lower")
    {
        file.Add(save);
        menu.Add(file);
        SetMenu(menu);
        save.OnClick = [this] { ++saves; };
    }
    TEdit upper, lower;
    TMainMenu menu;
    TMenuItem file{L"File(&F)"}, save{L"Save(&S)", scCtrl | 'S'};
    int saves = 0;
};

TEST_F(FormsTest, AShortcutReachesTheMenuBeforeTheFocusedControl)
{
    TEditsForm form;
    form.Show();
    SetForegroundWindow(form.Handle());
    Pump();
    form.FocusControl(form.lower);
    PressKeys({VK_CONTROL, 'S'});
    EXPECT_EQ(form.saves, 1);
    EXPECT_EQ(form.lower.Text(), L"lower");
}

TEST_F(FormsTest, TheFocusComesBackToTheControlThatHadIt)
{
    TEditsForm form;
    TForm other(Throwaway(L"Other"));
    form.Show();
    other.Show();
    SetForegroundWindow(form.Handle());
    Pump();
    EXPECT_EQ(GetFocus(), form.upper.Handle());  // the first in tab order
    form.FocusControl(form.lower);
    SetForegroundWindow(other.Handle());
    Pump();
    SetForegroundWindow(form.Handle());
    Pump();
    EXPECT_EQ(GetFocus(), form.lower.Handle());
    // Asked for while the form is inactive, the focus goes there when it comes back.
    SetForegroundWindow(other.Handle());
    Pump();
    form.FocusControl(form.upper);
    EXPECT_NE(GetFocus(), form.upper.Handle());
    SetForegroundWindow(form.Handle());
    Pump();
    EXPECT_EQ(GetFocus(), form.upper.Handle());
}

// A control made after its form has its window gets a window of its own at
// once, with the form's font, in the tab order, and its events.
TEST_F(FormsTest, AControlAddedToAShownFormIsShownTakesTheFocusAndAnswers)
{
    TEditsForm form;
    form.Show();
    SetForegroundWindow(form.Handle());
    Pump();
    TButton late(form, Bounds(10, 70, 80, 25), L"Late(&L)");
    TCheckListBox list(form, Bounds(100, 70, 150, 40), 12);
    list.Add(AnsiTextView("a"));
    int clicks = 0;
    late.OnClick = [&] { ++clicks; };
    ASSERT_TRUE(late.HandleAllocated());
    EXPECT_EQ(GetParent(late.Handle()), form.Handle());
    EXPECT_TRUE(IsWindowVisible(late.Handle()));
    EXPECT_EQ(SendMessageW(late.Handle(), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(form.FontHandle()));
    EXPECT_EQ(SendMessageW(list.Handle(), LB_GETITEMHEIGHT, 0, 0), 12);
    EXPECT_EQ(SendMessageW(list.Handle(), LB_GETCOUNT, 0, 0), 1);
    form.FocusControl(late);
    EXPECT_EQ(GetFocus(), late.Handle());
    ClickAt(late.Handle(), {40, 12});
    EXPECT_EQ(clicks, 1);
}

// Until its form is shown, a control keeps what it is given and answers
// from it; the window is then made with it. A form's and a control's
// window are null alike before; what needs the window says so.
TEST_F(FormsTest, BeforeItsFormIsShownAControlAnswersFromWhatItKeeps)
{
    TEditsForm form;
    TButton button(form, Bounds(10, 70, 80, 25), L"Button");
    TCheckListBox list(form, Bounds(10, 100, 80, 40), 12);
    list.Add(AnsiTextView("a"));
    EXPECT_EQ(form.Handle(), nullptr);
    EXPECT_EQ(form.upper.Handle(), nullptr);
    EXPECT_THROW(form.upper.RequiredHandle(), std::logic_error);
    EXPECT_THROW(form.upper.SetFocus(), std::logic_error);
    EXPECT_EQ(list.ItemIndex(), -1) << "no selection without a window";
    EXPECT_THROW(list.SetItemIndex(0), std::logic_error);
    EXPECT_EQ(form.upper.Text(), L"upper");
    form.upper.SetText(L"changed");
    EXPECT_EQ(form.upper.Text(), L"changed");
    button.SetEnabled(false);
    EXPECT_FALSE(button.Enabled());
    button.MoveTo(20, 75);
    EXPECT_EQ(button.Size().cx, 80);
    EXPECT_EQ(form.Handle(), nullptr) << "no getter made the window";

    form.Show();
    ASSERT_NE(form.Handle(), nullptr);
    EXPECT_EQ(WindowText(form.upper.Handle()), L"changed");
    EXPECT_FALSE(IsWindowEnabled(button.Handle()));
    const RECT bounds = BoundsInParent(button.Handle());
    EXPECT_EQ((std::vector<LONG>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
              (std::vector<LONG>{20, 75, 100, 100}));
    EXPECT_NE(GetMenu(form.Handle()), nullptr) << "the menu bar set before is attached";
}

// The client size asked for stays when a menu bar comes, before or after
// the window is made.
TEST_F(FormsTest, AClientSizeSetBeforeAMenuSurvivesIt)
{
    for (const bool windowFirst : {false, true}) {
        TForm form(Throwaway(L"Sized"));
        form.SetClientSize(250, 90);
        if (windowFirst)
            form.CreateWindows();
        TMainMenu menu;
        TMenuItem file{L"File(&F)"};
        menu.Add(file);
        form.SetMenu(menu);
        form.CreateWindows();
        RECT client;
        GetClientRect(form.Handle(), &client);
        EXPECT_EQ(client.right, 250) << windowFirst;
        EXPECT_EQ(client.bottom, 90) << windowFirst;
        EXPECT_NE(GetMenu(form.Handle()), nullptr) << windowFirst;
    }
}

// The accessible object in the list's own process; once the list is gone,
// whoever still holds the object is told so.
TEST_F(FormsTest, TheListsAccessibleObjectIsDisconnectedWithTheList)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ComPtr<IAccessible> accessible;
    {
        TForm form(Throwaway(L"List"));
        TCheckListBox list(form, Bounds(0, 0, 200, 100), 12);
        list.Add(AnsiTextView("a"));
        list.Add(AnsiTextView("b"));
        form.Show();
        ASSERT_EQ(AccessibleObjectFromWindow(list.Handle(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                             accessible.put()),
                  S_OK);
        long count = 0;
        EXPECT_EQ(accessible->get_accChildCount(&count), S_OK);
        EXPECT_EQ(count, 2);
    }
    long count = 0;
    EXPECT_EQ(accessible->get_accChildCount(&count), RPC_E_DISCONNECTED);
    accessible.reset();
    CoUninitialize();
}

// The list joins its thread's apartment for its object and leaves it with
// the object, also when the thread was in it already: afterwards the thread
// is in it as often as before.
TEST_F(FormsTest, TheListLeavesTheApartmentAsOftenAsItJoinedIt)
{
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK) << "the thread starts outside";
    {
        TForm form(Throwaway(L"List"));
        TCheckListBox list(form, Bounds(0, 0, 200, 100), 12);
        form.Show();
        ComPtr<IAccessible> accessible;
        ASSERT_EQ(AccessibleObjectFromWindow(list.Handle(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                             accessible.put()),
                  S_OK);
    }
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK) << "the list left the thread in the apartment";
    CoUninitialize();
}

// Out of memory, a screen reader's question gets the answer that says so.
TEST_F(FormsTest, TheListsAccessibleObjectAnswersOutOfMemory)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        TForm form(Throwaway(L"List"));
        TCheckListBox list(form, Bounds(0, 0, 200, 100), 12);
        list.Add(AnsiTextView("http://a-line-longer-than-a-short-string.example/"));
        list.SetHint(L"A description longer than a short string", 500, 2500);
        form.Show();
        ComPtr<IAccessible> accessible;
        ASSERT_EQ(AccessibleObjectFromWindow(list.Handle(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                             accessible.put()),
                  S_OK);
        VARIANT line{};
        line.vt = VT_I4;
        line.lVal = 1;
        BSTR name = nullptr;
        {
            const MemoryRunsOut memory;
            EXPECT_EQ(accessible->get_accName(line, &name), E_OUTOFMEMORY);
        }
        EXPECT_EQ(name, nullptr);
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR description = nullptr;
        {
            const MemoryRunsOut memory;
            EXPECT_EQ(accessible->get_accDescription(self, &description), E_OUTOFMEMORY);
        }
        EXPECT_EQ(description, nullptr);
    }
    CoUninitialize();
}

// --- the list's tooltip, with the system's window functions watched --------

struct WindowCalls {
    int tooltipsRefused = 0;
    int destroysOfNoWindow = 0;
};
WindowCalls windowCalls;
const ImportSeam* creating = nullptr;
const ImportSeam* destroying = nullptr;

HWND WINAPI CreateWindowRefusingTooltips(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                                         int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                         LPVOID parameter)
{
    if (!IS_INTRESOURCE(className) && lstrcmpiW(className, TOOLTIPS_CLASSW) == 0) {
        ++windowCalls.tooltipsRefused;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return creating->Original<decltype(CreateWindowExW)>()(exStyle, className, title, style, x, y, width, height,
                                                           parent, menu, instance, parameter);
}

BOOL WINAPI DestroyWindowNoting(HWND window)
{
    if (!IsWindow(window))
        ++windowCalls.destroysOfNoWindow;
    return destroying->Original<decltype(DestroyWindow)>()(window);
}

class TooltipTest : public FormsTest {
protected:
    TooltipTest() { windowCalls = {}; }

    // A shown form with a list that has a hint; the mouse starts away from it.
    struct HintedList {
        HintedList() : form(Throwaway(L"Hinted")), list(form, Bounds(0, 0, 200, 80), 12)
        {
            list.SetHint(L"Double-click opens the line", 500, 2500);
            list.Add(AnsiTextView("a"));
            SetCursorPos(0, 0);
            form.Show();
            Pump();
        }
        TForm form;
        TCheckListBox list;
    };
};

// Closes, from a second thread, every message box of the given thread that
// comes while it lives, and counts them.
class BoxCloser {
public:
    explicit BoxCloser(DWORD threadId)
        : thread_([this, threadId] {
              for (HWND last = nullptr; !stop_; Sleep(20)) {
                  const HWND box = FindVisibleWindow(threadId, L"#32770");
                  if (!box)
                      continue;
                  if (box != last && count_++ == 0)
                      firstText_ = ReadAndClose(box, nullptr).text;
                  last = box;
                  PostMessageW(box, WM_COMMAND, IDOK, 0);
              }
          })
    {
    }
    ~BoxCloser() { Stop(); }
    int Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return count_;
    }
    const std::wstring& FirstText() const { return firstText_; }

private:
    std::atomic<bool> stop_{false};
    int count_ = 0;
    std::wstring firstText_;
    std::thread thread_;
};

// Notes, while it lives, where the mouse was at each move that the window
// has handled (its handling returned).
class MovesHandled {
public:
    explicit MovesHandled(HWND window) : window_(window)
    {
        SetWindowSubclass(window_, Noting, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this));
    }
    ~MovesHandled() { RemoveWindowSubclass(window_, Noting, reinterpret_cast<UINT_PTR>(this)); }
    MovesHandled(const MovesHandled&) = delete;
    MovesHandled& operator=(const MovesHandled&) = delete;

    bool Reached(POINT point) const { return last_.x == point.x && last_.y == point.y; }

private:
    static LRESULT CALLBACK Noting(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
    {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        if (message == WM_MOUSEMOVE)
            reinterpret_cast<MovesHandled*>(self)->last_ = {static_cast<short>(LOWORD(lParam)),
                                                            static_cast<short>(HIWORD(lParam))};
        return result;
    }

    HWND window_;
    POINT last_{-1, -1};
};

TEST_F(TooltipTest, ATooltipThatCannotBeMadeIsReportedOnceNotAtEveryMove)
{
    HintedList hinted;
    ImportSeam seam("user32.dll", "CreateWindowExW", reinterpret_cast<const void*>(CreateWindowRefusingTooltips));
    creating = &seam;
    BoxCloser boxes(GetCurrentThreadId());
    MovesHandled moves(hinted.list.Handle());
    for (const POINT to : {POINT{50, 20}, POINT{70, 40}}) {
        MoveMouseTo(hinted.list.Handle(), to);
        ASSERT_TRUE(PumpUntil([&] { return moves.Reached(to); })) << "the list never handled the move";
    }
    EXPECT_EQ(boxes.Stop(), 1) << "error boxes while the mouse moved";
    EXPECT_EQ(boxes.FirstText(), ErrorDisplayText(EOSError(ERROR_NOT_ENOUGH_MEMORY).Message()))
        << "the system's text for the failure the refused call gave";
    EXPECT_EQ(windowCalls.tooltipsRefused, 1);
    creating = nullptr;
}

// Closing a main form destroys its window while its objects live on: the
// system destroys the windows that the form owns (the tooltip) before its
// controls, and nothing destroys the tooltip again.
TEST_F(TooltipTest, ClosingTheFormDestroysNoWindowTwice)
{
    ImportSeam seam("user32.dll", "DestroyWindow", reinterpret_cast<const void*>(DestroyWindowNoting));
    destroying = &seam;
    {
        HintedList hinted;
        MoveMouseTo(hinted.list.Handle(), {50, 20});
        ASSERT_TRUE(PumpUntil([] { return FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr) != nullptr; }));
        DestroyWindow(hinted.form.Handle());
    }
    EXPECT_EQ(windowCalls.destroysOfNoWindow, 0);
    destroying = nullptr;
}

}  // namespace
