#pragma once
// The forms' fonts.

#include "sys/DeviceContext.h"
#include "sys/Handles.h"

#include <windows.h>

// The forms' font: "宋体", character height 12 pixels, GB2312 character set.
Font CreateFormFont();
// The system's message font, as message boxes use it.
Font CreateMessageFont();
