// The address list as a screen reader meets it: Tavrel.exe runs as its own
// process, and this test reads its list through Active Accessibility from
// outside, as an assistive tool does, while driving it by keys and clicks.

#include "support/RegistryContents.h"
#include "support/TavrelProcess.h"
#include "support/Ui.h"
#include "sys/ComPtr.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <string>
#include <vector>

namespace {

// Wraps a child id as the methods of IAccessible take it: 0 (CHILDID_SELF) is the list itself, and
// its lines count from 1.
VARIANT Child(long id)
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// A BSTR answer as a string; empty for none.
std::wstring Taken(BSTR text)
{
    std::wstring taken = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return taken;
}

// Each test seeds the key and starts the program through Start, then questions list_, the list's
// object in the other process. The getters note a failed call as a test failure but still return,
// so the test runs on.
class AccessibilityTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!InPrivatePrefix())
            GTEST_SKIP() << "needs the tests' private Wine prefix";
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        RegDeleteTreeA(HKEY_CURRENT_USER, typedUrlsPath);
    }
    void TearDown() override
    {
        // The accessible object goes first, while COM is still initialised and the program that
        // answers for it still runs.
        list_.reset();
        if (tavrel_) {  // a program that served a screen reader still closes cleanly
            PostMessageW(tavrel_->Window(), WM_CLOSE, 0, 0);
            EXPECT_EQ(tavrel_->WaitForExit(30000), 0u);
        }
        tavrel_.reset();
        RegDeleteTreeA(HKEY_CURRENT_USER, typedUrlsPath);
        CoUninitialize();
    }

    // The lines become url1, url2 and so on: {"a", "b"} gives url1 = a and url2 = b. They are
    // written before the process starts, so that its first reading can find them.
    void Start(const std::vector<std::string>& lines)
    {
        KeyContents values;
        for (size_t index = 0; index < lines.size(); ++index)
            values["url" + std::to_string(index + 1)] = Sz(lines[index]);
        SeedKey(typedUrlsPath, values);
        tavrel_ = std::make_unique<TavrelProcess>();
        ASSERT_NE(tavrel_->Window(), nullptr);
        SetForegroundWindow(tavrel_->Window());
        ASSERT_EQ(AccessibleObjectFromWindow(tavrel_->List(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                             list_.put()),
                  S_OK);
    }

    long Count() const
    {
        long count = -1;
        EXPECT_EQ(list_->get_accChildCount(&count), S_OK);
        return count;
    }
    std::wstring Name(long id) const
    {
        BSTR name = nullptr;
        EXPECT_EQ(list_->get_accName(Child(id), &name), S_OK);
        return Taken(name);
    }
    long Role(long id) const
    {
        VARIANT role;
        VariantInit(&role);
        EXPECT_EQ(list_->get_accRole(Child(id), &role), S_OK);
        return role.vt == VT_I4 ? role.lVal : -1;
    }
    long State(long id) const
    {
        VARIANT state;
        VariantInit(&state);
        EXPECT_EQ(list_->get_accState(Child(id), &state), S_OK);
        return state.vt == VT_I4 ? state.lVal : -1;
    }
    // The marks in list order, so position 0 is child 1. The check mark is one bit of a line's
    // state; a nonzero result of the mask becomes true.
    std::vector<bool> Checked() const
    {
        std::vector<bool> checked;
        for (long id = 1; id <= Count(); ++id)
            checked.push_back(State(id) & STATE_SYSTEM_CHECKED);
        return checked;
    }
    // The middle of a line's check box, in the list's client area.
    POINT CheckBoxOf(int index) const
    {
        // LB_GETITEMRECT is one of the system's own messages, so Windows copies the RECT back from
        // the other process.
        RECT item{};
        SendMessageW(tavrel_->List(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
        return {item.left + 7, (item.top + item.bottom) / 2};
    }
    // Keys to the other process, then time for it to take them.
    void Keys(std::initializer_list<WORD> keys) const
    {
        SendKeys(keys);
        Sleep(300);
    }
    // Takes an index from 0, whereas accessible ids count from 1: Click(1) marks and selects child
    // 2.
    void Click(int index) const
    {
        ClickAt(tavrel_->List(), CheckBoxOf(index));
        Sleep(300);
    }

    std::unique_ptr<TavrelProcess> tavrel_;
    ComPtr<IAccessible> list_;
};

TEST_F(AccessibilityTest, EachLineIsACheckButtonNamedByItsText)
{
    // "中文网址" in code page 936; "café" in 1252.
    // A line that the code page cannot hold is named by its own text.
    const std::wstring foreign = L"http://\x4F8B\x0416\xD55C\xD83D\xDE00.example/\x00E9";
    // Seeded ahead of Start, which adds url1 to url3 beside it; the program thus meets four
    // values, and this one is child 4.
    SeedKeyRaw(typedUrlsPath, {{"url4", WideSz(foreign)}});
    const bool chinese = GetACP() == 936;
    Start({"http://a.example/", chinese ? "\xD6\xD0\xCE\xC4\xCD\xF8\xD6\xB7" : "caf\xE9", "c"});
    EXPECT_EQ(Count(), 4);
    EXPECT_EQ(Name(1), L"http://a.example/");
    EXPECT_EQ(Name(2), chinese ? L"中文网址" : L"café");
    EXPECT_EQ(Name(3), L"c");
    EXPECT_EQ(Name(4), foreign);
    EXPECT_EQ(Role(CHILDID_SELF), ROLE_SYSTEM_LIST);
    for (long id = 1; id <= 4; ++id)
        EXPECT_EQ(Role(id), ROLE_SYSTEM_CHECKBUTTON) << id;
    BSTR text = nullptr;
    EXPECT_EQ(list_->get_accDescription(Child(CHILDID_SELF), &text), S_OK);
    EXPECT_EQ(Taken(text), L"双击用浏览器打开该网址");
    EXPECT_EQ(list_->get_accDefaultAction(Child(2), &text), S_OK);
    EXPECT_EQ(Taken(text), L"切换");
    // With four lines, 5 is the first id that names nothing.
    EXPECT_EQ(list_->get_accName(Child(5), &text), E_INVALIDARG);
}

TEST_F(AccessibilityTest, StatesFollowTheMarksAndTheSelection)
{
    if (const std::string reason = LeftOutUnderTheEmulator(); !reason.empty())
        GTEST_SKIP() << reason;
    Start({"a", "b", "c"});
    EXPECT_EQ(Checked(), (std::vector<bool>{false, false, false}));
    Click(1);
    EXPECT_EQ(Checked(), (std::vector<bool>{false, true, false}));
    const long selected = State(2);
    // Comparing the masked state with the same four bits demands each of them, while others, such
    // as the check mark's, are left out.
    EXPECT_EQ(selected & (STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE),
              STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE);
    EXPECT_EQ(State(1) & STATE_SYSTEM_SELECTED, 0);
    VARIANT focus;
    VariantInit(&focus);
    EXPECT_EQ(list_->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.lVal, 2);

    Keys({VK_SPACE});
    EXPECT_EQ(Checked(), (std::vector<bool>{false, false, false}));
    Keys({VK_CONTROL, 'A'});
    EXPECT_EQ(Checked(), (std::vector<bool>{true, true, true}));
    Keys({VK_MENU, 'E'});
    Keys({'Z'});  // Edit → 反选(&Z)
    EXPECT_EQ(Checked(), (std::vector<bool>{false, false, false}));

    // The inversion left no line marked, so this click makes "a" the one marked line and Delete
    // takes it alone. The ids then close up: "b" goes from 2 to 1.
    Click(0);
    Keys({VK_DELETE});
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Name(1), L"b");
    Keys({VK_MENU, 'E'});
    Keys({'A'});  // Edit → 添加(&A)...
    SendText(L"new");
    Sleep(200);
    Keys({VK_MENU, 'A'});
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Name(3), L"new");
}

