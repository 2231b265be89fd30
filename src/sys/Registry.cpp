#include "sys/Registry.h"

#include "sys/Exceptions.h"
#include "sys/TextConversion.h"

#include <cstring>

namespace {

constexpr size_t firstBufferSize = 512;

[[noreturn]] void RaiseFor(const wchar_t* pattern, const std::string& name)
{
    throw ERegistryException(FormatMessageText(pattern, AnsiToWide(name)));
}

}  // namespace

TRegistry::SetValueFunction TRegistry::setValue = ::RegSetValueExA;

TRegistry::TRegistry() : buffer_(firstBufferSize + 1) {}

TRegistry::~TRegistry() { CloseKey(); }

bool TRegistry::OpenKey(const std::string& path)
{
    CloseKey();
    HKEY key = nullptr;
    if (RegOpenKeyExA(rootKey_, path.c_str(), 0, access_, &key) != ERROR_SUCCESS)
        return false;
    currentKey_ = key;
    return true;
}

// Lazy writing: the handle is released without a flush.
void TRegistry::CloseKey()
{
    if (currentKey_)
        RegCloseKey(currentKey_);
    currentKey_ = nullptr;
}

std::string TRegistry::ReadString(const std::string& name)
{
    if (!currentKey_)
        return {};
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(buffer_.size() - 1);
    auto* data = reinterpret_cast<BYTE*>(buffer_.data());
    LSTATUS status = RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, data, &size);
    if (status == ERROR_MORE_DATA) {
        buffer_.resize(size + size_t{1});
        data = reinterpret_cast<BYTE*>(buffer_.data());
        if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, data, &size) != ERROR_SUCCESS)
            RaiseFor(L"Failed to get data for '%s'", name);
    } else if (status != ERROR_SUCCESS) {
        return {};
    }
    if (size == 0)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        RaiseFor(L"Invalid data type for '%s'", name);
    // Stored data may lack its NUL: the text ends at the first NUL or the data's end.
    return std::string(buffer_.data(), strnlen(buffer_.data(), size));
}

void TRegistry::WriteString(const std::string& name, const std::string& text)
{
    const auto size = static_cast<DWORD>(text.size() + 1);
    const auto* data = reinterpret_cast<const BYTE*>(text.c_str());
    if (!currentKey_ || setValue(currentKey_, name.c_str(), 0, REG_SZ, data, size) != ERROR_SUCCESS)
        RaiseFor(L"Failed to set data for '%s'", name);
}

bool TRegistry::DeleteValue(const std::string& name)
{
    return currentKey_ && RegDeleteValueA(currentKey_, name.c_str()) == ERROR_SUCCESS;
}
