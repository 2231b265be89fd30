#pragma once
// TRegistry: one open key under HKEY_CURRENT_USER, with the reading and
// writing rules that the program relies on. The key is closed when the
// accessor goes, whatever path leaves its scope.

#include <windows.h>

#include <string>
#include <vector>

class TRegistry {
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Opens `path` relative to the root with full access; never creates it.
    // On failure no key is open: reads then read as empty, deletes fail and
    // writes raise.
    bool OpenKey(const std::string& path);
    void CloseKey();

    // The value's text up to its first NUL; empty when the value is missing
    // or holds no data, whatever its type. Raises ERegistryException for a
    // non-string type ("Invalid data type for '%s'") or a failed data read
    // ("Failed to get data for '%s'"). REG_EXPAND_SZ is not expanded.
    std::string ReadString(const std::string& name);

    // Stores `text` as REG_SZ with its terminating NUL (length + 1 bytes).
    // Raises ERegistryException "Failed to set data for '%s'".
    void WriteString(const std::string& name, const std::string& text);

    bool DeleteValue(const std::string& name);

    // The one way a test can make a write fail; the program leaves it alone.
    using SetValueFunction = LSTATUS(APIENTRY*)(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD);
    static SetValueFunction setValue;

private:
    static constexpr REGSAM access_ = KEY_ALL_ACCESS;
    const HKEY rootKey_ = HKEY_CURRENT_USER;
    HKEY currentKey_ = nullptr;
    // Most values fit here and are read in one query; larger ones are asked
    // for their size first.
    std::vector<char> buffer_;
};
