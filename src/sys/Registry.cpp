#include "sys/Registry.h"

#include "sys/Exceptions.h"
#include "sys/TextConversion.h"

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

TRegistry::QueryResult TRegistry::Query(const std::string& name)
{
    lastRead_ = {};
    if (!currentKey_)
        return QueryResult::Missing;
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(buffer_.size() - 1);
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
    switch (Query(name)) {
    case QueryResult::Missing:
        return {};
    case QueryResult::Unreadable:
        RaiseFor(L"Failed to get data for '%s'", name);
    case QueryResult::Read:
        break;
    }
    const std::string_view data = lastRead_.bytes;
    if (data.empty())
        return {};
    if (lastRead_.type != REG_SZ && lastRead_.type != REG_EXPAND_SZ)
        RaiseFor(L"Invalid data type for '%s'", name);
    // Stored data may lack its NUL: the text ends at the first NUL or the data's end.
    return std::string(data.substr(0, data.find('\0')));
}

std::optional<RegistryData> TRegistry::ReadData(const std::string& name)
{
    if (Query(name) != QueryResult::Read)
        return std::nullopt;
    return lastRead_;
}

void TRegistry::WriteString(const std::string& name, std::string_view text)
{
    // The text and its terminating NUL; a view need not be terminated.
    text_.assign(text.data(), text.size());
    WriteData(name, {REG_SZ, std::string_view(text_.c_str(), text_.size() + 1)}, name);
}

void TRegistry::WriteData(const std::string& name, const RegistryData& data, const std::string& shownName)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(data.bytes.data());
    const auto size = static_cast<DWORD>(data.bytes.size());
    if (!currentKey_ || setValue(currentKey_, name.c_str(), 0, data.type, bytes, size) != ERROR_SUCCESS)
        RaiseFor(L"Failed to set data for '%s'", shownName);
}

bool TRegistry::DeleteValue(const std::string& name)
{
    return currentKey_ && RegDeleteValueA(currentKey_, name.c_str()) == ERROR_SUCCESS;
}
