#pragma once
// What the registry tells of a key without reading its values: whether it
// is there, how many values it has, their longest name and data, and when
// it was last written. Two stamps alike say that nobody wrote the key in
// between, as far as the clock of its last write tells apart (on Windows a
// tick of the system's clock).

#include <windows.h>

#include <optional>
#include <string>

struct KeyStamp {
    bool there = false;
    DWORD values = 0, longestName = 0, longestData = 0;
    FILETIME lastWrite{};

    bool operator==(const KeyStamp& other) const;
    bool operator!=(const KeyStamp& other) const { return !(*this == other); }
};

// The stamp of a key under HKEY_CURRENT_USER; nullopt when the registry
// could not tell (a key there that cannot be opened or queried).
std::optional<KeyStamp> StampKey(const std::string& path);
