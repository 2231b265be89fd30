#pragma once
// TImage: an icon or a bitmap filling its bounds on the form's colour, drawn
// for the form's DPI.

#include "forms/Control.h"
#include "forms/Gdi.h"

#include <functional>
#include <string>

class TImage : public TWinControl {
public:
    TImage(TControlHost& parent, RECT bounds);

    // Where the icon comes from, asked again for each size the image needs
    // (its width in pixels); the icon stays the source's.
    void SetIcon(std::function<HICON(int pixels)> source);
    // A bitmap of the program's resources, owned by the image: NAME as
    // drawn for 96 DPI; at another DPI NAME_<width> where the program has it
    // drawn for that width, else NAME scaled smoothly.
    void LoadBitmapResource(const wchar_t* name);

protected:
    void HandleCreated() override { LoadForDpi(); }
    void DpiChanged() override { LoadForDpi(); }
    std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The picture at the control's present width.
    void LoadForDpi();
    void DrawBitmap(HDC dc, const RECT& area) const;

    std::function<HICON(int)> iconSource_;
    HICON icon_ = nullptr;
    std::wstring bitmapName_;
    Bitmap bitmap_;
};
