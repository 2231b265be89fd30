#pragma once
// Holds a key under HKEY_CURRENT_USER to what a locked-down PC grants its
// user: its values may be read and watched, not set or deleted. While the
// object lives, the key's DACL denies everyone the write rights
// (KEY_SET_VALUE, KEY_CREATE_SUB_KEY) ahead of granting them all the rest,
// so that Windows, and Wine, refuse an open that asks for a write right; the
// key's own DACL comes back at the end.

#include "sys/Handles.h"

#include <windows.h>

#include <string>

class ReadOnlyKey {
public:
    // Raises std::runtime_error when the key is not there or keeps its rights.
    explicit ReadOnlyKey(const char* path);
    ~ReadOnlyKey();
    ReadOnlyKey(const ReadOnlyKey&) = delete;
    ReadOnlyKey& operator=(const ReadOnlyKey&) = delete;

private:
    std::string path_;
    std::string ownDacl_;  // the key's own security descriptor, as the system gave it
};
