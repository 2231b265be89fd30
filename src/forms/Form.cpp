#include "forms/Form.h"

#include "forms/Application.h"
#include "forms/Control.h"
#include "forms/Menus.h"

#include <algorithm>

namespace {

const wchar_t* const formClass = L"TavrelForm";

void RegisterFormClass()
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = formClass;
    RegisterClassExW(&windowClass);
    registered = true;
}

DWORD StyleOf(TBorderStyle border)
{
    return border == TBorderStyle::Sizeable ? WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN
                                            : WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
}

DWORD ExStyleOf(TBorderStyle border) { return border == TBorderStyle::Dialog ? WS_EX_DLGMODALFRAME : 0; }

// A dialog's window menu holds Move and Close alone.
void TrimSystemMenu(HWND window)
{
    HMENU menu = GetSystemMenu(window, FALSE);
    for (int index = GetMenuItemCount(menu) - 1; index >= 0; --index) {
        const UINT command = GetMenuItemID(menu, index);
        if (command != SC_MOVE && command != SC_CLOSE)
            DeleteMenu(menu, static_cast<UINT>(index), MF_BYPOSITION);
    }
}

int NotNegative(int coordinate) { return std::max(coordinate, 0); }

}  // namespace

FormSettings DialogSettings(const std::wstring& caption, int clientWidth, int clientHeight)
{
    FormSettings settings;
    settings.caption = caption;
    settings.width = clientWidth;
    settings.height = clientHeight;
    settings.sizeIsClientArea = true;
    settings.borderStyle = TBorderStyle::Dialog;
    settings.position = TPosition::MainFormCenter;
    settings.showIcon = false;
    return settings;
}

TForm::TForm(const FormSettings& settings)
    : settings_(settings), font_(settings.messageFont ? CreateMessageFont() : CreateFormFont())
{
    if (Application)
        Application->Attach(*this);
}

void TForm::HandleNeeded()
{
    if (window_)
        return;
    RegisterFormClass();
    RECT bounds{0, 0, settings_.width, settings_.height};
    const DWORD style = StyleOf(settings_.borderStyle), exStyle = ExStyleOf(settings_.borderStyle);
    if (settings_.sizeIsClientArea)
        AdjustWindowRectEx(&bounds, style, FALSE, exStyle);
    HWND owner = Application ? Application->Handle() : nullptr;
    window_ = CreateWindowExW(exStyle, formClass, settings_.caption.c_str(), style, 0, 0, bounds.right - bounds.left,
                              bounds.bottom - bounds.top, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StaticWndProc));
    if (settings_.borderStyle == TBorderStyle::Dialog)
        TrimSystemMenu(window_);
    if (settings_.showIcon && Application && Application->Icon()) {
        SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Application->Icon()));
        SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Application->Icon()));
    }
    for (const auto& [id, control] : controls_)
        control->CreateWindowHandle(window_);
}

TForm::~TForm()
{
    if (Application)
        Application->Detach(*this);
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate();
}

