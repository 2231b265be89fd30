#include "support/RegistryContents.h"

#include <iomanip>
#include <stdexcept>
#include <vector>

namespace {

std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

HKEY CreateKey(const char* path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        throw std::runtime_error("cannot create the key to seed");
    return key;
}

// The data followed by bytes that are no NUL: the system adds a NUL to a
// string whose data is followed by one, and a seeded value must be stored
// exactly as given, unterminated ones included.
std::string Guarded(const std::string& bytes) { return bytes + "\xFF\xFF"; }

}  // namespace

void PrintTo(const StoredValue& value, std::ostream* out)
{
    *out << "{type " << value.type << ", " << value.bytes.size() << " bytes:";
    for (unsigned char byte : value.bytes)
        *out << ' ' << std::hex << std::setw(2) << std::setfill('0') << unsigned{byte} << std::dec;
    *out << '}';
}

StoredValue Sz(const std::string& text) { return {REG_SZ, text + '\0'}; }
StoredValue Raw(DWORD type, const std::string& bytes) { return {type, bytes}; }

std::optional<KeyContents> ReadKey(const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    KeyContents contents;
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD nameLength = sizeof name;
        DWORD type = 0;
        DWORD size = 0;
        if (RegEnumValueA(key, index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        std::vector<char> data(size + 1);
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        contents[name] = {type, std::string(data.data(), size)};
    }
    RegCloseKey(key);
    return contents;
}

void SeedKey(const char* path, const KeyContents& contents)
{
    HKEY key = CreateKey(path);
    for (const auto& [name, value] : contents)
        RegSetValueExA(key, name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(Guarded(value.bytes).data()),
                       static_cast<DWORD>(value.bytes.size()));
    RegCloseKey(key);
}

StoredValue WideSz(const std::wstring& text) { return WideRaw(REG_SZ, text + L'\0'); }

StoredValue WideRaw(DWORD type, const std::wstring& units, const std::string& extraBytes)
{
    const auto* bytes = reinterpret_cast<const char*>(units.data());
    return {type, std::string(bytes, units.size() * sizeof(wchar_t)) + extraBytes};
}

std::optional<KeyContents> ReadKeyRaw(const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    KeyContents contents;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256;
        DWORD type = 0;
        DWORD size = 0;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        std::string data(size, '\0');
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        contents[std::string(name, name + nameLength)] = {type, data.substr(0, size)};
    }
    RegCloseKey(key);
    return contents;
}

void SeedKeyRaw(const char* path, const KeyContents& contents)
{
    HKEY key = CreateKey(path);
    for (const auto& [name, value] : contents)
        RegSetValueExW(key, Widened(name).c_str(), 0, value.type,
                       reinterpret_cast<const BYTE*>(Guarded(value.bytes).data()),
                       static_cast<DWORD>(value.bytes.size()));
    RegCloseKey(key);
}

std::wstring ReadWideValue(const char* path, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    const std::wstring wideName(name, name + strlen(name));
    DWORD size = 0;
    RegQueryValueExW(key, wideName.c_str(), nullptr, nullptr, nullptr, &size);
    std::wstring data(size / sizeof(wchar_t), L'\0');
    RegQueryValueExW(key, wideName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
    RegCloseKey(key);
    return data;
}
