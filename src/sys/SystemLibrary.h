#pragma once
// A function of a system DLL that is loaded only when first asked for, from
// the system folder alone (never from the program's or the current folder).
// Used for the large DLLs that most runs never need, so that start-up does
// not pay for loading them. The DLL stays loaded until the process ends.

#include <windows.h>

// Null when the DLL or the function cannot be found.
FARPROC SystemFunction(const wchar_t* dllName, const char* functionName);

template <typename Function>
Function* SystemFunctionAs(const wchar_t* dllName, const char* functionName)
{
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(SystemFunction(dllName, functionName)));
}
