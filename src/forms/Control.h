#pragma once
// TWinControl: a child window of a form, with the form's font, its id in the
// form, and a window procedure of its own in front of the system's. Its
// window is made together with the form's (TForm::CreateWindows, which
// showing the form calls), or at once when the control joins a form that
// already has its window. Until then it keeps its text, place and enabled
// state, and its getters answer from them. Its place and size are given at
// 96 DPI and the window has them at its form's DPI.

#include "forms/ControlHost.h"
#include "forms/Window.h"

#include <windows.h>

#include <string>

enum class TAlign { None, Client };

// A control's place on its form as the designer gives it: left, top, size.
inline RECT Bounds(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

class TWinControl : public TWindow {
public:
    // Handle() is null until the form makes the window; RequiredHandle()
    // raises then (see TWindow).
    bool HandleAllocated() const { return Handle() != nullptr; }
    int Id() const { return id_; }
    TControlHost& Parent() const { return parent_; }
    void SetFocus() const { ::SetFocus(RequiredHandle()); }
    bool Enabled() const;
    void SetEnabled(bool enabled);
    // The window's text: an edit box's contents, a label's or button's caption.
    std::wstring Text() const;
    // Size in pixels, at the form's DPI.
    virtual SIZE Size() const;
    // A new place in the form's client area, given at 96 DPI.
    void MoveTo(int left, int top);

    // Enter while the control has the focus in a modal form; true when it acted.
    virtual bool PressReturn() { return false; }

    // Made by the host, as a child of its window with the id it gave; then
    // HandleCreated.
    void MakeWindow(HWND parentWindow, int id);
    // The host's DPI or font has changed: the window takes the new font and
    // its place and size at the new DPI; then DpiChanged.
    void ApplyDpi();
    // Around a move of the host to a monitor of another DPI, while the host
    // and its controls take their new sizes: what the control shows stays.
    virtual void BeforeDpiChange() {}
    virtual void AfterDpiChange() {}

    TAlign align = TAlign::None;

protected:
    explicit TWinControl(TControlHost& parent);
    // Describes the window and joins the host, which makes the window now or
    // with its own; called once by each control's constructor, last.
    void DefineWindow(const wchar_t* className, const wchar_t* text, DWORD style, RECT bounds, DWORD exStyle = 0);
    // Settings that need the window, applied as soon as it exists.
    virtual void HandleCreated() {}
    // Whatever else the control draws at its host's DPI, made again for a new one.
    virtual void DpiChanged() {}
    // A length given at 96 DPI, at the host's DPI.
    int Scaled(int value) const;
    // Replaces the text, in the window or in what it will be made with.
    void ReplaceText(const std::wstring& text);
    // The focus has just come to this control, and another control of its
    // form (or none yet) had it before.
    virtual void Enter() {}

    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The control's own messages, after the focus has been noted.
    virtual LRESULT ControlProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    // The designer's bounds at the host's DPI.
    RECT ScaledBounds() const;

    TControlHost& parent_;
    int id_ = 0;
    struct CreationParams {
        const wchar_t* className;
        std::wstring text;
        DWORD style, exStyle;
        RECT bounds;  // at 96 DPI
        bool enabled = true;
    } params_{};
};
