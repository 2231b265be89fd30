#include "support/RecordingShell.h"

#include "sys/Shell.h"

std::vector<std::string>& ShellOpened()
{
    static std::vector<std::string> opened;
    return opened;
}

void ShellOpen(const std::string& target) { ShellOpened().push_back(target); }
