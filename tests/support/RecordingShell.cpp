/*
 * Defines ShellOpen to append its target to one process-wide list.
 */
#include "support/RecordingShell.h"

#include "sys/Shell.h"

WideTexts& ShellOpened()
{
    static WideTexts opened;
    return opened;
}

void ShellOpen(const std::wstring& target) { ShellOpened().push_back(target); }
