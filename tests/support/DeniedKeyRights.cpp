#include "support/DeniedKeyRights.h"

#include <sddl.h>

#include <cwchar>
#include <memory>
#include <stdexcept>

namespace {

struct LocalFreeing {
    void operator()(void* memory) const { LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalFreeing>;

// Deny the rights first, then grant all: a deny ahead of an allow wins.
std::wstring DenyingDacl(DWORD rights)
{
    wchar_t dacl[96];
    swprintf(dacl, 96, L"D:(D;;0x%lX;;;WD)(A;;KA;;;WD)(A;;KA;;;SY)", static_cast<unsigned long>(rights));
    return dacl;
}

void SetDacl(const std::string& path, PSECURITY_DESCRIPTOR descriptor)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, WRITE_DAC, &opened) != ERROR_SUCCESS)
        throw std::runtime_error("the key whose rights to deny cannot be opened: " + path);
    const RegistryKey key(opened);
    if (RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, descriptor) != ERROR_SUCCESS)
        throw std::runtime_error("the key's DACL cannot be set: " + path);
}

}  // namespace

DeniedKeyRights::DeniedKeyRights(const char* path, DWORD rights) : path_(path)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, READ_CONTROL, &opened) != ERROR_SUCCESS)
        throw std::runtime_error(std::string("no key to deny rights of: ") + path);
    const RegistryKey key(opened);
    DWORD size = 0;
    RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
    ownDacl_.resize(size);
    if (RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, ownDacl_.data(), &size) != ERROR_SUCCESS)
        throw std::runtime_error(std::string("the key's DACL cannot be read: ") + path);
    PSECURITY_DESCRIPTOR made = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(DenyingDacl(rights).c_str(), SDDL_REVISION_1, &made,
                                                              nullptr))
        throw std::runtime_error("the denying DACL cannot be made");
    const LocalMemory descriptor(made);
    SetDacl(path_, descriptor.get());
}

DeniedKeyRights::~DeniedKeyRights()
{
    try {
        SetDacl(path_, ownDacl_.data());
    } catch (...) {
        // The scratch key it lies in goes at the test's end anyway.
    }
}
