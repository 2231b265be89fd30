#include "support/TavrelProcess.h"

#include "support/BuildFolder.h"
#include "support/Lane.h"

#include "TavrelVersion.h"

#include <string>

bool InPrivatePrefix()
{
    DWORD size = 0;
    return RegGetValueW(HKEY_CURRENT_USER, L"Software\\TavrelTestPrefix", L"PrivatePrefix", RRF_RT_REG_SZ, nullptr,
                        nullptr, &size) == ERROR_SUCCESS;
}

std::wstring TavrelProgram()
{
    wchar_t given[MAX_PATH] = L"";
    if (!GetEnvironmentVariableW(L"TAVREL_PROGRAM", given, MAX_PATH))
        return BuildFolder() + L"\\src\\Tavrel.exe";
    std::wstring program = given;
    if (program.front() == L'/') {  // Wine's drive Z: is the Unix root
        program.insert(0, L"Z:");
        for (wchar_t& character : program)
            character = character == L'/' ? L'\\' : character;
    }
    return program;
}

// Wine's drive Z: is the Unix root, where the kernel tells which programs
// it hands to an emulator.
std::string LeftOutUnderTheEmulator()
{
    if (CurrentLane().rfind(L"x86-", 0) != 0)
        return {};
    const KernelHandle entry = KernelHandleFrom(CreateFileW(L"Z:\\proc\\sys\\fs\\binfmt_misc\\qemu-i386", GENERIC_READ,
                                                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    char state[16] = {};
    DWORD read = 0;
    if (!entry || !ReadFile(entry.get(), state, sizeof state - 1, &read, nullptr) ||
        std::string(state, read).rfind("enabled", 0) != 0)
        return {};
    return "32-bit programs run under qemu-user here, where this case does not work (see tests/CMakeLists.txt)";
}

namespace {

// The main window of the given process: another instance's may be open too.
HWND MainWindowOf(DWORD processId)
{
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"TavrelForm", L"VelmorTavrel v" TAVREL_VERSION_TEXT))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId)
            return window;
    }
    return nullptr;
}

}  // namespace

TavrelProcess::TavrelProcess(WORD showCommand)
{
    std::wstring commandLine = L"\"" + TavrelProgram() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = showCommand;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        startError_ = GetLastError();  // no window will come
        return;
    }
    process_.reset(started.hProcess);
    const KernelHandle thread(started.hThread);  // not needed: closed at once
    processId_ = started.dwProcessId;
    // Under emulation (the 32-bit program under qemu-user) a start takes
    // seconds, and a loaded machine can make it a minute.
    for (int wait = 0; wait < 2400 && !window_ && WaitForExit(0) == STILL_ACTIVE; ++wait) {
        Sleep(50);
        window_ = MainWindowOf(processId_);
    }
    WaitForInputIdle(process_.get(), 30000);
    Sleep(300);
}

int TavrelProcess::Bits() const
{
    BOOL underWow64 = FALSE;
    return sizeof(void*) == 4 || (IsWow64Process(process_.get(), &underWow64) && underWow64) ? 32 : 64;
}

// A test that failed half-way leaves the program running. Under qemu-user
// Wine's TerminateProcess does not end a 32-bit process, so it is asked to
// close first, without waiting on it for more than a while.
TavrelProcess::~TavrelProcess()
{
    if (WaitForExit(0) != STILL_ACTIVE)
        return;
    PostMessageW(window_, WM_CLOSE, 0, 0);
    if (WaitForExit(10000) == STILL_ACTIVE)
        TerminateProcess(process_.get(), 1);
}

DWORD TavrelProcess::WaitForExit(DWORD milliseconds) const
{
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process_.get(), milliseconds) == WAIT_OBJECT_0)
        GetExitCodeProcess(process_.get(), &code);
    return code;
}
