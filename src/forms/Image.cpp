#include "forms/Image.h"

TImage::TImage(TControlHost& parent, RECT bounds) : TWinControl(parent)
{
    DefineWindow(L"STATIC", L"", SS_OWNERDRAW, bounds);
}

void TImage::SetIcon(HICON icon)
{
    icon_ = icon;
    if (HandleAllocated())
        InvalidateRect(Handle(), nullptr, TRUE);
}

void TImage::LoadBitmapResource(const wchar_t* name)
{
    bitmap_ = Bitmap(static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, 0)));
    if (HandleAllocated())
        InvalidateRect(Handle(), nullptr, TRUE);
}

std::optional<LRESULT> TImage::Reflected(UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_DRAWITEM)
        return std::nullopt;
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    if (icon_)
        DrawIconEx(item.hDC, 0, 0, icon_, 0, 0, 0, nullptr, DI_NORMAL);
    if (bitmap_.get()) {
        BITMAP size{};
        GetObjectW(bitmap_.get(), sizeof size, &size);
        MemoryDC source(item.hDC);
        Selection selected(source.get(), bitmap_.get());
        BitBlt(item.hDC, 0, 0, size.bmWidth, size.bmHeight, source.get(), 0, 0, SRCCOPY);
    }
    return TRUE;
}
