/*
 * Reads a key's counts and last write time through a handle held just for the query, so that
 * stamps taken at different times can be compared.
 */
#include "sys/KeyStamp.h"

#include "sys/Handles.h"

bool KeyStamp::operator==(const KeyStamp& other) const
{
    return there == other.there && values == other.values && longestName == other.longestName &&
           longestData == other.longestData && lastWrite.dwLowDateTime == other.lastWrite.dwLowDateTime &&
           lastWrite.dwHighDateTime == other.lastWrite.dwHighDateTime;
}

std::optional<KeyStamp> StampKey(const std::string& path)
{
    HKEY opened = nullptr;
    const LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &opened);
    // A missing key is an answer of its own: `there` stays false, so its stamp differs even from
    // that of a key without values.
    if (status == ERROR_FILE_NOT_FOUND)
        return KeyStamp{};
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    const RegistryKey key(opened);
    KeyStamp stamp;
    stamp.there = true;
    if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &stamp.values,
                         &stamp.longestName, &stamp.longestData, nullptr, &stamp.lastWrite) != ERROR_SUCCESS)
        return std::nullopt;
    return stamp;
}
