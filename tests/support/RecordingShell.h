#pragma once
// The window tests link this in place of the shell: every text that the
// program hands to the shell's "open" verb is recorded here instead.

#include <string>
#include <vector>

using WideTexts = std::vector<std::wstring>;
WideTexts& ShellOpened();
