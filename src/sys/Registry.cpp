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

TRegistry::QueryResult TRegistry::Query(const std::string& name, DWORD& type, DWORD& size)
{
    lastRead_ = {};
    size = static_cast<DWORD>(buffer_.size() - 1);
    LSTATUS status = RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, Buffer(), &size);
    QueryResult result = status == ERROR_SUCCESS ? QueryResult::Read : QueryResult::Missing;
    if (status == ERROR_MORE_DATA) {
        buffer_.resize(size + size_t{1});
        status = RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, Buffer(), &size);
        result = status == ERROR_SUCCESS ? QueryResult::Read : QueryResult::Unreadable;
    }
    if (result == QueryResult::Read)
        lastRead_ = {type, std::string_view(buffer_.data(), size)};
    return result;
}

std::string TRegistry::ReadString(const std::string& name)
{
    lastRead_ = {};
    if (!currentKey_)
        return {};
    DWORD type = REG_NONE;
    DWORD size = 0;
    switch (Query(name, type, size)) {
    case QueryResult::Missing:
        return {};
    case QueryResult::Unreadable:
        RaiseFor(L"Failed to get data for '%s'", name);
    case QueryResult::Read:
        break;
    }
    if (size == 0)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        RaiseFor(L"Invalid data type for '%s'", name);
    // Stored data may lack its NUL: the text ends at the first NUL or the data's end.
    return std::string(buffer_.data(), strnlen(buffer_.data(), size));
}

std::optional<RegistryData> TRegistry::ReadData(const std::string& name)
{
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (!currentKey_ || Query(name, type, size) != QueryResult::Read)
        return std::nullopt;
    return lastRead_;
}

void TRegistry::WriteString(const std::string& name, std::string_view text)
{
    // The text and its terminating NUL; a view need not be terminated.
    text_.assign(text.data(), text.size());
    SetValue(name, REG_SZ, std::string_view(text_.c_str(), text_.size() + 1), name);
}

void TRegistry::WriteData(const std::string& name, const RegistryData& data, const std::string& shownName)
{
    SetValue(name, data.type, data.bytes, shownName);
}

void TRegistry::SetValue(const std::string& name, DWORD type, std::string_view bytes, const std::string& shownName)
{
    const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
    if (!currentKey_ || setValue(currentKey_, name.c_str(), 0, type, data, static_cast<DWORD>(bytes.size())) != ERROR_SUCCESS)
        RaiseFor(L"Failed to set data for '%s'", shownName);
}

bool TRegistry::DeleteValue(const std::string& name)
{
    return currentKey_ && RegDeleteValueA(currentKey_, name.c_str()) == ERROR_SUCCESS;
}
