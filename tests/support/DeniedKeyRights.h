#pragma once
// Holds a key under HKEY_CURRENT_USER to what a locked-down PC grants its
// user: while the object lives, the key's DACL denies everyone some rights
// (the write rights, for a history the user may read but not change)
// ahead of granting them all the rest, so that Windows, and Wine, refuse an
// open that asks for one of them; the key's own DACL comes back at the end.
// Handles opened before keep their rights.

#include "sys/Handles.h"

#include <windows.h>

#include <string>

// What a read-only key denies.
constexpr DWORD writeRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

class DeniedKeyRights {
public:
    // Raises std::runtime_error when the key is not there or keeps its rights.
    DeniedKeyRights(const char* path, DWORD rights);
    ~DeniedKeyRights();
    DeniedKeyRights(const DeniedKeyRights&) = delete;
    DeniedKeyRights& operator=(const DeniedKeyRights&) = delete;

private:
    std::string path_;
    std::string ownDacl_;  // the key's own security descriptor, as the system gave it
};
