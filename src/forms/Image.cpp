/*
 * Draws a picture in an owner-drawn static control. LoadForDpi chooses the icon and the bitmap for
 * the control's present width, once the window is made, after a DPI change, or when a source is
 * set while the window exists, and then invalidates the control. The painting follows as a
 * WM_DRAWITEM that comes back to the control through Reflected.
 */
#include "forms/Image.h"

#include "sys/Dpi.h"

namespace {

// With both sizes 0 and no LR_DEFAULTSIZE the bitmap keeps its stored size. The result is empty
// when there is no such resource.
Bitmap LoadBitmapNamed(const std::wstring& name)
{
    return Bitmap(static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), name.c_str(), IMAGE_BITMAP, 0, 0, 0)));
}

}  // namespace

TImage::TImage(TControlHost& parent, RECT bounds) : TWinControl(parent)
{
    DefineWindow(L"STATIC", L"", SS_OWNERDRAW, bounds);
}

void TImage::SetIcon(std::function<HICON(int pixels)> source)
{
    iconSource_ = std::move(source);
    if (HandleAllocated())
        LoadForDpi();
}

void TImage::LoadBitmapResource(const wchar_t* name)
{
    bitmapName_ = name;
    if (HandleAllocated())
        LoadForDpi();
}

void TImage::LoadForDpi()
{
    const int width = Size().cx;
    icon_ = iconSource_ ? iconSource_(width) : nullptr;
    if (!bitmapName_.empty()) {
        // At 96 DPI this stays empty, so that the next step loads the plain name. Elsewhere an
        // image 48 pixels wide tries NAME_48 first.
        bitmap_ = Parent().Dpi() == defaultDpi ? Bitmap() : LoadBitmapNamed(bitmapName_ + L"_" + std::to_wstring(width));
        if (!bitmap_)
            bitmap_ = LoadBitmapNamed(bitmapName_);
    }
    InvalidateRect(Handle(), nullptr, TRUE);
}

// At its own size, pixel for pixel; at any other, smoothly scaled to the area.
void TImage::DrawBitmap(HDC dc, const RECT& area) const
{
    BITMAP size{};
    GetObjectW(bitmap_.get(), sizeof size, &size);
    MemoryDC source(dc);
    Selection selected(source.get(), bitmap_.get());
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (size.bmWidth == width && size.bmHeight == height) {
        BitBlt(dc, 0, 0, width, height, source.get(), 0, 0, SRCCOPY);
        return;
    }
    SetStretchBltMode(dc, HALFTONE);
    // Setting the HALFTONE mode calls for setting the brush origin again, or the pattern may be
    // misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, width, height, source.get(), 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
}

std::optional<LRESULT> TImage::Reflected(UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_DRAWITEM)
        return std::nullopt;
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    const int width = item.rcItem.right - item.rcItem.left, height = item.rcItem.bottom - item.rcItem.top;
    if (icon_)
        DrawIconEx(item.hDC, 0, 0, icon_, width, height, 0, nullptr, DI_NORMAL);
    if (bitmap_.get())
        DrawBitmap(item.hDC, item.rcItem);
    return TRUE;
}
