/*
 * Drives windows with synthesized keyboard and mouse input and reads back their text, state and
 * pixels. Input goes out through SendInput, after which the caller either dispatches messages on
 * its own thread (Pump, PumpUntil) or merely sleeps (WaitUntil, Settle) while another thread's
 * loop takes it. WindowWatcher polls for a window from a second thread, whereas ModalScript works
 * from a timer inside the dialog's own modal loop. ModalScript and KeysTaken get their callbacks'
 * results through file-wide state, so one object of each should live at a time.
 */
#include "support/Ui.h"

#include "forms/Application.h"
#include "sys/DeviceContext.h"
#include "sys/Handles.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <utility>
#include <vector>

namespace {

INPUT KeyInput(WORD key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

void MouseButton(bool right, bool up)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = right ? (up ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_RIGHTDOWN)
                             : (up ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN);
    SendInput(1, &input, sizeof input);
}

// Carries the criteria into the enumeration callback and the result back out; found stays null
// when no window matches.
struct Search {
    const wchar_t* className;
    HWND except;
    HWND found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<Search*>(context);
    if (window != search->except && IsWindowVisible(window) && ClassOf(window) == search->className) {
        search->found = window;
        // Returning FALSE ends the enumeration, so the first match is the one reported.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Without an application of the program in this process, plain dispatch.
void ProcessMessages()
{
    if (Application) {
        Application->ProcessMessages();
        return;
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Pump(int milliseconds)
{
    // The deadline may wrap past the 32-bit tick count; the signed difference below still comes
    // out right. From 0xFFFFFFF0, 100 ms gives end 0x54, and at tick 0x10 the difference is 0x44,
    // so 68 ms remain.
    const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    // The body runs before the time is checked, so even 0 milliseconds handles the waiting
    // messages once.
    do {
        ProcessMessages();
        Sleep(5);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const DWORD end = GetTickCount() + static_cast<DWORD>(timeoutMs);
    // The condition is tested before the clock, so one that became true during the last pass still
    // counts after the time is up.
    while (!done()) {
        if (static_cast<LONG>(end - GetTickCount()) <= 0)
            return false;
        ProcessMessages();
        Sleep(5);
    }
    return true;
}

void SendKeys(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> inputs;
    for (WORD key : keys)
        inputs.push_back(KeyInput(key, false));
    // Walks back from the end: {VK_CONTROL, 'A'} gives Ctrl down, A down, A up, Ctrl up. All go
    // out in one SendInput call, so no other input gets in between.
    for (auto it = keys.end(); it != keys.begin();)
        inputs.push_back(KeyInput(*--it, true));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void PressKeys(std::initializer_list<WORD> keys)
{
    SendKeys(keys);
    Pump(100);
}

void PressKeysUntilTaken(std::initializer_list<WORD> keys)
{
    // The hook must be in place before the keys are sent, or their releases could be taken
    // uncounted.
    const KeysTaken taken(GetCurrentThreadId());
    SendKeys(keys);
    // The first key pressed is the last released.
    if (!PumpUntil([&] { return taken.Taken(*keys.begin()); }))
        ADD_FAILURE() << "the program never took the keys pressed";
    ProcessMessages();
}

void ChooseFromMenu(std::initializer_list<WORD> openKeys, WORD accessKey)
{
    // No messages are handled between the two calls, so the access key is already queued when the
    // menu's loop starts.
    SendKeys(openKeys);
    SendKeys({accessKey});
    Pump(300);
}

void TypeText(const std::wstring& text)
{
    SendText(text);
    Pump(100);
}

void SendText(const std::wstring& text)
{
    for (wchar_t c : text) {
        INPUT input[2]{};
        for (int n = 0; n < 2; ++n) {
            input[n].type = INPUT_KEYBOARD;
            // Each UTF-16 unit is sent as a character rather than a key, with wVk left at 0 as
            // KEYEVENTF_UNICODE requires. A character outside the basic plane goes as its two
            // surrogates, one after the other.
            input[n].ki.wScan = c;
            input[n].ki.dwFlags = KEYEVENTF_UNICODE | (n ? KEYEVENTF_KEYUP : 0);
        }
        SendInput(2, input, sizeof(INPUT));
    }
}

namespace {

// Lets the program see input: by handling its messages on its own thread,
// by waiting on a second thread while the program's thread runs a loop.
void Settle(HWND window, int milliseconds)
{
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        Pump(milliseconds);
    else
        Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace

// The X server reports pointer warps back to Wine later, which can put the
// cursor back where it was; the move is repeated until the cursor stays put,
// so that the buttons that follow are pressed where they are meant to be.
void MoveMouseTo(HWND window, POINT clientPoint)
{
    ClientToScreen(window, &clientPoint);
    const auto isThere = [&] {
        POINT cursor;
        GetCursorPos(&cursor);
        return cursor.x == clientPoint.x && cursor.y == clientPoint.y;
    };
    for (int attempt = 0; attempt < 20; ++attempt) {
        SetCursorPos(clientPoint.x, clientPoint.y);
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        // Absolute moves run from 0 to 65535 across the primary screen, so pixels are scaled, with
        // half a screen width added for rounding. On a screen 1024 wide, x = 1023 gives 65535 and
        // x = 512 gives 32800.
        input.mi.dx = (clientPoint.x * 65535 + GetSystemMetrics(SM_CXSCREEN) / 2) / (GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = (clientPoint.y * 65535 + GetSystemMetrics(SM_CYSCREEN) / 2) / (GetSystemMetrics(SM_CYSCREEN) - 1);
        SendInput(1, &input, sizeof input);
        Settle(window, 40);
        if (isThere()) {
            // A late warp can still arrive after the first check succeeds, so the position has to
            // hold for a second wait.
            Settle(window, 40);
            if (isThere())
                return;
        }
    }
}

void ClickAt(HWND window, POINT clientPoint, bool rightButton)
{
    MoveMouseTo(window, clientPoint);
    MouseButton(rightButton, false);
    MouseButton(rightButton, true);
    Settle(window, 100);
}

void DoubleClickAt(HWND window, POINT clientPoint)
{
    MoveMouseTo(window, clientPoint);
    // The four button events follow each other without settling, to stay within the system's
    // double-click time.
    for (int n = 0; n < 2; ++n) {
        MouseButton(false, false);
        MouseButton(false, true);
    }
    Settle(window, 150);
}

// Asks the window itself, by hit-testing along the caption's middle line, instead of computing the
// box from metrics. The scan runs inwards from the right edge; the first close hit is the box's
// right end, and the inner loop extends it to the left end. Hits from 380 to 395 give x = 387.
POINT CloseBoxOf(HWND window)
{
    RECT frame;
    GetWindowRect(window, &frame);
    const int captionMiddle = frame.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    for (int x = frame.right - 1; x > frame.left; --x) {
        if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, captionMiddle)) != HTCLOSE)
            continue;
        int left = x;
        while (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(left - 1, captionMiddle)) == HTCLOSE)
            --left;
        POINT middle{(left + x) / 2, captionMiddle};
        ScreenToClient(window, &middle);
        return middle;
    }
    // Without a close box the answer is a point far outside the window.
    return POINT{-10000, -10000};
}

RECT BoundsInParent(HWND child)
{
    RECT bounds;
    GetWindowRect(child, &bounds);
    // A RECT is laid out as two POINTs, so both corners are converted in one call; the null source
    // window stands for screen coordinates.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

std::wstring WindowText(HWND window)
{
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

std::vector<std::uint32_t> PixelsOf(HDC source, const RECT& area)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    MemoryDC copy(source);
    Bitmap bitmap(CreateCompatibleBitmap(source, width, height));
    {
        // The selection ends with this block because GetDIBits needs a bitmap that is not selected
        // into a device context.
        Selection into(copy.get(), bitmap.get());
        BitBlt(copy.get(), 0, 0, width, height, source, area.left, area.top, SRCCOPY);
    }
    BITMAPINFO format{};
    // The negative height asks for the top row first. At 32 bits a row needs no padding, so a 10
    // by 4 area fills exactly 40 values.
    format.bmiHeader = {sizeof format.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    GetDIBits(copy.get(), bitmap.get(), 0, static_cast<UINT>(height), pixels.data(), &format, DIB_RGB_COLORS);
    return pixels;
}

std::vector<std::uint32_t> SystemDrawing(const std::wstring& text, HFONT font, SIZE line, int textLeft)
{
    WindowDC screen(nullptr);
    MemoryDC dc(screen.get());
    // Made compatible with the screen, not with the memory context, whose initial bitmap is
    // monochrome and would yield a monochrome one.
    Bitmap bitmap(CreateCompatibleBitmap(screen.get(), line.cx, line.cy));
    Selection into(dc.get(), bitmap.get());
    Selection chosen(dc.get(), font);
    const RECT whole{0, 0, line.cx, line.cy};
    FillRect(dc.get(), &whole, GetSysColorBrush(COLOR_WINDOW));
    SetBkMode(dc.get(), TRANSPARENT);
    SetTextColor(dc.get(), GetSysColor(COLOR_WINDOWTEXT));
    RECT inner{textLeft, 0, line.cx, line.cy};
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &inner, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    return PixelsOf(dc.get(), inner);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const DWORD end = GetTickCount() + static_cast<DWORD>(timeoutMs);
    while (!done()) {
        if (static_cast<LONG>(end - GetTickCount()) <= 0)
            return false;
        Sleep(10);
    }
    return true;
}

HWND FindVisibleWindow(DWORD threadId, const wchar_t* className, HWND except)
{
    Search search{className, except, nullptr};
    EnumThreadWindows(threadId, FindVisible, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

WindowWatcher::WindowWatcher(const wchar_t* className, std::function<void(HWND)> act, int timeoutMs)
{
    // Taken here, on the constructing thread; inside the lambda the call would name the watcher's
    // own thread. The class name is captured as a pointer, so its string must outlive the
    // watching.
    const DWORD threadId = GetCurrentThreadId();
    thread_ = std::thread([this, className, act, timeoutMs, threadId] {
        const DWORD end = GetTickCount() + static_cast<DWORD>(timeoutMs);
        while (!stop_ && static_cast<LONG>(end - GetTickCount()) > 0) {
            if (HWND found = FindVisibleWindow(threadId, className)) {
                Sleep(100);  // let it finish opening
                seen_ = true;
                act(found);
                finished_ = true;
                return;
            }
            Sleep(20);
        }
    });
}

WindowWatcher::~WindowWatcher()
{
    stop_ = true;
    // Waits for a running act to return; the stop flag is only looked at between polls.
    thread_.join();
}

namespace {

BOOL CALLBACK CollectChild(HWND child, LPARAM context)
{
    auto* seen = reinterpret_cast<MessageBoxSeen*>(context);
    const std::wstring className = ClassOf(child);
    if (className == L"Button") {
        ++seen->buttons;
    } else if (className == L"Static") {
        if (GetWindowLongW(child, GWL_STYLE) & SS_ICON)
            seen->hasErrorIcon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == LoadIconW(nullptr, IDI_ERROR);
        else if (!WindowText(child).empty())
            seen->text += WindowText(child);
    }
    return TRUE;
}

}  // namespace

MessageBoxSeen ReadAndClose(HWND dialog, HWND mainWindow)
{
    MessageBoxSeen seen;
    seen.title = WindowText(dialog);
    seen.mainWindowEnabled = IsWindowEnabled(mainWindow) != FALSE;
    seen.mainWindowVisible = IsWindowVisible(mainWindow) != FALSE;
    EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&seen));
    // The message box's text also answers WM_GETTEXT through its static id.
    if (seen.text.empty()) {
        wchar_t text[1024] = L"";
        GetDlgItemTextW(dialog, 0xFFFF, text, 1024);
        seen.text = text;
    }
    // Comes last, once everything is read, and is posted so that this call does not wait for the
    // dialog to close.
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return seen;
}

namespace {
// A timer callback without a window receives no pointer of ours, so Tick finds its object here.
ModalScript* runningScript = nullptr;
}

ModalScript::ModalScript(std::function<HWND()> dialog, std::function<void()> script)
    : dialog_(std::move(dialog)), script_(std::move(script))
{
    runningScript = this;
    timer_ = SetTimer(nullptr, 0, 50, Tick);
}

ModalScript::~ModalScript()
{
    if (timer_)
        KillTimer(nullptr, timer_);
    runningScript = nullptr;
}

// The timer first waits for the dialog, runs the script, and then comes once
// more: if that is still inside the dialog's modal loop, the script left the
// dialog open.
void CALLBACK ModalScript::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    ModalScript* self = runningScript;
    if (!self)
        return;
    if (!self->ran_)
        self->RunScript();
    else
        self->CloseIfLeftOpen();
}

void ModalScript::RunScript()
{
    // Asked again on each tick, since the window may not exist yet; until it is visible and active
    // the timer simply keeps running.
    HWND dialog = dialog_();
    if (!dialog || !IsWindowVisible(dialog) || GetActiveWindow() != dialog)
        return;
    // The timer must stop before the script runs: the script and Pump dispatch messages, and a
    // tick arriving then would find ran_ set and close the dialog halfway through.
    KillTimer(nullptr, timer_);
    timer_ = 0;
    ran_ = true;
    Pump(100);  // let it finish opening
    script_();
    timer_ = SetTimer(nullptr, 0, 10, Tick);
}

void ModalScript::CloseIfLeftOpen()
{
    KillTimer(nullptr, timer_);
    timer_ = 0;
    if (IsWindowVisible(dialog_())) {
        leftOpen_ = true;
        PostMessageW(dialog_(), WM_CLOSE, 0, 0);
    }
}

namespace {
// Indexed by virtual key code. Atomic because the hook counts on the watched thread while another
// thread may be reading.
std::array<std::atomic<int>, 256> releasesTaken{};
}

KeysTaken::KeysTaken(DWORD threadId)
{
    for (auto& count : releasesTaken)
        count = 0;
    hook_ = SetWindowsHookExW(WH_KEYBOARD, Taking, nullptr, threadId);
}

KeysTaken::~KeysTaken()
{
    if (hook_)
        UnhookWindowsHookEx(hook_);
}

// The keyboard hook is called for each key message a loop of the thread
// takes from its queue, the system's own dialog loops' as well; bit 31 of
// its keystroke flags marks a release.
LRESULT CALLBACK KeysTaken::Taking(int code, WPARAM key, LPARAM flags)
{
    // HC_ACTION leaves out messages that are only peeked at and stay queued, which would otherwise
    // be counted more than once.
    if (code == HC_ACTION && (static_cast<DWORD>(flags) & 0x80000000u))
        ++releasesTaken[key & 0xFF];
    return CallNextHookEx(nullptr, code, key, flags);
}

bool KeysTaken::Taken(WORD key) const { return releasesTaken[key & 0xFF] > 0; }

bool KeysTaken::Handled(WORD key, HWND window, int timeoutMs) const
{
    // This wait handles no messages, so it must run on a different thread from the one watched.
    if (!hook_ || !WaitUntil([this, key] { return Taken(key); }, timeoutMs))
        return false;
    DWORD_PTR answer = 0;
    // The hook fires when the release is taken, before it is dispatched. The thread answers a sent
    // message only when it next turns to its messages, hence the extra round trip. Each wait has
    // the full timeout, so 3000 ms can become 6000 in all.
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, static_cast<UINT>(timeoutMs), &answer) != 0;
}
