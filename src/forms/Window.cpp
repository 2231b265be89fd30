#include "forms/Window.h"

#include "sys/Exceptions.h"
#include "sys/WindowClass.h"

#include <commctrl.h>

#include <stdexcept>

namespace {

// The object's pointer, as a window property: a window that is not ours has
// none, so a child's handle leads safely to its object or to nothing.
const wchar_t* const objectProperty = L"Tavrel.Window";

ErrorHandler& CurrentErrorHandler()
{
    static ErrorHandler handler;
    return handler;
}

}  // namespace

// Without a registered display the error is still shown, in a plain message box.
void ReportCurrentError()
{
    try {
        if (const ErrorHandler& handler = CurrentErrorHandler()) {
            handler();
            return;
        }
        try {
            throw;
        } catch (const Exception& error) {
            MessageBoxW(nullptr, error.Message().c_str(), nullptr, MB_OK | MB_ICONERROR);
        } catch (...) {
            MessageBoxW(nullptr, L"Unknown error", nullptr, MB_OK | MB_ICONERROR);
        }
    } catch (...) {
        // Nothing may cross into the system, not even from the display itself.
    }
}

namespace {

void RegisterOnce(const WindowClass& windowClass, WNDPROC procedure)
{
    WNDCLASSEXW description{};
    description.style = windowClass.style;
    description.lpfnWndProc = procedure;
    description.hIcon = windowClass.icon;
    description.hIconSm = windowClass.icon;
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    description.hbrBackground = windowClass.background;
    description.lpszClassName = windowClass.name;
    RegisterWindowClassOnce(description);
}

// A menu bar in `params` is the window's once the window exists: a window
// that then fails to be made (its WM_NCCREATE or WM_CREATE refuses) takes it
// down with it. A window of ours is given it at its WM_NCCREATE (TWindow),
// a system window once it is made; until then `params` owns it.
HWND Create(WindowParams& params, const wchar_t* className, void* creationParameter)
{
    const RECT& bounds = params.bounds;
    const bool child = params.style & WS_CHILD;
    HWND window = CreateWindowExW(params.exStyle, className, params.text, params.style, bounds.left, bounds.top,
                                  bounds.right - bounds.left, bounds.bottom - bounds.top, params.parent,
                                  child ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(params.id)) : params.menu.get(),
                                  GetModuleHandleW(nullptr), creationParameter);
    if (!window)
        RaiseLastOSError();
    if (!child && !creationParameter)
        params.menu.release();  // the window's now
    return window;
}

// The child window that a notification to its parent comes from, if any.
HWND SenderOf(HWND parent, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY:
        return reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        return item->CtlType == ODT_MENU ? nullptr : item->hwndItem;
    }
    case WM_MEASUREITEM: {
        const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
        return item->CtlType == ODT_MENU ? nullptr : GetDlgItem(parent, static_cast<int>(wParam));
    }
    case WM_COMPAREITEM:
        return reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam)->hwndItem;
    case WM_DELETEITEM:
        return reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->hwndItem;
    default:
        return nullptr;
    }
}

}  // namespace

void SetErrorHandler(ErrorHandler handler) { CurrentErrorHandler() = std::move(handler); }

// Unbound first: the messages of its destruction find no half-destroyed
// object. A child window goes with its parent's window, as every child does,
// so that nothing reaches a parent whose object is being taken apart.
HWND TWindow::RequiredHandle() const
{
    if (!window_)
        throw std::logic_error("a window was needed before it was made");
    return window_.get();
}

TWindow::~TWindow()
{
    if (!window_)
        return;
    Unbind();
    if (GetWindowLongPtrW(window_.get(), GWL_STYLE) & WS_CHILD)
        window_.release();
    else
        window_.reset();
}

TWindow* TWindow::FromHandle(HWND window)
{
    return window ? static_cast<TWindow*>(GetPropW(window, objectProperty)) : nullptr;
}

void TWindow::CreateOwnWindow(const WindowClass& windowClass, WindowParams& params)
{
    RegisterOnce(windowClass, OwnWindowProc);
    menuOnTheWay_ = &params.menu;
    struct Arrived {
        MenuHandle*& menu;
        ~Arrived() { menu = nullptr; }
    } arrived{menuOnTheWay_};
    Create(params, windowClass.name, this);  // bound at WM_NCCREATE
}

void TWindow::CreateSystemWindow(WindowParams& params)
{
    WindowHandle window(Create(params, params.className, nullptr));
    if (!SetWindowSubclass(window.get(), SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this)))
        RaiseLastOSError();
    subclassed_ = true;
    Bind(window.release());
}

void TWindow::Bind(HWND window)
{
    window_.reset(window);
    SetPropW(window, objectProperty, this);
}

void TWindow::Unbind()
{
    RemovePropW(window_.get(), objectProperty);
    if (subclassed_)
        RemoveWindowSubclass(window_.get(), SubclassProc, 0);
    subclassed_ = false;
}

LRESULT TWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefaultProc(message, wParam, lParam);
}

LRESULT TWindow::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return subclassed_ ? DefSubclassProc(window_.get(), message, wParam, lParam)
                       : DefWindowProcW(window_.get(), message, wParam, lParam);
}

std::optional<LRESULT> TWindow::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND sender = SenderOf(window_.get(), message, wParam, lParam);
    if (!sender || GetParent(sender) != window_.get())
        return std::nullopt;
    TWindow* child = FromHandle(sender);
    return child ? child->Reflected(message, wParam, lParam) : std::nullopt;
}

LRESULT TWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    try {
        const std::optional<LRESULT> reflected = ReflectToChild(message, wParam, lParam);
        result = reflected ? *reflected : WndProc(message, wParam, lParam);
    } catch (...) {
        ReportCurrentError();
    }
    // The window is gone after this message: the object no longer owns it.
    if (message == WM_NCDESTROY) {
        Unbind();
        window_.release();
    }
    return result;
}

LRESULT CALLBACK TWindow::OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TWindow*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->Bind(window);
        if (self->menuOnTheWay_)
            self->menuOnTheWay_->release();  // the window has it from its making on (a child has none)
    }
    if (TWindow* self = FromHandle(window))
        return self->Dispatch(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK TWindow::SubclassProc(HWND, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
{
    return reinterpret_cast<TWindow*>(self)->Dispatch(message, wParam, lParam);
}
