/*
 * Joins the system folder and the DLL's name into a full path, so that LoadLibraryW does not
 * search other folders for it.
 */
#include "sys/SystemLibrary.h"

#include <string>

FARPROC SystemFunction(const wchar_t* dllName, const char* functionName)
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + dllName;
    HMODULE module = LoadLibraryW(path.c_str());
    return module ? GetProcAddress(module, functionName) : nullptr;
}
