#pragma once
// Holds the process to Windows' rules for the rights of registry handles,
// which Wine checks only in part: while it lives, every key opened through
// the program's imports is recorded with the rights it was opened with, and
// each call on it that lacks the right Windows requires (querying or
// enumerating values or the key's information, setting or deleting a value,
// a change notification) is refused with ERROR_ACCESS_DENIED, as Windows
// refuses it, and fails the running test. Keys that were not opened while
// it lived (HKEY_CURRENT_USER itself) are taken to have every right.

#include <windows.h>

#include <memory>

class RegistryRights {
public:
    RegistryRights();
    ~RegistryRights();
    RegistryRights(const RegistryRights&) = delete;
    RegistryRights& operator=(const RegistryRights&) = delete;

    // The calls refused so far.
    static unsigned Refusals();

private:
    struct Seams;
    std::unique_ptr<Seams> seams_;
};
