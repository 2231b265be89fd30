#include "forms/SystemIcon.h"

#include <commctrl.h>

namespace {

using LoadIconWithScaleDownFunction = HRESULT WINAPI(HINSTANCE, PCWSTR, int, int, HICON*);

// Common controls 6, the version the manifest binds, has it from Vista on;
// it is looked up in the one the program already has loaded.
LoadIconWithScaleDownFunction* LoadIconWithScaleDownFound()
{
    const HMODULE commonControls = GetModuleHandleW(L"comctl32.dll");
    return commonControls ? reinterpret_cast<LoadIconWithScaleDownFunction*>(reinterpret_cast<void*>(
                                GetProcAddress(commonControls, "LoadIconWithScaleDown")))
                          : nullptr;
}

}  // namespace

IconHandle SystemIconOfSize(const wchar_t* name, int pixels)
{
    static LoadIconWithScaleDownFunction* const loadIcon = LoadIconWithScaleDownFound();
    HICON icon = nullptr;
    if (loadIcon && SUCCEEDED(loadIcon(nullptr, name, pixels, pixels, &icon)))
        return IconHandle(icon);
    // A shared icon has the size first loaded whatever size is asked; the
    // copy is made again from its resource at this size.
    const auto shared = static_cast<HICON>(LoadImageW(nullptr, name, IMAGE_ICON, pixels, pixels, LR_SHARED));
    return IconHandle(shared ? static_cast<HICON>(CopyImage(shared, IMAGE_ICON, pixels, pixels, LR_COPYFROMRESOURCE))
                             : nullptr);
}
