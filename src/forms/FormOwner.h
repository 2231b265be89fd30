#pragma once
// What the forms need of the application that owns them: the hidden window
// that owns every form and system dialog (and carries the taskbar button),
// the program's icon, the main form, and the message loop, which also runs
// every modal showing. The application registers itself once.

#include <windows.h>

#include <functional>

class TForm;

class TFormOwner {
public:
    virtual HWND Handle() const = 0;
    // The program's icon drawn for a size in pixels (its image of that size
    // where it has one); it stays the owner's.
    virtual HICON IconOfSize(int pixels) const = 0;
    virtual TForm* MainForm() const = 0;
    // Every form that exists sees the messages first, for its shortcuts and
    // dialog keys; forms add and remove themselves.
    virtual void Attach(TForm& form) = 0;
    virtual void Detach(TForm& form) = 0;
    // Runs the message loop until `done` holds or the application ends.
    virtual void RunUntil(const std::function<bool()>& done) = 0;
    virtual void Terminate() = 0;

    // The registered owner; null while there is none.
    static TFormOwner* Current() { return current_; }

protected:
    TFormOwner() = default;
    ~TFormOwner() = default;
    static void Register(TFormOwner* owner) { current_ = owner; }

private:
    static inline TFormOwner* current_ = nullptr;
};
