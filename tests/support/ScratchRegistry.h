#pragma once
// Redirects HKEY_CURRENT_USER of this process to a fresh scratch key for the
// object's lifetime, and deletes that key afterwards, so that a test never
// touches the real user's history, on Windows as under Wine.

#include "sys/Handles.h"

#include <windows.h>

#include <string>

class ScratchRegistry {
public:
    ScratchRegistry();
    ~ScratchRegistry();
    ScratchRegistry(const ScratchRegistry&) = delete;
    ScratchRegistry& operator=(const ScratchRegistry&) = delete;

private:
    std::wstring name_;
    RegistryKey scratch_;
};
