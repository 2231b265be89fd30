#pragma once
// TApplication: the program's title and hidden application window, its
// forms, the message loop, modal state and the application-wide error
// display.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class Exception;
class TForm;

class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize();
    void SetTitle(const std::wstring& title);
    const std::wstring& Title() const { return title_; }
    HWND Handle() const { return window_; }
    HICON Icon() const { return icon_; }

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

    TForm* MainForm() const { return mainForm_; }

    // Every form that exists sees the messages first, for its shortcuts and
    // dialog keys; forms add and remove themselves.
    void Attach(TForm& form);
    void Detach(TForm& form);

    // Shows the main form in the state the process was started with.
    void ShowMainForm();
    // Shows the main form and runs the message loop until it closes.
    void Run();
    // Handles the messages waiting now, as the loop does.
    void ProcessMessages();
    bool Terminated() const { return terminated_; }
    void Terminate();

    // Takes one message through shortcuts, dialog keys and dispatch.
    void HandleMessage(MSG& message);

    // The error display. Call from inside a catch block.
    void HandleException();
    void ShowException(const std::wstring& message);

    // While a modal window is up, every other window of the program is
    // disabled. The guard enables them again when it goes, and gives the
    // activation back to the window that had it.
    class ModalGuard {
    public:
        explicit ModalGuard(HWND except = nullptr);
        ~ModalGuard();
        ModalGuard(const ModalGuard&) = delete;
        ModalGuard& operator=(const ModalGuard&) = delete;

    private:
        std::vector<HWND> disabled_;
        HWND active_;
    };

private:
    void Adopt(std::unique_ptr<TForm> form);
    void CreateHandle();
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::wstring title_;
    HWND window_ = nullptr;
    HICON icon_ = nullptr;
    std::vector<std::unique_ptr<TForm>> forms_;
    std::vector<TForm*> liveForms_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool mainHiddenByMinimize_ = false;
};

extern TApplication* Application;

// The error display's text: a period is appended when the message is not
// empty and its last character's code is above that of '.'.
std::wstring ErrorDisplayText(const std::wstring& message);
