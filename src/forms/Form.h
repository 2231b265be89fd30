#pragma once
// TForm: a top-level window with the program's font and colour, a border
// style, a placement rule, an optional menu bar and its controls. Its sizes
// are given at 96 DPI; it draws itself at the DPI of the monitor it is on,
// and makes its font and sizes again when it moves to one of another DPI.

#include "forms/ControlHost.h"
#include "forms/Gdi.h"
#include "forms/Window.h"

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

class TMainMenu;

enum class TBorderStyle {
    Sizeable,  // caption icon, minimise, maximise and close boxes
    Dialog,    // fixed size, close box only, no caption icon, window menu of Move and Close
};

enum class TPosition {
    // Centred at the first showing, later where it was; the top left corner
    // is kept on the screen (the main form's monitor's work area).
    ScreenCenter,    // on the primary screen
    MainFormCenter,  // on the main form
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

class TForm : public TWindow, public TControlHost {
public:
    explicit TForm(const FormSettings& settings);
    ~TForm() override;

    // The window; null until the form is first shown or CreateWindows is
    // called, so that a form that is never shown costs no windows.
    HWND Handle() const override { return TWindow::Handle(); }
    // Makes the window with its menu bar and its controls' windows, once.
    void CreateWindows();
    HFONT FontHandle() const override { return font_.get(); }
    int Dpi() const override { return dpi_; }

    void Show(int showCommand = SW_SHOWNORMAL);
    // Shows the form with every other window of the program disabled, and
    // returns when it closes.
    void ShowModal();
    // The main form ends the application; any other form is hidden.
    void Close();

    // Given at 96 DPI.
    void SetClientSize(int width, int height);
    // The menu bar, attached now or when the window is made.
    void SetMenu(TMainMenu& menu);
    int AddControl(TWinControl& control) override;
    // Gives the control the focus, now or when the form is next activated.
    void FocusControl(const TWinControl& control);
    TWinControl* NoteFocus(TWinControl& control) override;

    // Runs the creation handler; called once the form's components exist.
    void DoCreate();
    // Shortcuts and dialog keys, before the message reaches its window.
    bool PreTranslateMessage(MSG& message);

    std::function<void()> OnCreate;
    std::function<void()> OnShow;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Font MakeFont() const;
    // Font, controls and icons for a new DPI; the window's own size is the caller's.
    void UseDpi(int dpi);
    // Moved to a monitor of `dpi`: the system suggests where the window goes.
    void MoveToDpi(int dpi, const RECT& suggested);
    // The outer size the window takes at `dpi`, which the system asks for
    // before it suggests a rectangle there; `pending` is the size it is
    // about to have at its present DPI.
    SIZE ScaledOuterSize(int dpi, SIZE pending) const;
    void SetIcons();
    // The settings' size at `dpi`, the form's own by default.
    SIZE OuterSize() const { return OuterSizeAt(dpi_); }
    SIZE OuterSizeAt(int dpi) const;
    // Gives the window the size that the settings ask for.
    void ApplySize();
    POINT FirstPlace(SIZE size) const;
    void PlaceAtFirstShowing();
    void AlignControls();
    void RestoreFocus();
    bool IsOwnMessage(const MSG& message) const;
    bool IsMainForm() const;
    TWinControl* ControlOf(HWND child) const;

    FormSettings settings_;
    int dpi_;
    Font font_;
    TMainMenu* menu_ = nullptr;
    std::map<int, TWinControl*> controls_;
    int nextControlId_ = 100;
    TWinControl* focusedControl_ = nullptr;  // the control that has or last had the focus
    const TWinControl* focusRequest_ = nullptr;
    bool placed_ = false;
    bool modal_ = false;
    bool modalDone_ = false;
    // A move to another DPI under way, and one that came during it.
    struct DpiMove {
        int dpi;
        RECT suggested;
    };
    bool movingToDpi_ = false;
    std::optional<DpiMove> nextDpiMove_;
};
