#pragma once
// Driving the program's real windows as a person would: keys and mouse
// clicks through SendInput, while the program's message loop runs.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

// Handles the messages waiting, and returns.
void ProcessMessages();
// Runs the application's message handling for a while.
void Pump(int milliseconds = 150);
// Pumps until `done` holds or the time is up; returns whether it held.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000);

// Presses the keys in order and releases them in reverse: {VK_CONTROL, 'A'}.
void SendKeys(std::initializer_list<WORD> keys);
// The same, then lets the program handle them.
void PressKeys(std::initializer_list<WORD> keys);
// The same, for a test that shows the keys did nothing: on the program's
// thread, outside a menu's loop, waits until the program has taken the last
// release from its queue and handled what waits after it.
void PressKeysUntilTaken(std::initializer_list<WORD> keys);
// Opens a menu by its keys and chooses an entry by its access key, typed
// ahead so that the menu's own loop reads it.
void ChooseFromMenu(std::initializer_list<WORD> openKeys, WORD accessKey);
void TypeText(const std::wstring& text);
// The same without handling them: for a second thread, while the program's
// thread sits in a modal loop of the system's (a common dialog).
void SendText(const std::wstring& text);
// Waits, without handling messages, until `done` holds; returns whether it did.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 3000);
// A visible top-level window of the thread with the given class, other than `except`.
HWND FindVisibleWindow(DWORD threadId, const wchar_t* className, HWND except = nullptr);
// These three also work from a second thread while the program's thread
// sits in a modal loop.
void ClickAt(HWND window, POINT clientPoint, bool rightButton = false);
void DoubleClickAt(HWND window, POINT clientPoint);
void MoveMouseTo(HWND window, POINT clientPoint);

// The middle of a window's close box, in its client coordinates.
POINT CloseBoxOf(HWND window);
// A child window's rectangle in its parent's client coordinates.
RECT BoundsInParent(HWND child);

std::wstring WindowText(HWND window);
std::wstring ClassOf(HWND window);
// A rectangle of what a device context shows (a window's, or a memory one
// with its bitmap), top row first, one 32-bit value per pixel.
std::vector<std::uint32_t> PixelsOf(HDC source, const RECT& area);
// What the system draws for `text` in a list's font and colours, in a line
// of the list's size from where the list draws a line's text: the pixels
// from there to the line's end.
std::vector<std::uint32_t> SystemDrawing(const std::wstring& text, HFONT font, SIZE line, int textLeft);

// While it lives, notes each release of a key that a thread of this process
// takes from its queue: proof that the thread had the key, for tests that
// show a key did nothing.
class KeysTaken {
public:
    explicit KeysTaken(DWORD threadId);
    ~KeysTaken();
    KeysTaken(const KeysTaken&) = delete;
    KeysTaken& operator=(const KeysTaken&) = delete;

    // Whether the thread has taken the release of `key` since this object was made.
    bool Taken(WORD key) const;
    // Waits until the thread has taken the release of `key` since this
    // object was made, and has handled it: it has answered a message sent
    // to `window` (one of its own) after it. Returns whether that happened in time.
    bool Handled(WORD key, HWND window, int timeoutMs = 3000) const;

private:
    static LRESULT CALLBACK Taking(int code, WPARAM key, LPARAM flags);
    HHOOK hook_;
};

// Watches from a second thread for a window of the given class to appear
// among the top-level windows of the test's thread, then runs `act` on it
// there (reading it, pressing its buttons). The thread ends with the object.
class WindowWatcher {
public:
    WindowWatcher(const wchar_t* className, std::function<void(HWND)> act, int timeoutMs = 5000);
    ~WindowWatcher();
    WindowWatcher(const WindowWatcher&) = delete;
    WindowWatcher& operator=(const WindowWatcher&) = delete;
    bool Seen() const { return seen_; }
    bool Finished() const { return finished_; }
    // Waits, without handling messages, until `act` has returned: what it
    // read is only complete then, although the window it closed may be gone
    // before.
    bool WaitFinished(int timeoutMs = 3000) const
    {
        return WaitUntil([this] { return finished_.load(); }, timeoutMs);
    }

private:
    std::atomic<bool> seen_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Runs `script` on this thread inside the modal loop of the dialog that
// `dialog` names (its window may be made only as it opens) as soon as that
// dialog is up and active, so that the script drives it with keys and
// clicks as the test thread does elsewhere. A dialog only disappears once
// its modal loop has ended, after the script: ClosedByItself() tells whether
// it did. One that the script leaves open is closed then, so that the modal
// showing returns.
class ModalScript {
public:
    ModalScript(std::function<HWND()> dialog, std::function<void()> script);
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;
    bool Ran() const { return ran_; }
    bool ClosedByItself() const { return ran_ && !leftOpen_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void RunScript();
    void CloseIfLeftOpen();

    std::function<HWND()> dialog_;
    std::function<void()> script_;
    UINT_PTR timer_ = 0;
    bool ran_ = false;
    bool leftOpen_ = false;
};

// A message box as the watcher found it.
struct MessageBoxSeen {
    std::wstring title;
    std::wstring text;
    bool hasErrorIcon = false;
    int buttons = 0;
    bool mainWindowEnabled = true;
    bool mainWindowVisible = false;
};

// Reads a message box (or any #32770 dialog) and presses its first button.
MessageBoxSeen ReadAndClose(HWND dialog, HWND mainWindow);