TEST_F(AccessibilityTest, DefaultActionTogglesTheMarkAndLeavesTheRegistry)
{
    Start({"a", "b"});
    // Read once the program is up, so that the comparison below covers the two toggles and not its
    // start.
    const auto before = ReadKey(typedUrlsPath);
    EXPECT_EQ(list_->accDoDefaultAction(Child(2)), S_OK);
    EXPECT_EQ(Checked(), (std::vector<bool>{false, true}));
    EXPECT_EQ(list_->accDoDefaultAction(Child(2)), S_OK);
    EXPECT_EQ(Checked(), (std::vector<bool>{false, false}));
    EXPECT_EQ(ReadKey(typedUrlsPath), before);
}

TEST_F(AccessibilityTest, HitTestAndNavigationAnswerAsAListsChildren)
{
    Start({"a", "b", "c"});
    POINT middle = CheckBoxOf(1);
    // accHitTest takes screen coordinates, and CheckBoxOf gives those of the list's client area.
    ClientToScreen(tavrel_->List(), &middle);
    VARIANT hit;
    VariantInit(&hit);
    EXPECT_EQ(list_->accHitTest(middle.x, middle.y, &hit), S_OK);
    EXPECT_EQ(hit.lVal, 2);
    VARIANT next;
    VariantInit(&next);
    EXPECT_EQ(list_->accNavigate(NAVDIR_NEXT, Child(2), &next), S_OK);
    EXPECT_EQ(next.lVal, 3);
    // A step past either end answers S_FALSE, which is no error code; `next` is not looked at
    // then.
    EXPECT_EQ(list_->accNavigate(NAVDIR_NEXT, Child(3), &next), S_FALSE);
    EXPECT_EQ(list_->accNavigate(NAVDIR_PREVIOUS, Child(3), &next), S_OK);
    EXPECT_EQ(next.lVal, 2);
    EXPECT_EQ(list_->accNavigate(NAVDIR_UP, Child(2), &next), S_OK);
    EXPECT_EQ(next.lVal, 1);
    EXPECT_EQ(list_->accNavigate(NAVDIR_PREVIOUS, Child(1), &next), S_FALSE);
    EXPECT_EQ(list_->accNavigate(NAVDIR_LASTCHILD, Child(CHILDID_SELF), &next), S_OK);
    EXPECT_EQ(next.lVal, 3);
    long left = 0, top = 0, width = 0, height = 0;
    EXPECT_EQ(list_->accLocation(&left, &top, &width, &height, Child(2)), S_OK);
    // The point that hit child 2 must also lie in the rectangle reported for it. accLocation gives
    // a height, not a bottom edge, so that edge is worked out and itself lies outside.
    EXPECT_GE(middle.x, left);
    EXPECT_LT(middle.y, top + height);
    EXPECT_GE(middle.y, top);
}

