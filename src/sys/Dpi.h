#pragma once
// The screen's resolution, for a program that draws itself at the DPI of the
// monitor each window is on. Sizes are given at 96 DPI and scaled the way
// Windows rounds them (MulDiv). The per-monitor functions (Windows 10) are
// loaded on first use; without them, as on Windows 7 and 8, every window has
// the system's DPI.

#include <windows.h>

inline constexpr int defaultDpi = 96;

// A size given at 96 DPI, at `dpi`.
int ScaleForDpi(int value, int dpi);

// The DPI of the primary monitor, the one new windows start with.
int SystemDpi();
// The DPI of the monitor that the window is on.
int WindowDpi(HWND window);

// The window's outer rectangle for a client rectangle, at `dpi`.
void AdjustWindowRectForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi);
// A system metric (SM_CXSMICON, …) at `dpi`.
int SystemMetricForDpi(int index, int dpi);
// The system's non-client metrics (the message font, …) at `dpi`.
NONCLIENTMETRICSW NonClientMetricsForDpi(int dpi);
