/*
 * Cuts the last two parts off the running program's path: C:\b\tests\X.exe gives C:\b.
 */
#include "support/BuildFolder.h"

#include <windows.h>

std::wstring BuildFolder()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.erase(folder.find_last_of(L'\\'));  // the program's own folder
    folder.erase(folder.find_last_of(L'\\'));
    return folder;
}
