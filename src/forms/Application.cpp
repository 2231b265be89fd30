#include "forms/Application.h"

#include "forms/Form.h"
#include "forms/ModalGuard.h"
#include "sys/Exceptions.h"
#include "sys/TextConversion.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

TApplication* Application = nullptr;

namespace {

const wchar_t* const applicationClass = L"TavrelApplication";
const wchar_t* const iconName = L"MAINICON";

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

TApplication::TApplication()
{
    Application = this;
    Register(this);
    SetErrorHandler([this] { HandleException(); });
}

TApplication::~TApplication()
{
    mainForm_ = nullptr;
    idleTasks_.clear();  // before the forms they may act on
    forms_.clear();
    DestroyOwnWindow();  // before the icons that its class shows
    SetErrorHandler(nullptr);
    Register(nullptr);
    if (Application == this)
        Application = nullptr;
}

// The application window owns the forms and carries the taskbar button,
// which is why it has the application's title rather than a form's caption.
void TApplication::Initialize()
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WindowParams params;
    params.text = title_.c_str();
    params.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS;
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
    params.bounds = {x, y, x, y};
    // The main form's big icon at the system's DPI is this one.
    CreateOwnWindow({applicationClass, 0, IconOfSize(GetSystemMetrics(SM_CXICON)), nullptr}, params);
}

HICON TApplication::IconOfSize(int pixels) const
{
    IconHandle& icon = sizedIcons_[pixels];
    if (!icon)
        icon.reset(static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), iconName, IMAGE_ICON, pixels, pixels, LR_DEFAULTCOLOR)));
    return icon.get();
}

void TApplication::SetTitle(const std::wstring& title)
{
    title_ = title;
    if (Handle())
        SetWindowTextW(Handle(), title_.c_str());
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
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    mainForm_->Show(state == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    if (state == SW_SHOWMINIMIZED)
        ShowWindow(Handle(), SW_MINIMIZE);
}

void TApplication::Run()
{
    ShowMainForm();
    Loop(nullptr, true);
}

void TApplication::RunUntil(const std::function<bool()>& done) { Loop(done, true); }

void TApplication::ProcessMessages() { Loop(nullptr, false); }

void TApplication::Loop(const std::function<bool()>& done, bool wait)
{
    MSG message;
    while (!terminated_ && !(done && done())) {
        if (RunIdleTasks())
            continue;
        if (wait) {
            if (GetMessageW(&message, nullptr, 0, 0) <= 0)
                terminated_ = true;
        } else if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            return;
        } else if (message.message == WM_QUIT) {
            terminated_ = true;
        }
        if (!terminated_)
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

void TApplication::WhenIdle(std::function<void()> task) { idleTasks_.push_back(std::move(task)); }

bool TApplication::RunIdleTasks()
{
    MSG message;
    if (idleTasks_.empty() || PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE))
        return false;
    for (const std::function<void()>& task : std::exchange(idleTasks_, {})) {
        try {
            task();
        } catch (...) {
            HandleException();
        }
    }
    return true;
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
    MessageBoxW(Handle(), text.c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
}

LRESULT TApplication::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The main form's window, asked for only by the messages that pass on to it.
    const auto main = [this] { return mainForm_ ? mainForm_->Handle() : nullptr; };
    switch (message) {
    // Activating the application (its taskbar button) hands the focus on to
    // the main form, the window the user works in.
    case WM_ACTIVATE:
        if (HWND form = main(); LOWORD(wParam) != WA_INACTIVE && form && IsWindowVisible(form) && IsWindowEnabled(form)) {
            SetActiveWindow(form);
            return 0;
        }
        break;
    // The main form goes and comes back with the minimised application.
    case WM_SIZE: {
        HWND form = main();
        if (!form)
            break;
        if (wParam == SIZE_MINIMIZED && IsWindowVisible(form)) {
            ShowWindow(form, SW_HIDE);
            mainHiddenByMinimize_ = true;
        } else if (wParam == SIZE_RESTORED && mainHiddenByMinimize_) {
            mainHiddenByMinimize_ = false;
            ShowWindow(form, SW_SHOW);
        }
        return 0;
    }
    case WM_CLOSE:
        if (!mainForm_)
            break;
        mainForm_->Close();
        return 0;
    }
    return DefaultProc(message, wParam, lParam);
}
