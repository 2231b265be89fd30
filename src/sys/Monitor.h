#pragma once
// The monitors of the desktop, as far as placing a window needs them.

#include <windows.h>

// The work area (the monitor less its taskbars) of the monitor that holds
// most of the window, or the nearest one. Where the system cannot say, the
// primary screen.
RECT WorkAreaOf(HWND window);