// Events as an out-of-context hook of an assistive tool receives them.
std::vector<std::pair<DWORD, LONG>>* heard = nullptr;
// A WinEvent callback gets no parameter of the caller's, so the test passes its vector and the
// list's window through these globals.
HWND heardList = nullptr;

// Keeps just the events of the list's client object; those of the program's other windows and
// objects come through the same hook and are dropped.
void CALLBACK Hear(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    if (heard && window == heardList && object == OBJID_CLIENT)
        heard->push_back({event, child});
}

bool Heard(const std::vector<std::pair<DWORD, LONG>>& events, DWORD event, LONG child)
{
    return std::find(events.begin(), events.end(), std::make_pair(event, child)) != events.end();
}

TEST_F(AccessibilityTest, MarksSelectionAndListChangesRaiseTheirEvents)
{
    Start({"a", "b", "c"});
    std::vector<std::pair<DWORD, LONG>> events;
    heard = &events;
    heardList = tavrel_->List();
    // A process filter alone: with WINEVENT_SKIPOWNPROCESS as well, Wine 8 delivers nothing.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_STATECHANGE, nullptr, Hear, tavrel_->Id(),
                                         0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    // WM_NULL asks for nothing, but SendMessageW returns only when the program's window thread has
    // taken it.
    SendMessageW(tavrel_->Window(), WM_NULL, 0, 0);
    // Out-of-context events arrive through the message loop of the thread that set the hook, so
    // Hear runs only while this pumps. It always goes its 20 rounds of 20 ms, at least 400 ms,
    // which gives the checks that an event is absent a real wait.
    const auto listen = [] {
        MSG message;
        for (int round = 0; round < 20; ++round) {
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            Sleep(20);
        }
    };

    Click(1);
    listen();
    EXPECT_TRUE(Heard(events, EVENT_OBJECT_STATECHANGE, 2));
    EXPECT_TRUE(Heard(events, EVENT_OBJECT_SELECTION, 2));
    EXPECT_TRUE(Heard(events, EVENT_OBJECT_FOCUS, 2));

    // Emptied before each step, so that an event of the click cannot pass for one of the key. Down
    // moves from child 2 to child 3 and must leave the marks alone.
    events.clear();
    Keys({VK_DOWN});
    listen();
    EXPECT_TRUE(Heard(events, EVENT_OBJECT_SELECTION, 3));
    EXPECT_TRUE(Heard(events, EVENT_OBJECT_FOCUS, 3));
    EXPECT_FALSE(Heard(events, EVENT_OBJECT_STATECHANGE, 3));

    events.clear();
    Keys({VK_CONTROL, 'A'});
    listen();
    // Marking all lines at once is told by one kind of event, a reorder of the list itself, and
    // not by a state change for each line.
    EXPECT_TRUE(Heard(events, EVENT_OBJECT_REORDER, CHILDID_SELF));
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.first == EVENT_OBJECT_STATECHANGE; }),
              0);

    // A tool that follows the event to its object finds the line's state.
    IAccessible* found = nullptr;
    // The answer is an object and a child id together; the id has to go along in the question
    // about the state, as the object may stand for the whole list.
    VARIANT child;
    VariantInit(&child);
    ASSERT_EQ(AccessibleObjectFromEvent(tavrel_->List(), static_cast<DWORD>(OBJID_CLIENT), 3, &found, &child), S_OK);
    const ComPtr<IAccessible> line(found);
    VARIANT state;
    VariantInit(&state);
    EXPECT_EQ(line->get_accState(child, &state), S_OK);
    EXPECT_TRUE(state.lVal & STATE_SYSTEM_CHECKED);

    // The hook goes before the pointer is cleared, and both before `events`, a local that Hear
    // writes to through `heard`.
    UnhookWinEvent(hook);
    heard = nullptr;
}

