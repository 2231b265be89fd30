#pragma once
// TImage: an icon or a bitmap drawn at its natural size on the form's colour.

#include "forms/Control.h"
#include "forms/Gdi.h"

class TImage : public TWinControl {
public:
    TImage(TControlHost& parent, RECT bounds);

    // The icon stays its owner's.
    void SetIcon(HICON icon);
    // A bitmap from the program's resources, owned by the image.
    void LoadBitmapResource(const wchar_t* name);

protected:
    std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HICON icon_ = nullptr;
    Bitmap bitmap_;
};
