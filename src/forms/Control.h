#pragma once
// TWinControl: a child window of a form, with the form's font, its id in the
// form, and a window procedure of its own in front of the system's. Its
// window is made together with the form's, when that is first needed.

#include <windows.h>

#include <string>

class TForm;

enum class TAlign { None, Client };

// A control's place on its form as the designer gives it: left, top, size.
inline RECT Bounds(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

class TWinControl {
public:
    virtual ~TWinControl();
    TWinControl(const TWinControl&) = delete;
    TWinControl& operator=(const TWinControl&) = delete;

    // The window, made first if the form has none yet.
    HWND Handle() const;
    bool HandleAllocated() const { return window_ != nullptr; }
    int Id() const { return id_; }
    TForm& Parent() const { return parent_; }
    void SetFocus() const { ::SetFocus(Handle()); }
    bool Enabled() const { return IsWindowEnabled(Handle()) != FALSE; }
    void SetEnabled(bool enabled) const { EnableWindow(Handle(), enabled); }
    // The window's text: an edit box's contents, a label's or button's caption.
    std::wstring Text() const;
    // Size, and place in the form's client area.
    SIZE Size() const;
    void MoveTo(int left, int top) const;

    // A notification from the control to its form (BN_CLICKED, EN_CHANGE, …).
    virtual void Command(WORD) {}
    virtual LRESULT DrawItem(const DRAWITEMSTRUCT&) { return FALSE; }
    // Enter while the control has the focus in a modal form; true when it acted.
    virtual bool PressReturn() { return false; }
    // Colours for a static control's text; null leaves the form's default.
    virtual HBRUSH CtlColor(HDC) { return nullptr; }

    TAlign align = TAlign::None;

protected:
    explicit TWinControl(TForm& parent);
    // Joins the form with the window that it will be given; called once by
    // each control's constructor, last.
    void CreateHandle(const wchar_t* className, const wchar_t* text, DWORD style, RECT bounds, DWORD exStyle = 0);
    // Settings that need the window, applied as soon as it exists.
    virtual void HandleCreated() {}
    // Messages to the control; the default passes them to the system's procedure.
    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The focus has just come to this control, and another control of its
    // form (or none yet) had it before.
    virtual void Enter() {}

private:
    friend class TForm;
    void CreateWindowHandle(HWND parentWindow);

    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    TForm& parent_;
    HWND window_ = nullptr;
    int id_ = 0;
    struct CreationParams {
        const wchar_t* className;
        std::wstring text;
        DWORD style, exStyle;
        RECT bounds;
    } params_{};
};
