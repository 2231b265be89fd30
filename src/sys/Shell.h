#pragma once
// Hands a text to the shell's "open" verb, owned by the desktop window, shown
// normally. The result is not looked at: a text that the shell cannot open
// fails without a message. The text goes over unchanged (ShellExecuteW, so
// that an address keeps characters that the code page lacks).
//
// The program links Shell.cpp; the window tests link a recorder instead.

#include <string>

void ShellOpen(const std::wstring& target);
