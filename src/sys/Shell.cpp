#include "sys/Shell.h"

#include "sys/SystemLibrary.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

namespace {

// The shell asks that ShellExecute's thread be in a single-threaded
// apartment (some of its handlers are COM objects); the thread is in it for
// the call, and leaves it as often as it joined it. A thread already in a
// multithreaded apartment stays there.
class ShellApartment {
public:
    ShellApartment()
    {
        static auto* const coInitializeEx = SystemFunctionAs<decltype(CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
        joined_ = coInitializeEx &&
                  SUCCEEDED(coInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    }
    ~ShellApartment()
    {
        static auto* const coUninitialize = SystemFunctionAs<decltype(CoUninitialize)>(L"ole32.dll", "CoUninitialize");
        if (joined_)
            coUninitialize();
    }
    ShellApartment(const ShellApartment&) = delete;
    ShellApartment& operator=(const ShellApartment&) = delete;

private:
    bool joined_ = false;
};

}  // namespace

void ShellOpen(const std::wstring& target)
{
    // The shell is loaded at the first use: most runs never open an address.
    static auto* const shellExecute = SystemFunctionAs<decltype(ShellExecuteW)>(L"shell32.dll", "ShellExecuteW");
    if (!shellExecute)
        return;
    const ShellApartment apartment;
    shellExecute(GetDesktopWindow(), L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
