#pragma once
// The forms' fonts.

#include "sys/DeviceContext.h"
#include "sys/Handles.h"

#include <windows.h>

// The forms' font, as the program's look chooses it, at `dpi`.
Font CreateFormFont(int dpi);
// The system's message font, as message boxes use it, at `dpi`.
Font CreateMessageFont(int dpi);
