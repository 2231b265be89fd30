#include "support/RegistryLinks.h"

#include "sys/Handles.h"
#include "sys/TextConversion.h"

#include <windows.h>

#include <vector>

namespace {

template <typename Function>
Function FromNtdll(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// The key's name in the registry's own namespace (\REGISTRY\USER\…), by
// which a link names its target; empty when it cannot be told.
std::wstring NativeNameOf(HKEY key)
{
    using QueryKey = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    const auto query = FromNtdll<QueryKey>("NtQueryKey");
    constexpr int keyNameInformation = 3;
    std::vector<ULONG> buffer(1024);  // a length in bytes, then the name
    ULONG size = 0;
    if (!query || query(key, keyNameInformation, buffer.data(), static_cast<ULONG>(buffer.size() * sizeof(ULONG)),
                        &size) != 0)
        return {};
    return std::wstring(reinterpret_cast<const wchar_t*>(buffer.data() + 1), buffer[0] / sizeof(wchar_t));
}

// The root is no key of its own to ask (the system hands its handle back as
// it is), so its name is its Software key's, less that.
std::wstring NativeNameOfTheRoot()
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return {};
    const RegistryKey software(opened);
    std::wstring name = NativeNameOf(software.get());
    const std::wstring last = L"\\Software";
    if (name.size() <= last.size() || _wcsicmp(name.c_str() + name.size() - last.size(), last.c_str()) != 0)
        return {};
    name.resize(name.size() - last.size());
    return name;
}

// Names `target` (under HKEY_CURRENT_USER) as the key the link leads to;
// whether it was set.
bool SetTarget(HKEY link, const char* target)
{
    const std::wstring root = NativeNameOfTheRoot();
    if (root.empty())
        return false;
    const std::wstring name = root + L"\\" + AnsiToWide(target);
    return RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(name.data()),
                          static_cast<DWORD>(name.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace

RegistryLink::RegistryLink(const char* path, const char* target) : path_(path)
{
    if (NativeNameOfTheRoot().empty())
        return;
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, AnsiToWide(path).c_str(), 0, nullptr,
                        REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr,
                        &created, nullptr) != ERROR_SUCCESS)
        return;
    const RegistryKey link(created);
    made_ = true;
    if (target && !SetTarget(link.get(), target))
        made_ = !Delete();
}

bool RegistryLink::LeadTo(const char* target)
{
    HKEY opened = nullptr;
    if (!made_ || RegOpenKeyExW(HKEY_CURRENT_USER, AnsiToWide(path_).c_str(), REG_OPTION_OPEN_LINK, KEY_SET_VALUE,
                                &opened) != ERROR_SUCCESS)
        return false;
    const RegistryKey link(opened);
    return SetTarget(link.get(), target);
}

bool RegistryLink::Delete()
{
    if (!made_)
        return false;
    using DeleteKey = LONG(NTAPI*)(HANDLE);
    const auto deleteKey = FromNtdll<DeleteKey>("NtDeleteKey");
    HKEY opened = nullptr;
    if (!deleteKey ||
        RegOpenKeyExW(HKEY_CURRENT_USER, AnsiToWide(path_).c_str(), REG_OPTION_OPEN_LINK, DELETE, &opened) !=
            ERROR_SUCCESS)
        return false;
    const RegistryKey link(opened);
    made_ = deleteKey(link.get()) != 0;
    return !made_;
}
