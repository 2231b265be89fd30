// Stands in for the browser in the test prefix: the http and https handlers
// point here, and every address handed over is appended, as UTF-8, to
// shell-opened.txt beside this program (shell-opened-LANE.txt in a lane of
// tests, so that lanes side by side keep apart).
#include "support/Lane.h"
#include "sys/Handles.h"

#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring log(path);
    log.replace(log.find_last_of(L'\\') + 1, std::wstring::npos, LaneFileName(L"shell-opened"));

    std::wstring address(commandLine);
    if (address.size() >= 2 && address.front() == L'"' && address.back() == L'"')
        address = address.substr(1, address.size() - 2);
    const int size = WideCharToMultiByte(CP_UTF8, 0, address.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string line(static_cast<size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, address.c_str(), -1, line.data(), size, nullptr, nullptr);
    line += "\n";

    const KernelHandle file =
        KernelHandleFrom(CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr));
    DWORD written = 0;
    WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return 0;
}
