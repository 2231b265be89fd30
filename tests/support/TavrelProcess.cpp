#include "support/TavrelProcess.h"

#include "support/BuildFolder.h"

#include <string>

bool InPrivatePrefix()
{
    DWORD size = 0;
    return RegGetValueW(HKEY_CURRENT_USER, L"Software\\TavrelTestPrefix", L"PrivatePrefix", RRF_RT_REG_SZ, nullptr,
                        nullptr, &size) == ERROR_SUCCESS;
}

TavrelProcess::TavrelProcess(WORD showCommand)
{
    std::wstring commandLine = L"\"" + BuildFolder() + L"\\src\\Tavrel.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = showCommand;
    PROCESS_INFORMATION started{};
    CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started);
    process_.reset(started.hProcess);
    const KernelHandle thread(started.hThread);  // not needed: closed at once
    processId_ = started.dwProcessId;
    for (int wait = 0; wait < 200 && !window_; ++wait) {
        Sleep(50);
        window_ = FindWindowW(L"TavrelForm", L"VelmorTavrel v1.6");
    }
    WaitForInputIdle(process_.get(), 5000);
    Sleep(300);
}

TavrelProcess::~TavrelProcess()
{
    if (WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT)
        TerminateProcess(process_.get(), 1);
}

DWORD TavrelProcess::WaitForExit(DWORD milliseconds) const
{
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process_.get(), milliseconds) == WAIT_OBJECT_0)
        GetExitCodeProcess(process_.get(), &code);
    return code;
}