void TForm::SetClientSize(int width, int height)
{
    RECT bounds{0, 0, width, height};
    AdjustWindowRectEx(&bounds, StyleOf(settings_.borderStyle), menu_ != nullptr, ExStyleOf(settings_.borderStyle));
    SetWindowPos(Handle(), nullptr, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetMenu(TMainMenu& menu)
{
    menu_ = &menu;
    ::SetMenu(Handle(), menu.CreateHandle());
    // A form given by its client size keeps that size with the menu bar added.
    if (settings_.sizeIsClientArea) {
        RECT bounds{0, 0, settings_.width, settings_.height};
        AdjustWindowRectEx(&bounds, StyleOf(settings_.borderStyle), TRUE, ExStyleOf(settings_.borderStyle));
        SetWindowPos(window_, nullptr, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TForm::AddControl(TWinControl& control)
{
    const UINT id = nextControlId_++;
    controls_[id] = &control;
    control.id_ = static_cast<int>(id);
    if (window_)
        control.CreateWindowHandle(window_);
}

TWinControl* TForm::ControlById(UINT id) const
{
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

TWinControl* TForm::ControlOf(HWND child) const
{
    return GetParent(child) == window_ ? ControlById(static_cast<UINT>(GetDlgCtrlID(child))) : nullptr;
}

void TForm::FocusControl(const TWinControl& control)
{
    if (GetActiveWindow() == Handle()) {
        focusRequest_ = nullptr;
        ::SetFocus(control.Handle());
    } else {
        focusRequest_ = &control;
    }
}

TWinControl* TForm::NoteFocus(TWinControl& control) { return std::exchange(focusedControl_, &control); }

bool TForm::IsMainForm() const { return Application && Application->MainForm() == this; }

void TForm::PlaceAtFirstShowing()
{
    if (placed_)
        return;
    placed_ = true;
    RECT own;
    GetWindowRect(window_, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (settings_.position == TPosition::MainFormCenter && Application && Application->MainForm())
        GetWindowRect(Application->MainForm()->Handle(), &area);
    const int x = area.left + (area.right - area.left - width) / 2;
    const int y = area.top + (area.bottom - area.top - height) / 2;
    SetWindowPos(window_, nullptr, NotNegative(x), NotNegative(y), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Show(int showCommand)
{
    HandleNeeded();
    PlaceAtFirstShowing();
    AlignControls();
    if (OnShow)
        OnShow();
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
}

void TForm::ShowModal()
{
    modal_ = true;
    modalDone_ = false;
    {
        TApplication::ModalGuard guard(window_);
        Show();
        SetForegroundWindow(window_);
        MSG message;
        while (!modalDone_) {
            if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
                PostQuitMessage(0);
                break;
            }
            Application->HandleMessage(message);
        }
    }
    // The others are enabled again first, so that activation returns to them.
    ShowWindow(window_, SW_HIDE);
    modal_ = false;
}

void TForm::Close()
{
    if (!window_)
        return;
    if (IsMainForm()) {
        DestroyWindow(window_);
        return;
    }
    if (modal_)
        modalDone_ = true;
    else
        ShowWindow(window_, SW_HIDE);
}

void TForm::AlignControls()
{
    RECT client;
    GetClientRect(window_, &client);
    for (const auto& [id, control] : controls_)
        if (control->align == TAlign::Client)
            MoveWindow(control->Handle(), 0, 0, client.right, client.bottom, TRUE);
}

// The focus comes back with the form to the control asked for meanwhile,
// else to the one that had it last, or at first to the first in tab order.
void TForm::RestoreFocus()
{
    const TWinControl* target = std::exchange(focusRequest_, nullptr);
    if (!target)
        target = focusedControl_;
    if (HWND window = target ? target->Handle() : GetNextDlgTabItem(window_, nullptr, FALSE))
        ::SetFocus(window);
}

bool TForm::IsOwnMessage(const MSG& message) const
{
    return message.hwnd == window_ || IsChild(window_, message.hwnd);
}

bool TForm::PreTranslateMessage(MSG& message)
{
    if (!IsOwnMessage(message) || !IsWindowEnabled(window_))
        return false;
    if (menu_ && menu_->Accelerators() && TranslateAcceleratorW(window_, menu_->Accelerators(), &message))
        return true;
    if (!modal_)
        return false;
    // A modal form has no default button: Enter presses a focused button
    // and nothing else.
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        if (TWinControl* focused = ControlOf(GetFocus()))
            focused->PressReturn();
        return true;
    }
    return IsDialogMessageW(window_, &message);
}

void TForm::Command(WPARAM wParam, LPARAM lParam)
{
    if (lParam) {
        if (TWinControl* control = ControlOf(reinterpret_cast<HWND>(lParam)))
            control->Command(HIWORD(wParam));
    } else if (menu_) {
        menu_->Click(LOWORD(wParam));
    }
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        Command(wParam, lParam);
        return 0;
    case WM_INITMENUPOPUP:
        if (menu_ && !HIWORD(lParam))
            menu_->InitDropDown(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_DRAWITEM:
        if (TWinControl* control = ControlById(static_cast<UINT>(wParam)))
            return control->DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        break;
    case WM_CTLCOLORSTATIC:
        if (TWinControl* control = ControlOf(reinterpret_cast<HWND>(lParam)))
            if (HBRUSH brush = control->CtlColor(reinterpret_cast<HDC>(wParam)))
                return reinterpret_cast<LRESULT>(brush);
        break;
    case WM_SIZE:
        AlignControls();
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            RestoreFocus();
        return 0;
    case WM_SETFOCUS:
        RestoreFocus();
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_SYSCOMMAND:
        // The main form is minimised with the application, whose taskbar button stays.
        if ((wParam & 0xFFF0) == SC_MINIMIZE && IsMainForm()) {
            ShowWindow(Application->Handle(), SW_MINIMIZE);
            return 0;
        }
        break;
    case WM_DESTROY:
        if (IsMainForm())
            Application->Terminate();
        return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK TForm::StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    try {
        return form->WndProc(message, wParam, lParam);
    } catch (...) {
        Application->HandleException();
        return 0;
    }
}
