/*
 * Looks up each newer user32.dll function once, keeps the pointer in a static, and falls back to
 * the older call, which knows only the system's DPI, where the function is missing.
 */
#include "sys/Dpi.h"

#include "sys/SystemLibrary.h"

namespace {

template <typename Function>
Function* User32Function(const char* name)
{
    return SystemFunctionAs<Function>(L"user32.dll", name);
}

}  // namespace

// At 144 DPI, 5 becomes 7.5, which MulDiv rounds to 8.
int ScaleForDpi(int value, int dpi) { return dpi == defaultDpi ? value : MulDiv(value, dpi, defaultDpi); }

int SystemDpi()
{
    // Worked out at the first call and kept for the life of the process.
    static const int dpi = [] {
        if (auto* const forSystem = User32Function<UINT WINAPI()>("GetDpiForSystem"))
            return static_cast<int>(forSystem());
        HDC screen = GetDC(nullptr);
        const int logPixels = screen ? GetDeviceCaps(screen, LOGPIXELSY) : defaultDpi;
        if (screen)
            ReleaseDC(nullptr, screen);
        // A zero must not get out, since callers scale by this number.
        return logPixels > 0 ? logPixels : defaultDpi;
    }();
    return dpi;
}

int WindowDpi(HWND window)
{
    static auto* const forWindow = User32Function<UINT WINAPI(HWND)>("GetDpiForWindow");
    // 0 stands for a missing function, a null window or a handle that GetDpiForWindow rejects;
    // each gets the system's DPI.
    const UINT dpi = forWindow && window ? forWindow(window) : 0;
    return dpi ? static_cast<int>(dpi) : SystemDpi();
}

void AdjustWindowRectForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi)
{
    static auto* const forDpi =
        User32Function<BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    if (!forDpi || !forDpi(&rect, style, menu, exStyle, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&rect, style, menu, exStyle);
}

int SystemMetricForDpi(int index, int dpi)
{
    static auto* const forDpi = User32Function<int WINAPI(int, UINT)>("GetSystemMetricsForDpi");
    return forDpi ? forDpi(index, static_cast<UINT>(dpi)) : GetSystemMetrics(index);
}

NONCLIENTMETRICSW NonClientMetricsForDpi(int dpi)
{
    static auto* const forDpi =
        User32Function<BOOL WINAPI(UINT, UINT, void*, UINT, UINT)>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    // The size must be set before the call, as the system checks it to tell which layout the
    // caller uses.
    metrics.cbSize = sizeof metrics;
    if (!forDpi || !forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi)))
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics;
}
