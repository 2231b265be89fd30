#include "forms/Application.h"

#include "forms/Form.h"
#include "sys/Exceptions.h"
#include "sys/TextConversion.h"

#include <commctrl.h>

#include <algorithm>

TApplication* Application = nullptr;

namespace {

const wchar_t* const applicationClass = L"TavrelApplication";

// The window state asked for by whoever started the process.
int StartupShowCommand()
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if (!(startup.dwFlags & STARTF_USESHOWWINDOW))
        return SW_SHOWNORMAL;
    switch (startup.wShowWindow) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        return SW_SHOWMINIMIZED;
    case SW_SHOWMAXIMIZED:
        return SW_SHOWMAXIMIZED;
    default:
        return SW_SHOWNORMAL;
    }
}

}  // namespace

std::wstring ErrorDisplayText(const std::wstring& message)
{
    if (!message.empty() && message.back() > L'.')
        return message + L".";
    return message;
}

TApplication::TApplication() { Application = this; }

TApplication::~TApplication()
{
    forms_.clear();
    if (window_)
        DestroyWindow(window_);
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize()
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    icon_ = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    CreateHandle();
}

// The application window owns the forms and carries the taskbar button,
// which is why it has the application's title rather than a form's caption.
void TApplication::CreateHandle()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = icon_;
    windowClass.hIconSm = icon_;
    windowClass.lpszClassName = applicationClass;
    RegisterClassExW(&windowClass);
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
    window_ = CreateWindowExW(0, applicationClass, title_.c_str(),
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS, x, y, 0, 0,
                              nullptr, nullptr, windowClass.hInstance, nullptr);
}

void TApplication::SetTitle(const std::wstring& title)
{
    title_ = title;
    if (window_)
        SetWindowTextW(window_, title_.c_str());
}

void TApplication::Adopt(std::unique_ptr<TForm> form)
{
    TForm* created = form.get();
    forms_.push_back(std::move(form));
    if (!mainForm_)
        mainForm_ = created;
    try {
        created->DoCreate();
    } catch (...) {
        HandleException();
    }
}

void TApplication::ShowMainForm()
{
    if (!mainForm_)
        return;
    const int state = StartupShowCommand();
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    mainForm_->Show(state == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    if (state == SW_SHOWMINIMIZED)
        ShowWindow(window_, SW_MINIMIZE);
}

void TApplication::Run()
{
    ShowMainForm();
    MSG message;
    while (!terminated_ && GetMessageW(&message, nullptr, 0, 0) > 0)
        HandleMessage(message);
}

void TApplication::ProcessMessages()
{
    MSG message;
    while (!terminated_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            terminated_ = true;
            break;
        }
        HandleMessage(message);
    }
}

void TApplication::Terminate()
{
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::Attach(TForm& form) { liveForms_.push_back(&form); }

void TApplication::Detach(TForm& form)
{
    liveForms_.erase(std::remove(liveForms_.begin(), liveForms_.end(), &form), liveForms_.end());
}

void TApplication::HandleMessage(MSG& message)
{
    // A form that takes the message may open or close forms; one that leaves
    // it has done nothing, so counting through the list stays valid.
    for (size_t index = 0; index < liveForms_.size(); ++index)
        if (liveForms_[index]->PreTranslateMessage(message))
            return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void TApplication::HandleException()
{
    try {
        throw;
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        ShowException(error.Message());
    } catch (const std::exception& error) {
        ShowException(AnsiToWide(error.what()));
    } catch (...) {
        ShowException(L"Unknown error");
    }
}

void TApplication::ShowException(const std::wstring& message)
{
    const std::wstring text = ErrorDisplayText(message);
    ModalGuard modal;
    MessageBoxW(window_, text.c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
}

LRESULT CALLBACK TApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Activating the application (its taskbar button) hands the focus on to
    // the main form, the window the user works in.
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && Application && Application->mainForm_ &&
        IsWindowVisible(Application->mainForm_->Handle()) && IsWindowEnabled(Application->mainForm_->Handle())) {
        SetActiveWindow(Application->mainForm_->Handle());
        return 0;
    }
    // The main form goes and comes back with the minimised application.
    if (message == WM_SIZE && Application && Application->mainForm_) {
        HWND main = Application->mainForm_->Handle();
        if (wParam == SIZE_MINIMIZED && IsWindowVisible(main)) {
            ShowWindow(main, SW_HIDE);
            Application->mainHiddenByMinimize_ = true;
        } else if (wParam == SIZE_RESTORED && Application->mainHiddenByMinimize_) {
            Application->mainHiddenByMinimize_ = false;
            ShowWindow(main, SW_SHOW);
        }
        return 0;
    }
    if (message == WM_CLOSE && Application && Application->mainForm_) {
        Application->mainForm_->Close();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

namespace {

struct ThreadWindows {
    HWND except;
    std::vector<HWND>* disabled;
};

BOOL CALLBACK DisableWindow(HWND window, LPARAM context)
{
    auto* windows = reinterpret_cast<ThreadWindows*>(context);
    if (window != windows->except && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        windows->disabled->push_back(window);
    }
    return TRUE;
}

}  // namespace

TApplication::ModalGuard::ModalGuard(HWND except) : active_(GetActiveWindow())
{
    ThreadWindows windows{except, &disabled_};
    EnumThreadWindows(GetCurrentThreadId(), DisableWindow, reinterpret_cast<LPARAM>(&windows));
}

TApplication::ModalGuard::~ModalGuard()
{
    for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it)
        if (IsWindow(*it))
            EnableWindow(*it, TRUE);
    // A system dialog owned by the application window hands the activation
    // to its owner while the forms are still disabled.
    if (active_ && IsWindowVisible(active_) && IsWindowEnabled(active_))
        SetActiveWindow(active_);
}
