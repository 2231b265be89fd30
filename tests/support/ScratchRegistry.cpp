/*
 * Creates a key of its own for each object under the real HKEY_CURRENT_USER and maps the
 * predefined key onto it; the destructor undoes this in reverse.
 */
#include "support/ScratchRegistry.h"

#include <stdexcept>

namespace {

const wchar_t* const scratchParent = L"Software\\TavrelTests";

}  // namespace

ScratchRegistry::ScratchRegistry()
{
    static unsigned counter = 0;
    // The second object in process 1234 gets Software\TavrelTests\1234-2.
    name_ = std::wstring(scratchParent) + L"\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    // Ends any mapping still in force, so that name_ is resolved under the real key.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());  // left by a process that was killed
    HKEY scratch = nullptr;
    const bool created = RegCreateKeyExW(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                         &scratch, nullptr) == ERROR_SUCCESS;
    scratch_.reset(scratch);
    if (!created || RegOverridePredefKey(HKEY_CURRENT_USER, scratch_.get()) != ERROR_SUCCESS)
        throw std::runtime_error("cannot redirect HKEY_CURRENT_USER to a scratch key");
}

ScratchRegistry::~ScratchRegistry()
{
    // The mapping must end first, since name_ is a path under the real key.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    scratch_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, scratchParent);  // only succeeds once it is empty
}
