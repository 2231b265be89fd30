#include "forms/Form.h"

#include "forms/Control.h"
#include "forms/FormOwner.h"
#include "forms/Look.h"
#include "forms/Menus.h"
#include "forms/ModalGuard.h"
#include "sys/Dpi.h"
#include "sys/Exceptions.h"
#include "sys/Monitor.h"

#include <algorithm>
#include <utility>

namespace {

// Sent from Windows 10 1703 on, which the headers give only to programs for
// that version: older systems never send it.
constexpr UINT getDpiScaledSize = 0x02E4;  // WM_GETDPISCALEDSIZE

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
    : settings_(settings), dpi_(SystemDpi()), font_(MakeFont())
{
    if (TFormOwner* owner = TFormOwner::Current())
        owner->Attach(*this);
}

void TForm::CreateWindows()
{
    if (Handle())
        return;
    WindowParams params;
    params.text = settings_.caption.c_str();
    params.style = StyleOf(settings_.borderStyle);
    params.exStyle = ExStyleOf(settings_.borderStyle);
    // Made where it first shows, so that its showing need not move it.
    const SIZE size = OuterSize();
    const POINT at = FirstPlace(size);
    params.bounds = {at.x, at.y, at.x + size.cx, at.y + size.cy};
    TFormOwner* owner = TFormOwner::Current();
    params.parent = owner ? owner->Handle() : nullptr;
    // The bar comes with the window rather than after it: set afterwards, it
    // makes the system lay out the frame once more.
    if (menu_)
        params.menu = menu_->CreateHandle();
    const WindowClass formClass{CurrentFormsLook().formClass.c_str(), CS_DBLCLKS, nullptr,
                                reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)};
    CreateOwnWindow(formClass, params);
    // The monitor the window starts on may have another DPI than the system's.
    if (const int dpi = WindowDpi(Handle()); dpi != dpi_) {
        UseDpi(dpi);
        ApplySize();
    }
    if (settings_.borderStyle == TBorderStyle::Dialog)
        TrimSystemMenu(Handle());
    SetIcons();
    for (const auto& [id, control] : controls_)
        control->MakeWindow(Handle(), id);
}

Font TForm::MakeFont() const { return settings_.messageFont ? CreateMessageFont(dpi_) : CreateFormFont(dpi_); }

void TForm::UseDpi(int dpi)
{
    dpi_ = dpi;
    const Font previous = std::exchange(font_, MakeFont());  // until every control has the new one
    for (const auto& [id, control] : controls_)
        control->ApplyDpi();
    AlignControls();  // also where the window keeps its size
    SetIcons();
}

