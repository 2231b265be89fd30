#include "sys/Shell.h"

#include "sys/SystemLibrary.h"

#include <windows.h>
#include <shellapi.h>

void ShellOpen(const std::string& target)
{
    // The shell is loaded at the first use: most runs never open an address.
    static auto* const shellExecute = SystemFunctionAs<decltype(ShellExecuteA)>(L"shell32.dll", "ShellExecuteA");
    if (shellExecute)
        shellExecute(GetDesktopWindow(), "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
