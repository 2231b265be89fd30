#pragma once
// The raw values of a registry key, for seeding it exactly as given (a
// string without its NUL stays so) and checking it value by value (type
// and exact bytes, terminating NUL included).

#include "sys/Handles.h"

#include <windows.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>

struct StoredValue {
    DWORD type = REG_NONE;
    std::string bytes;  // the data exactly as stored, as the A functions see it

    bool operator==(const StoredValue& other) const { return type == other.type && bytes == other.bytes; }
};

void PrintTo(const StoredValue& value, std::ostream* out);

// REG_SZ holding `text` and one NUL, as the program writes it.
StoredValue Sz(const std::string& text);
StoredValue Raw(DWORD type, const std::string& bytes);

using KeyContents = std::map<std::string, StoredValue>;

// A key under HKEY_CURRENT_USER, opened with `access`; empty when it is missing.
RegistryKey OpenKey(const char* path, REGSAM access);

// A key's values under HKEY_CURRENT_USER; nullopt when the key is missing.
std::optional<KeyContents> ReadKey(const char* path);
// Creates the key and stores each value with RegSetValueExA.
void SeedKey(const char* path, const KeyContents& contents);

// The same through the W functions, where a value's bytes are exactly what
// the registry holds (UTF-16 for a string), with nothing added or converted.
StoredValue WideSz(const std::wstring& text);
StoredValue WideRaw(DWORD type, const std::wstring& units, const std::string& extraBytes = {});
std::optional<KeyContents> ReadKeyRaw(const char* path);
void SeedKeyRaw(const char* path, const KeyContents& contents);
