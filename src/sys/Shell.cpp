#include "sys/Shell.h"

#include "sys/SystemLibrary.h"

#include <windows.h>
#include <shellapi.h>

void ShellOpen(const std::wstring& target)
{
    // The shell is loaded at the first use: most runs never open an address.
    static auto* const shellExecute = SystemFunctionAs<decltype(ShellExecuteW)>(L"shell32.dll", "ShellExecuteW");
    if (shellExecute)
        shellExecute(GetDesktopWindow(), L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
