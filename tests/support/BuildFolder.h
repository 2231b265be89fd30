#pragma once
// The build folder, found from the running test or bench program
// (build\tests\X.exe or build\bench\X.exe), as a Windows path.

#include <string>

std::wstring BuildFolder();
