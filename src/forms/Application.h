#pragma once
// TApplication: the program's title and hidden application window, its
// forms, the message loop and the application-wide error display. It is the
// forms' owner, and registers itself and its error display when it starts.

#include "forms/FormOwner.h"
#include "forms/Window.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TApplication : public TWindow, public TFormOwner {
public:
    TApplication();
    ~TApplication() override;

    // Makes the application window; raises when it cannot be made.
    void Initialize();
    void SetTitle(const std::wstring& title);
    HWND Handle() const override { return TWindow::Handle(); }
    HICON IconOfSize(int pixels) const override;

    // Creates a form, hidden, and keeps it until the application ends. The
    // first form created is the main form. Its creation handler runs here;
    // an error in it is shown and creation goes on.
    template <typename Form>
    void CreateForm(Form*& reference)
    {
        auto form = std::make_unique<Form>();
        reference = form.get();
        Adopt(std::move(form));
    }

    TForm* MainForm() const override { return mainForm_; }
    void Attach(TForm& form) override;
    void Detach(TForm& form) override;

    // Shows the main form in the state the process was started with.
    void ShowMainForm();
    // Shows the main form and runs the message loop until it closes.
    void Run();
    void RunUntil(const std::function<bool()>& done) override;
    // Handles the messages waiting now, as the loop does.
    void ProcessMessages();
    // Runs `task` once, when the message loop next finds no message waiting
    // (at start-up: once the windows shown have painted). What it raises
    // goes to the error display.
    void WhenIdle(std::function<void()> task);
    bool Terminated() const { return terminated_; }
    void Terminate() override;

    // The error display. Call from inside a catch block.
    void HandleException();
    void ShowException(const std::wstring& message);

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Adopt(std::unique_ptr<TForm> form);
    // The one message loop: takes each message through the forms' shortcuts
    // and dialog keys, then dispatches it, until `done` holds or the
    // application ends; without `wait`, also when no message is waiting.
    void Loop(const std::function<bool()>& done, bool wait);
    void HandleMessage(MSG& message);
    // Runs the tasks waiting for an idle loop, when no message waits; whether
    // it ran any.
    bool RunIdleTasks();

    std::wstring title_;
    mutable std::map<int, IconHandle> sizedIcons_;
    std::vector<std::unique_ptr<TForm>> forms_;
    std::vector<TForm*> liveForms_;
    std::vector<std::function<void()>> idleTasks_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool mainHiddenByMinimize_ = false;
};

extern TApplication* Application;

// The error display's text: a period is appended when the message is not
// empty and its last character's code is above that of '.'.
std::wstring ErrorDisplayText(const std::wstring& message);
