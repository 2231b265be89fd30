#pragma once
// TWindow: the base of every window the forms layer makes, forms and
// controls alike. It owns the window (a child window through its parent's),
// keeps the object's pointer in a property of the window (SetPropW),
// dispatches messages to WndProc, catches whatever a handler throws before it
// reaches the system, and hands messages that a child sends its parent back
// to that child's object (Reflected).

#include "sys/Handles.h"

#include <windows.h>

#include <functional>
#include <optional>

// What the window base calls from inside a catch block when a message
// handler throws; the application registers its error display once.
using ErrorHandler = std::function<void()>;
void SetErrorHandler(ErrorHandler handler);
// Hands the error being caught to that display, as the window base does;
// call from inside a catch block. Nothing escapes it.
void ReportCurrentError();

// How a window is made: class, text, styles, place and parent.
struct WindowParams {
    const wchar_t* className = nullptr;
    const wchar_t* text = L"";
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT bounds{};  // in the parent's client area, or on the screen
    HWND parent = nullptr;  // the parent of a child window, the owner of a top-level one
    int id = 0;             // a child's id
    MenuHandle menu;        // a top-level window's menu bar, given up to the window once it is made
};

// A window class of ours, whose windows reach their object from WM_NCCREATE on.
struct WindowClass {
    const wchar_t* name;
    UINT style = 0;
    HICON icon = nullptr;
    HBRUSH background = nullptr;
};

class TWindow {
public:
    virtual ~TWindow();
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // The object of one of our windows; null for any other window.
    static TWindow* FromHandle(HWND window);

    // The window: null until it is made, and after it is gone.
    HWND Handle() const { return window_.get(); }
    // The same, for what cannot be done without the window: before it is
    // made, asking is a programming error, and raises std::logic_error.
    HWND RequiredHandle() const;

protected:
    TWindow() = default;

    // A window of our own class (registered at its first use), bound to this
    // object at WM_NCCREATE through the creation parameter. The window's very
    // first message, WM_GETMINMAXINFO, comes before that and goes to the
    // system's default procedure. Raises EOSError when the class or the
    // window cannot be made.
    void CreateOwnWindow(const WindowClass& windowClass, WindowParams& params);
    // A window of a system class (BUTTON, EDIT, LISTBOX…), subclassed as soon
    // as it exists; its creation messages are the system's own.
    void CreateSystemWindow(WindowParams& params);

    // Destroys the window now, with its children.
    void DestroyOwnWindow() { window_.reset(); }

    // Messages to this window; the default is the class's own procedure.
    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A message that this window sent its parent (WM_COMMAND, WM_NOTIFY,
    // WM_DRAWITEM, WM_CTLCOLOR…), handed back to it; nullopt leaves it to the parent.
    virtual std::optional<LRESULT> Reflected(UINT, WPARAM, LPARAM) { return std::nullopt; }

private:
    static LRESULT CALLBACK OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self);
    void Bind(HWND window);
    void Unbind();
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    std::optional<LRESULT> ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam);

    WindowHandle window_;
    bool subclassed_ = false;
    MenuHandle* menuOnTheWay_ = nullptr;  // the bar of a window being made, until the window has it
};
