#pragma once
// TWinControl: a child window of a form, with the form's font, its id in the
// form, and a window procedure of its own in front of the system's.

#include <windows.h>

class TForm;

enum class TAlign { None, Client };

// A control's place on its form as the designer gives it: left, top, size.
inline RECT Bounds(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

class TWinControl {
public:
    virtual ~TWinControl();
    TWinControl(const TWinControl&) = delete;
    TWinControl& operator=(const TWinControl&) = delete;

    HWND Handle() const { return window_; }
    int Id() const { return id_; }
    TForm& Parent() const { return parent_; }
    void SetFocus() const { ::SetFocus(window_); }
    bool Enabled() const { return IsWindowEnabled(window_) != FALSE; }
    void SetEnabled(bool enabled) const { EnableWindow(window_, enabled); }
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
    void CreateHandle(const wchar_t* className, const wchar_t* text, DWORD style, RECT bounds, DWORD exStyle = 0);
    // Messages to the control; the default passes them to the system's procedure.
    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The focus has just come to this control, and another control of its
    // form (or none yet) had it before.
    virtual void Enter() {}

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    TForm& parent_;
    HWND window_ = nullptr;
    int id_ = 0;
};
