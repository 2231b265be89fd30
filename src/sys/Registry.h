#pragma once
// TRegistry: one open key under HKEY_CURRENT_USER, with the reading and
// writing rules that the program relies on. The key is closed when the
// accessor goes, whatever path leaves its scope.
//
// Values are read and written through the W functions, so a text holds
// whatever characters the registry holds. Value names are ASCII.

#include "sys/Handles.h"

#include <windows.h>

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A value's type and bytes, taken as they are (a string's bytes are UTF-16).
struct RegistryData {
    DWORD type = REG_NONE;
    std::string_view bytes;
};

class TRegistry {
public:
    TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // What an open key is for: reading its values, or also writing them.
    enum class Access { Read, ReadWrite };
    // Opens `path` relative to the root with the rights `access` needs;
    // never creates it. A key that grants the user only reading is opened
    // for reading all the same: its writes and deletes then raise as the
    // system refuses them (ERROR_ACCESS_DENIED), without asking it. On
    // failure no key is open: reads then read as empty, deletes do nothing
    // and writes raise.
    bool OpenKey(const std::string& path, Access access = Access::ReadWrite);
    void CloseKey();
    // Whether the last OpenKey failed because the key, there, grants the
    // user not even reading (ERROR_ACCESS_DENIED).
    bool Refused() const { return refused_; }

    // The value's text up to its first NUL, valid until the next read; empty
    // when the value is missing or holds no data, whatever its type. A
    // string's size counts as the system's A functions give it, so a string
    // of a single byte holds no data. Raises ERegistryException for a
    // non-string type ("Invalid data type for '%s'") or a failed data read
    // ("Failed to get data for '%s'"). REG_EXPAND_SZ is not expanded.
    std::wstring_view ReadString(const std::string& name);
    // The type and bytes that the last read found; valid until the next read.
    RegistryData LastRead() const { return lastRead_; }

    // Stores `text` as REG_SZ with its terminating NUL.
    // Raises ERegistryException "Failed to set data for '%s'".
    void WriteString(const std::string& name, std::wstring_view text);

    // Any value, of any type and size; nullopt when it is missing or cannot
    // be read. The bytes stay valid until the next read of this accessor.
    std::optional<RegistryData> ReadData(const std::string& name);

    // Stores `data` exactly. Raises "Failed to set data for '%s'".
    void WriteData(const std::string& name, const RegistryData& data);

    // Deletes the value; one that is not there is no failure. Raises
    // "Failed to delete '%s'".
    void DeleteValue(const std::string& name);

    // The one way a test can make a write or a delete fail; the program
    // leaves them alone. Atomic, as a test may change one while the watch's
    // thread calls it.
    using SetValueFunction = LSTATUS(APIENTRY*)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD);
    static std::atomic<SetValueFunction> setValue;
    using DeleteValueFunction = LSTATUS(APIENTRY*)(HKEY, LPCWSTR);
    static std::atomic<DeleteValueFunction> deleteValue;
    // And the one way a test can change a value between two queries of a read.
    using QueryValueFunction = LSTATUS(APIENTRY*)(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
    static std::atomic<QueryValueFunction> queryValue;

private:
    // Reads `name` into buffer_ in one query, or in more when it is larger
    // than the buffer (each query then gives its size), and keeps what it
    // read in lastRead_. Unreadable: the value exists but could not be read.
    enum class QueryResult { Read, Missing, Unreadable };
    QueryResult Query(const std::string& name);
    BYTE* Buffer() { return reinterpret_cast<BYTE*>(buffer_.data()); }
    // The name in UTF-16, in a buffer of the accessor's.
    const wchar_t* WideName(const std::string& name);

    static constexpr int readTries_ = 4;  // reads of a value that keeps growing
    const HKEY rootKey_ = HKEY_CURRENT_USER;
    RegistryKey key_;
    bool writable_ = false;  // the key was opened with the right to set and delete its values
    bool refused_ = false;
    // Most values fit here and are read in one query; larger ones are asked
    // for their size first. Whole UTF-16 units, one more than a read takes,
    // so that a text of odd size still ends in a whole unit.
    std::vector<wchar_t> buffer_;
    std::wstring name_;
    std::wstring text_;  // a string being written, with its NUL
    RegistryData lastRead_;  // empty unless the last query read a value
    LSTATUS queryStatus_ = ERROR_SUCCESS;  // of the last query's last call
};
