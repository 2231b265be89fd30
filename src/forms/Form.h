#pragma once
// TForm: a top-level window with the program's font and colour, a border
// style, a placement rule, an optional menu bar and its controls.

#include "forms/Gdi.h"

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

class TMainMenu;
class TWinControl;

enum class TBorderStyle {
    Sizeable,  // caption icon, minimise, maximise and close boxes
    Dialog,    // fixed size, close box only, no caption icon, window menu of Move and Close
};

enum class TPosition {
    ScreenCenter,    // centred on the primary screen at the first showing
    MainFormCenter,  // centred on the main form at the first showing, later where it was
};

struct FormSettings {
    std::wstring caption;
    int width = 0;
    int height = 0;
    bool sizeIsClientArea = false;  // otherwise the outer size, frame included
    TBorderStyle borderStyle = TBorderStyle::Sizeable;
    TPosition position = TPosition::ScreenCenter;
    bool showIcon = true;
    bool messageFont = false;  // the system's message font instead of the forms' own
};

// A dialog given by its client size: fixed frame with a close box, no
// caption icon, centred on the main form at its first showing.
FormSettings DialogSettings(const std::wstring& caption, int clientWidth, int clientHeight);

class TForm {
public:
    explicit TForm(const FormSettings& settings);
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    // The window, made with its controls' windows when first needed: a form
    // that is never shown costs no windows.
    HWND Handle()
    {
        HandleNeeded();
        return window_;
    }
    void HandleNeeded();
    HFONT FontHandle() const { return font_.get(); }

    void Show(int showCommand = SW_SHOWNORMAL);
    // Shows the form with every other window of the program disabled, and
    // returns when it closes.
    void ShowModal();
    // The main form ends the application; any other form is hidden.
    void Close();

    void SetClientSize(int width, int height);
    void SetMenu(TMainMenu& menu);
    // Takes the control into the tab order; it gets its window with the form's.
    void AddControl(TWinControl& control);
    // Gives the control the focus, now or when the form is next activated.
    void FocusControl(const TWinControl& control);
    // Records that the control has the focus; returns the form's control
    // that had it before (null at first).
    TWinControl* NoteFocus(TWinControl& control);

    // Runs the creation handler; called once the form's components exist.
    void DoCreate();
    // Shortcuts and dialog keys, before the message reaches its window.
    bool PreTranslateMessage(MSG& message);

    std::function<void()> OnCreate;
    std::function<void()> OnShow;

protected:
    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void PlaceAtFirstShowing();
    void AlignControls();
    void RestoreFocus();
    bool IsOwnMessage(const MSG& message) const;
    bool IsMainForm() const;
    void Command(WPARAM wParam, LPARAM lParam);
    TWinControl* ControlById(UINT id) const;
    TWinControl* ControlOf(HWND child) const;

    FormSettings settings_;
    HWND window_ = nullptr;
    Font font_;
    Brush background_;
    TMainMenu* menu_ = nullptr;
    std::map<UINT, TWinControl*> controls_;
    UINT nextControlId_ = 100;
    TWinControl* focusedControl_ = nullptr;  // the control that has or last had the focus
    const TWinControl* focusRequest_ = nullptr;
    bool placed_ = false;
    bool modal_ = false;
    bool modalDone_ = false;
};
