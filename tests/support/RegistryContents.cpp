/*
 * Seeds and reads whole keys under HKEY_CURRENT_USER as maps from value name to type and bytes.
 * SeedKey and ReadKey use the A functions, where the system converts strings between the ANSI code
 * page and UTF-16; SeedKeyRaw and ReadKeyRaw use the W functions and handle the stored bytes
 * themselves. A value built for one pair therefore has a different layout from one built for the
 * other.
 */
#include "support/RegistryContents.h"

#include <iomanip>
#include <stdexcept>
#include <vector>

namespace {

// Each char becomes one wchar_t with no code page involved, so this suits ASCII names only.
std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

RegistryKey CreateKey(const char* path)
{
    HKEY key = nullptr;
    // A key that already exists is opened with its values kept, so seeding adds to them or
    // overwrites those of the same name.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        throw std::runtime_error("cannot create the key to seed");
    return RegistryKey(key);
}

// The data followed by bytes that are no NUL: the system adds a NUL to a
// string whose data is followed by one, and a seeded value must be stored
// exactly as given, unterminated ones included.
std::string Guarded(const std::string& bytes) { return bytes + "\xFF\xFF"; }

}  // namespace

RegistryKey OpenKey(const char* path, REGSAM access)
{
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, access, &key);
    return RegistryKey(key);
}

void PrintTo(const StoredValue& value, std::ostream* out)
{
    *out << "{type " << value.type << ", " << value.bytes.size() << " bytes:";
    // Read as unsigned char so that byte E9 prints as e9 and not sign-extended as ffffffe9. The
    // width lasts for one output only, so it is set again for each byte.
    for (unsigned char byte : value.bytes)
        *out << ' ' << std::hex << std::setw(2) << std::setfill('0') << unsigned{byte} << std::dec;
    *out << '}';
}

StoredValue Sz(const std::string& text) { return {REG_SZ, text + '\0'}; }
StoredValue Raw(DWORD type, const std::string& bytes) { return {type, bytes}; }

std::optional<KeyContents> ReadKey(const char* path)
{
    const RegistryKey key = OpenKey(path, KEY_READ);
    if (!key)
        return std::nullopt;
    KeyContents contents;
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD nameLength = sizeof name;
        DWORD type = 0;
        DWORD size = 0;
        // Fetches the name, type and size without the data. Running past the last value gives a
        // status other than success, which ends the loop.
        if (RegEnumValueA(key.get(), index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        // The spare byte keeps the buffer from being empty when a value has no data.
        std::vector<char> data(size + 1);
        RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        contents[name] = {type, std::string(data.data(), size)};
    }
    return contents;
}

void SeedKey(const char* path, const KeyContents& contents)
{
    const RegistryKey key = CreateKey(path);
    // The length is that of the value without its guard, so the FF bytes lie behind the data but
    // are not stored. The guarded temporary lives until the call returns.
    for (const auto& [name, value] : contents)
        RegSetValueExA(key.get(), name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(Guarded(value.bytes).data()),
                       static_cast<DWORD>(value.bytes.size()));
}

StoredValue WideSz(const std::wstring& text) { return WideRaw(REG_SZ, text + L'\0'); }

StoredValue WideRaw(DWORD type, const std::wstring& units, const std::string& extraBytes)
{
    // Takes the units' memory as it lies, two bytes each: WideSz(L"A") holds 41 00 00 00. Extra
    // bytes can make the length odd, which whole units cannot.
    const auto* bytes = reinterpret_cast<const char*>(units.data());
    return {type, std::string(bytes, units.size() * sizeof(wchar_t)) + extraBytes};
}

std::optional<KeyContents> ReadKeyRaw(const char* path)
{
    const RegistryKey key = OpenKey(path, KEY_READ);
    if (!key)
        return std::nullopt;
    KeyContents contents;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        // Counted in characters, not bytes, so sizeof name would claim twice the room there is.
        DWORD nameLength = 256;
        DWORD type = 0;
        DWORD size = 0;
        if (RegEnumValueW(key.get(), index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        std::string data(size, '\0');
        RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        // Narrows the name unit by unit, the reverse of Widened, so only ASCII names are sure to
        // come back unchanged.
        contents[std::string(name, name + nameLength)] = {type, data.substr(0, size)};
    }
    return contents;
}

void SeedKeyRaw(const char* path, const KeyContents& contents)
{
    const RegistryKey key = CreateKey(path);
    for (const auto& [name, value] : contents)
        RegSetValueExW(key.get(), Widened(name).c_str(), 0, value.type,
                       reinterpret_cast<const BYTE*>(Guarded(value.bytes).data()),
                       static_cast<DWORD>(value.bytes.size()));
}