// The window goes to the suggested rectangle first, with no layout on the
// way; then the fonts, check boxes and pictures are made again and laid out,
// once. A move that the move itself brings about (to yet another DPI) is
// made when this one is done.
void TForm::MoveToDpi(int dpi, const RECT& suggested)
{
    nextDpiMove_ = DpiMove{dpi, suggested};
    if (movingToDpi_)
        return;
    struct Moving {
        bool& flag;
        explicit Moving(bool& moving) : flag(moving) { flag = true; }
        ~Moving() { flag = false; }
    } moving(movingToDpi_);
    while (nextDpiMove_) {
        const DpiMove move = *std::exchange(nextDpiMove_, std::nullopt);
        for (const auto& [id, control] : controls_)
            control->BeforeDpiChange();
        const RECT& to = move.suggested;
        SetWindowPos(Handle(), nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        UseDpi(move.dpi);
        for (const auto& [id, control] : controls_)
            control->AfterDpiChange();
    }
}

// A form given by its client size keeps that size, scaled, in the frame of
// the new DPI. One given by its outer size takes it scaled as it is made,
// or, when it is to have another size (resized before, or by the move
// itself), that size scaled.
SIZE TForm::ScaledOuterSize(int dpi, SIZE pending) const
{
    const SIZE made = OuterSize();
    if (settings_.sizeIsClientArea || (pending.cx == made.cx && pending.cy == made.cy))
        return OuterSizeAt(dpi);
    return {MulDiv(pending.cx, dpi, dpi_), MulDiv(pending.cy, dpi, dpi_)};
}

// The caption's and the taskbar's icons, in the sizes the system draws them at.
void TForm::SetIcons()
{
    TFormOwner* owner = TFormOwner::Current();
    if (!Handle() || !owner || !settings_.showIcon)
        return;
    for (const auto& [kind, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
        if (HICON icon = owner->IconOfSize(SystemMetricForDpi(metric, dpi_)))
            SendMessageW(Handle(), WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
    }
}

TForm::~TForm()
{
    if (TFormOwner* owner = TFormOwner::Current())
        owner->Detach(*this);
}

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate();
}

// The settings' outer size, or the client size that they give with the
// frame and, once the form has one, the menu bar around it.
SIZE TForm::OuterSizeAt(int dpi) const
{
    RECT bounds{0, 0, ScaleForDpi(settings_.width, dpi), ScaleForDpi(settings_.height, dpi)};
    if (settings_.sizeIsClientArea)
        AdjustWindowRectForDpi(bounds, StyleOf(settings_.borderStyle), menu_ != nullptr,
                               ExStyleOf(settings_.borderStyle), dpi);
    return {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

void TForm::ApplySize()
{
    if (!Handle())
        return;
    const SIZE size = OuterSize();
    SetWindowPos(Handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetClientSize(int width, int height)
{
    settings_.width = width;
    settings_.height = height;
    settings_.sizeIsClientArea = true;
    ApplySize();
}

void TForm::SetMenu(TMainMenu& menu)
{
    menu_ = &menu;
    if (!Handle())
        return;
    MenuHandle bar = menu.CreateHandle();
    if (!::SetMenu(Handle(), bar.get()))
        RaiseLastOSError();
    bar.release();  // the window's from here on
    // A form given by its client size keeps that size with the menu bar added.
    ApplySize();
}

int TForm::AddControl(TWinControl& control)
{
    const int id = nextControlId_++;
    controls_[id] = &control;
    if (Handle())
        control.MakeWindow(Handle(), id);
    return id;
}

TWinControl* TForm::ControlOf(HWND child) const
{
    if (!child || GetParent(child) != Handle())
        return nullptr;
    const auto found = controls_.find(GetDlgCtrlID(child));
    return found == controls_.end() ? nullptr : found->second;
}

void TForm::FocusControl(const TWinControl& control)
{
    if (Handle() && GetActiveWindow() == Handle()) {
        focusRequest_ = nullptr;
        ::SetFocus(control.Handle());
    } else {
        focusRequest_ = &control;
    }
}

TWinControl* TForm::NoteFocus(TWinControl& control) { return std::exchange(focusedControl_, &control); }

bool TForm::IsMainForm() const
{
    const TFormOwner* owner = TFormOwner::Current();
    return owner && owner->MainForm() == this;
}

namespace {

// A window's start `at` along one axis, `length` long, kept on the span
// [`from`, `to`) where it fits, else with its start on it.
LONG KeptOn(LONG at, LONG length, LONG from, LONG to)
{
    return std::max(std::min(at, to - length), from);
}

}  // namespace

// Centred on the main window (or the screen) and kept whole on the work area
// of the main window's monitor (or the screen), as far as it fits there.
POINT TForm::FirstPlace(SIZE size) const
{
    const LONG width = size.cx, height = size.cy;
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT keptOn = around;
    const TFormOwner* owner = TFormOwner::Current();
    if (settings_.position == TPosition::MainFormCenter && owner && owner->MainForm() && owner->MainForm()->Handle()) {
        GetWindowRect(owner->MainForm()->Handle(), &around);
        keptOn = WorkAreaOf(owner->MainForm()->Handle());
    }
    const LONG x = around.left + (around.right - around.left - width) / 2;
    const LONG y = around.top + (around.bottom - around.top - height) / 2;
    return {KeptOn(x, width, keptOn.left, keptOn.right), KeptOn(y, height, keptOn.top, keptOn.bottom)};
}

// Where the window was made, unless its size changed since (a monitor of
// another DPI) or the main window moved.
void TForm::PlaceAtFirstShowing()
{
    if (placed_)
        return;
    placed_ = true;
    RECT own;
    GetWindowRect(Handle(), &own);
    const POINT at = FirstPlace({own.right - own.left, own.bottom - own.top});
    if (at.x != own.left || at.y != own.top)
        SetWindowPos(Handle(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Show(int showCommand)
{
    CreateWindows();
    PlaceAtFirstShowing();
    AlignControls();
    if (OnShow)
        OnShow();
    ShowWindow(Handle(), showCommand);
    UpdateWindow(Handle());
}

void TForm::ShowModal()
{
    TFormOwner* owner = TFormOwner::Current();
    modal_ = true;
    modalDone_ = false;
    {
        CreateWindows();
        ModalGuard guard(Handle());
        Show();
        SetForegroundWindow(Handle());
        if (owner)
            owner->RunUntil([this] { return modalDone_; });
    }
    // The others are enabled again first, so that activation returns to them.
    ShowWindow(Handle(), SW_HIDE);
    modal_ = false;
}

void TForm::Close()
{
    if (!Handle())
        return;
    if (IsMainForm()) {
        DestroyOwnWindow();
        return;
    }
    if (modal_)
        modalDone_ = true;
    else
        ShowWindow(Handle(), SW_HIDE);
}

void TForm::AlignControls()
{
    RECT client;
    GetClientRect(Handle(), &client);
    for (const auto& [id, control] : controls_) {
        if (control->align != TAlign::Client || !control->HandleAllocated())  // none while the form's own is made
            continue;
        RECT now;
        GetWindowRect(control->Handle(), &now);
        MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&now), 2);
        if (!EqualRect(&now, &client))
            MoveWindow(control->Handle(), 0, 0, client.right, client.bottom, TRUE);
    }
}

// The focus comes back with the form to the control asked for meanwhile,
// else to the one that had it last, or at first to the first in tab order.
void TForm::RestoreFocus()
{
    const TWinControl* target = std::exchange(focusRequest_, nullptr);
    if (!target)
        target = focusedControl_;
    if (HWND window = target ? target->Handle() : GetNextDlgTabItem(Handle(), nullptr, FALSE))
        ::SetFocus(window);
}

bool TForm::IsOwnMessage(const MSG& message) const
{
    return message.hwnd == Handle() || IsChild(Handle(), message.hwnd);
}

bool TForm::PreTranslateMessage(MSG& message)
{
    if (!Handle() || !IsOwnMessage(message) || !IsWindowEnabled(Handle()))
        return false;
    if (menu_ && menu_->Accelerators() && TranslateAcceleratorW(Handle(), menu_->Accelerators(), &message))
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
    return IsDialogMessageW(Handle(), &message);
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:  // a control's own notifications were reflected to it
        if (!lParam && menu_)
            menu_->Click(LOWORD(wParam));
        return 0;
    case WM_INITMENUPOPUP:
        if (menu_ && !HIWORD(lParam))
            menu_->InitDropDown(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_SIZE:
        if (!movingToDpi_)  // laid out once it has moved
            AlignControls();
        return 0;
    // About to move to a monitor of another DPI: the size the window takes
    // there, from which the system suggests its rectangle. The system hands
    // over the size the window is about to have here.
    case getDpiScaledSize: {
        auto& size = *reinterpret_cast<SIZE*>(lParam);
        size = ScaledOuterSize(static_cast<int>(wParam), size);
        return TRUE;
    }
    // Moved to a monitor of another DPI: the system suggests where the window goes.
    case WM_DPICHANGED:
        MoveToDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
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
            ShowWindow(GetWindow(Handle(), GW_OWNER), SW_MINIMIZE);
            return 0;
        }
        break;
    case WM_DESTROY:
        if (IsMainForm())
            TFormOwner::Current()->Terminate();
        return 0;
    }
    return DefaultProc(message, wParam, lParam);
}
