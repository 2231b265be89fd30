#include "forms/Control.h"

#include "sys/Dpi.h"

TWinControl::TWinControl(TControlHost& parent) : parent_(parent) {}

void TWinControl::DefineWindow(const wchar_t* className, const wchar_t* text, DWORD style, RECT bounds, DWORD exStyle)
{
    // Filled in before joining the host, which may call MakeWindow from within AddControl. The
    // text is copied, but the class name is kept as a pointer and must live until the window is
    // made.
    params_ = CreationParams{className, text, style, exStyle, bounds, true};
    id_ = parent_.AddControl(*this);
}

void TWinControl::MakeWindow(HWND parentWindow, int id)
{
    id_ = id;
    WindowParams params;
    params.className = params_.className;
    params.text = params_.text.c_str();
    params.style = WS_CHILD | WS_VISIBLE | params_.style | (params_.enabled ? 0 : WS_DISABLED);
    params.exStyle = params_.exStyle;
    params.bounds = ScaledBounds();
    if (align == TAlign::Client)
        GetClientRect(parentWindow, &params.bounds);  // as the form lays it out
    params.parent = parentWindow;
    params.id = id_;
    CreateSystemWindow(params);
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(parent_.FontHandle()), FALSE);
    HandleCreated();
}

void TWinControl::ApplyDpi()
{
    if (!Handle())
        return;
    // The font and the new size are in place before DpiChanged runs, and the repaint is asked for
    // after it.
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(parent_.FontHandle()), FALSE);
    const RECT bounds = ScaledBounds();
    SetWindowPos(Handle(), nullptr, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    DpiChanged();
    InvalidateRect(Handle(), nullptr, TRUE);
}

int TWinControl::Scaled(int value) const { return ScaleForDpi(value, parent_.Dpi()); }

// Place and size are scaled each on its own, so that a control keeps its
// size wherever it stands.
RECT TWinControl::ScaledBounds() const
{
    const RECT& given = params_.bounds;
    const int left = Scaled(given.left), top = Scaled(given.top);
    return RECT{left, top, left + Scaled(given.right - given.left), top + Scaled(given.bottom - given.top)};
}

bool TWinControl::Enabled() const { return Handle() ? IsWindowEnabled(Handle()) != FALSE : params_.enabled; }

void TWinControl::SetEnabled(bool enabled)
{
    params_.enabled = enabled;
    if (Handle())
        EnableWindow(Handle(), enabled);
}

std::wstring TWinControl::Text() const
{
    if (!Handle())
        return params_.text;
    // One more unit leaves room for the terminating null; the text is then cut to the length
    // really copied, as the length reported first may be larger.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(Handle())) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(Handle(), text.data(), static_cast<int>(text.size()))));
    return text;
}

void TWinControl::ReplaceText(const std::wstring& text)
{
    params_.text = text;
    if (Handle())
        SetWindowTextW(Handle(), text.c_str());
}

SIZE TWinControl::Size() const
{
    RECT bounds = ScaledBounds();
    if (Handle())
        GetWindowRect(Handle(), &bounds);
    return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}

void TWinControl::MoveTo(int left, int top)
{
    // Shifts all four edges, which keeps the size: a control from 10 to 60 moved to 30 then spans
    // 30 to 80.
    OffsetRect(&params_.bounds, left - params_.bounds.left, top - params_.bounds.top);
    if (Handle())
        SetWindowPos(Handle(), nullptr, Scaled(left), Scaled(top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TWinControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_SETFOCUS)
        return ControlProc(message, wParam, lParam);
    // Enter waits until the control has handled the message itself. It is skipped when the focus
    // returns to the control that had it last, and runs at the first focus, when `previous` is
    // null.
    TWinControl* previous = parent_.NoteFocus(*this);
    const LRESULT result = ControlProc(message, wParam, lParam);
    if (previous != this)
        Enter();
    return result;
}

LRESULT TWinControl::ControlProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefaultProc(message, wParam, lParam);
}
