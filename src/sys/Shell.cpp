#include "sys/Shell.h"

#include "sys/Apartment.h"
#include "sys/SystemLibrary.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

void ShellOpen(const std::wstring& target)
{
    // The shell is loaded at the first use: most runs never open an address.
    static auto* const shellExecute = SystemFunctionAs<decltype(ShellExecuteW)>(L"shell32.dll", "ShellExecuteW");
    if (!shellExecute)
        return;
    // The shell asks that its caller be in a single-threaded apartment (some
    // of its handlers are COM objects).
    const SingleThreadedApartment apartment(COINIT_DISABLE_OLE1DDE);
    shellExecute(GetDesktopWindow(), L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
