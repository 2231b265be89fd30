#pragma once
// Tavrel.exe started as its own process in the tests' private Wine prefix,
// found by its main window, and ended with the object. The program is the
// build's own, or the one that TAVREL_PROGRAM names (a Unix path under Wine,
// as the 32-bit lanes give theirs).

#include "support/TypedUrlsKey.h"
#include "sys/Handles.h"

#include <windows.h>

#include <string>

// The tests' own Wine prefix, whose HKEY_CURRENT_USER may be written freely.
bool InPrivatePrefix();

// The program that TavrelProcess starts, as a Windows path.
std::wstring TavrelProgram();

// Why a case that qemu-user cannot run is left out when it runs the
// program, told as the lane runs: the 32-bit lanes' program is 32-bit and
// the kernel hands 32-bit programs to qemu-user (its binfmt_misc entry is
// enabled). Empty when the case runs.
std::string LeftOutUnderTheEmulator();

class TavrelProcess {
public:
    explicit TavrelProcess(WORD showCommand = SW_SHOWNORMAL);
    ~TavrelProcess();
    TavrelProcess(const TavrelProcess&) = delete;
    TavrelProcess& operator=(const TavrelProcess&) = delete;

    // Null when the program did not start (StartError() says why) or showed no window.
    HWND Window() const { return window_; }
    DWORD StartError() const { return startError_; }
    HWND List() const { return FindWindowExW(window_, nullptr, L"ListBox", nullptr); }
    DWORD Id() const { return processId_; }
    DWORD Thread() const { return GetWindowThreadProcessId(window_, nullptr); }
    DWORD WaitForExit(DWORD milliseconds) const;
    // 32 or 64.
    int Bits() const;

private:
    KernelHandle process_;
    DWORD processId_ = 0;
    HWND window_ = nullptr;
    DWORD startError_ = ERROR_SUCCESS;
};
