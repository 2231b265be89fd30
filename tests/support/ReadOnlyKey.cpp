/*
 * Swaps a key's DACL for one that refuses writes and later puts the saved one back. The
 * constructor reads the key's own descriptor before SetDacl replaces it, and the destructor passes
 * those bytes to SetDacl again. The restore can still open the key because reading and changing a
 * DACL are not among the denied rights.
 */
#include "support/ReadOnlyKey.h"

#include <sddl.h>

#include <memory>
#include <stdexcept>

namespace {

struct LocalFreeing {
    void operator()(void* memory) const { LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalFreeing>;

// Deny the write rights first, then grant all: a deny ahead of an allow wins.
const wchar_t* const readOnly = L"D:(D;;0x6;;;WD)(A;;KA;;;WD)(A;;KA;;;SY)";

void SetDacl(const std::string& path, PSECURITY_DESCRIPTOR descriptor)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, READ_CONTROL | WRITE_DAC, &opened) != ERROR_SUCCESS)
        throw std::runtime_error("the key to hold read-only cannot be opened: " + path);
    const RegistryKey key(opened);
    if (RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, descriptor) != ERROR_SUCCESS)
        throw std::runtime_error("the key's DACL cannot be set: " + path);
}

}  // namespace

// Replacing the DACL is the last step, so a throw before it leaves the key as it was, with nothing
// for the destructor to undo.
ReadOnlyKey::ReadOnlyKey(const char* path) : path_(path)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, READ_CONTROL, &opened) != ERROR_SUCCESS)
        throw std::runtime_error(std::string("no key to hold read-only: ") + path);
    const RegistryKey key(opened);
    DWORD size = 0;
    // Called without a buffer only to learn the size; its failure is expected, and the second call
    // is the one checked.
    RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
    ownDacl_.resize(size);
    if (RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, ownDacl_.data(), &size) != ERROR_SUCCESS)
        throw std::runtime_error(std::string("the key's DACL cannot be read: ") + path);
    PSECURITY_DESCRIPTOR made = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(readOnly, SDDL_REVISION_1, &made, nullptr))
        throw std::runtime_error("the read-only DACL cannot be made");
    // The system allocates the descriptor with LocalAlloc, so it is freed by LocalFree, even when
    // SetDacl throws.
    const LocalMemory descriptor(made);
    SetDacl(path_, descriptor.get());
}

ReadOnlyKey::~ReadOnlyKey()
{
    try {
        SetDacl(path_, ownDacl_.data());
    } catch (...) {
        // The scratch key it lies in goes at the test's end anyway.
    }
}
