#pragma once
// What a control needs of the form that it sits on, and nothing more: the
// window to be a child of, the font and the DPI it is drawn at, a place in
// the tab order, and a note of the focus coming to it.

#include <windows.h>

class TWinControl;

class TControlHost {
public:
    // The host's window; null until it is made.
    virtual HWND Handle() const = 0;
    virtual HFONT FontHandle() const = 0;
    // The DPI that the host's window is drawn at; the font is made for it.
    virtual int Dpi() const = 0;
    // Takes the control into the tab order and gives its id; the host calls
    // the control's MakeWindow with its window and that id: at once when it has one,
    // otherwise when that is first made.
    virtual int AddControl(TWinControl& control) = 0;
    // The control has the focus now; returns the control that had it before
    // (null at first).
    virtual TWinControl* NoteFocus(TWinControl& control) = 0;

protected:
    ~TControlHost() = default;
};