// The browser writes while the list is read: the reader hears that the lines
// changed, and its current line is the same address at its new place.
// A screen reader reads the lines an undo brought back by their names, unticked,
// the first of them the current line.
TEST_F(AccessibilityTest, LinesBroughtBackByAnUndoAreReadWithTheirNamesAndStates)
{
    Start({"a", "b", "c"});
    Click(1);
    Keys({VK_DELETE});
    ASSERT_TRUE(WaitUntil([&] { return Count() == 2; }, 3000)) << "the Del was never done";
    Keys({VK_CONTROL, 'Z'});
    ASSERT_TRUE(WaitUntil([&] { return Count() == 3; }, 3000)) << "the undo was never done";
    EXPECT_EQ(Name(1), L"a");
    EXPECT_EQ(Name(2), L"b");
    EXPECT_EQ(Name(3), L"c");
    EXPECT_EQ(Checked(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(State(2) & STATE_SYSTEM_SELECTED);
    EXPECT_TRUE(State(2) & STATE_SYSTEM_FOCUSED);
}

// The browser writes while the list is read: the reader hears that the lines
// changed, and its current line is the same address at its new place.
TEST_F(AccessibilityTest, ABrowsersWriteIsHeardAndTheCurrentLineStaysOnItsAddress)
{
    Start({"a", "b", "c"});
    Click(2);
    std::vector<std::pair<DWORD, LONG>> events;
    heard = &events;
    heardList = tavrel_->List();
    // This range ends at the focus event, so selection and state changes are not delivered here.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_FOCUS, nullptr, Hear, tavrel_->Id(), 0,
                                         WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    // The new "x" takes url1 and pushes the others down by one: "c", made current by the click as
    // child 3, is now url4, so the focus event must name child 4.
    SeedKey(typedUrlsPath, {{"url1", Sz("x")}, {"url2", Sz("a")}, {"url3", Sz("b")}, {"url4", Sz("c")}});
    MSG message;
    // Waits up to 150 rounds of 20 ms, about 3 seconds, but stops once the focus event is in. The
    // reorder is checked right after, so it must have come by then too.
    for (int round = 0; round < 150 && !Heard(events, EVENT_OBJECT_FOCUS, 4); ++round) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(20);
    }
    EXPECT_TRUE(Heard(events, EVENT_OBJECT_REORDER, CHILDID_SELF));
    EXPECT_TRUE(Heard(events, EVENT_OBJECT_FOCUS, 4));
    EXPECT_EQ(Count(), 4);
    EXPECT_EQ(Name(4), L"c");
    EXPECT_TRUE(State(4) & STATE_SYSTEM_FOCUSED);
    UnhookWinEvent(hook);
    heard = nullptr;
}

}  // namespace
