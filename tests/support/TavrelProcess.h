#pragma once
// Tavrel.exe started as its own process in the tests' private Wine prefix,
// found by its main window, and ended with the object.

#include "sys/Handles.h"

#include <windows.h>

inline const char* const typedUrlsPath = "Software\\Microsoft\\Internet Explorer\\TypedURLs";

// The tests' own Wine prefix, whose HKEY_CURRENT_USER may be written freely.
bool InPrivatePrefix();

class TavrelProcess {
public:
    explicit TavrelProcess(WORD showCommand = SW_SHOWNORMAL);
    ~TavrelProcess();
    TavrelProcess(const TavrelProcess&) = delete;
    TavrelProcess& operator=(const TavrelProcess&) = delete;

    HWND Window() const { return window_; }
    HWND List() const { return FindWindowExW(window_, nullptr, L"ListBox", nullptr); }
    DWORD Id() const { return processId_; }
    DWORD WaitForExit(DWORD milliseconds) const;

private:
    KernelHandle process_;
    DWORD processId_ = 0;
    HWND window_ = nullptr;
};
