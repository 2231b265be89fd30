#pragma once
// A window class of the program's own module, registered the first time a
// window of it is made.

#include <windows.h>

// Registers `description` (its size and module filled in here) unless a
// class of its name is there already; raises EOSError when that fails.
void RegisterWindowClassOnce(WNDCLASSEXW description);
