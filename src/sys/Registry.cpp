#include "sys/Registry.h"

#include "sys/Exceptions.h"
#include "sys/TextConversion.h"

namespace {

constexpr size_t firstBufferBytes = 1024;

[[noreturn]] void RaiseFor(const wchar_t* pattern, const std::string& name, LSTATUS status)
{
    throw ERegistryException(pattern, AnsiToWide(name), status);
}

bool IsString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The size that RegQueryValueExA reports: a string's whole UTF-16 units as
// text of the code page (empty exactly when there is none), other types as
// they are. Only whether it is 0 matters here.
bool HoldsNoData(const RegistryData& data)
{
    return IsString(data.type) ? data.bytes.size() < sizeof(wchar_t) : data.bytes.empty();
}

}  // namespace

std::atomic<TRegistry::SetValueFunction> TRegistry::setValue{::RegSetValueExW};
std::atomic<TRegistry::DeleteValueFunction> TRegistry::deleteValue{::RegDeleteValueW};
std::atomic<TRegistry::QueryValueFunction> TRegistry::queryValue{::RegQueryValueExW};

TRegistry::TRegistry() : buffer_(firstBufferBytes / sizeof(wchar_t) + 1) {}


bool TRegistry::OpenKey(const std::string& path, Access access)
{
    CloseKey();
    HKEY key = nullptr;
    LSTATUS status = ERROR_SUCCESS;
    if (access == Access::ReadWrite) {
        status = RegOpenKeyExA(rootKey_, path.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
        writable_ = status == ERROR_SUCCESS;
    }
    if (access == Access::Read || status == ERROR_ACCESS_DENIED)  // a key the user may only read
        status = RegOpenKeyExA(rootKey_, path.c_str(), 0, KEY_QUERY_VALUE, &key);
    refused_ = status == ERROR_ACCESS_DENIED;
    if (status != ERROR_SUCCESS)
        return false;
    key_.reset(key);
    return true;
}

// Lazy writing: the handle is released without a flush.
void TRegistry::CloseKey()
{
    key_.reset();
    writable_ = false;
}

const wchar_t* TRegistry::WideName(const std::string& name)
{
    name_.assign(name.begin(), name.end());
    return name_.c_str();
}

// Another program may write the value between the query that gives its size
// and the read: one that grew is asked for again, a few times, and one that
// went is missing.
TRegistry::QueryResult TRegistry::Query(const std::string& name)
{
    lastRead_ = {};
    if (!key_)
        return QueryResult::Missing;
    const wchar_t* wideName = WideName(name);
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>((buffer_.size() - 1) * sizeof(wchar_t));
    LSTATUS status = queryValue.load()(key_.get(), wideName, nullptr, &type, Buffer(), &size);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)
        return QueryResult::Missing;
    for (int tries = 0; status == ERROR_MORE_DATA && tries < readTries_; ++tries) {
        buffer_.resize(size / sizeof(wchar_t) + 2);
        size = static_cast<DWORD>((buffer_.size() - 1) * sizeof(wchar_t));
        status = queryValue.load()(key_.get(), wideName, nullptr, &type, Buffer(), &size);
    }
    queryStatus_ = status;
    if (status == ERROR_FILE_NOT_FOUND)
        return QueryResult::Missing;
    if (status != ERROR_SUCCESS)
        return QueryResult::Unreadable;
    lastRead_ = {type, std::string_view(reinterpret_cast<const char*>(buffer_.data()), size)};
    return QueryResult::Read;
}

std::wstring_view TRegistry::ReadString(const std::string& name)
{
    switch (Query(name)) {
    case QueryResult::Missing:
        return {};
    case QueryResult::Unreadable:
        RaiseFor(L"Failed to get data for '%s'", name, queryStatus_);
    case QueryResult::Read:
        break;
    }
    if (HoldsNoData(lastRead_))
        return {};
    if (lastRead_.type != REG_SZ && lastRead_.type != REG_EXPAND_SZ)
        RaiseFor(L"Invalid data type for '%s'", name, ERROR_DATATYPE_MISMATCH);
    // Stored data may lack its NUL, or end in half a unit: the text ends at
    // the first NUL or with the last whole unit.
    const std::wstring_view units(buffer_.data(), lastRead_.bytes.size() / sizeof(wchar_t));
    return units.substr(0, units.find(L'\0'));
}

std::optional<RegistryData> TRegistry::ReadData(const std::string& name)
{
    if (Query(name) != QueryResult::Read)
        return std::nullopt;
    return lastRead_;
}

void TRegistry::WriteString(const std::string& name, std::wstring_view text)
{
    // The text and its terminating NUL; a view need not be terminated.
    text_.assign(text);
    const auto* bytes = reinterpret_cast<const char*>(text_.c_str());
    WriteData(name, {REG_SZ, std::string_view(bytes, (text_.size() + 1) * sizeof(wchar_t))});
}

void TRegistry::WriteData(const std::string& name, const RegistryData& data)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(data.bytes.data());
    const auto size = static_cast<DWORD>(data.bytes.size());
    LSTATUS status = ERROR_INVALID_HANDLE;
    if (key_)
        status = writable_ ? setValue.load()(key_.get(), WideName(name), 0, data.type, bytes, size) : ERROR_ACCESS_DENIED;
    if (status != ERROR_SUCCESS)
        RaiseFor(L"Failed to set data for '%s'", name, status);
}

// Without an open key there is nothing to delete.
void TRegistry::DeleteValue(const std::string& name)
{
    if (!key_)
        return;
    const LSTATUS status = writable_ ? deleteValue.load()(key_.get(), WideName(name)) : LSTATUS{ERROR_ACCESS_DENIED};
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        RaiseFor(L"Failed to delete '%s'", name, status);
}
