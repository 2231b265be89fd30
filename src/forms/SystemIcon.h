#pragma once
// The system's standard icons (IDI_ERROR, …) at a size of the caller's:
// from the picture of that size where the system has one, else scaled down
// from a larger one, never stretched up from the first size the process
// happened to load.

#include "sys/Handles.h"

#include <windows.h>

// Null when the system cannot give the icon.
IconHandle SystemIconOfSize(const wchar_t* name, int pixels);
