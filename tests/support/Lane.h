#pragma once
// The lane of tests a program runs in, named by TAVREL_LANE (cp1252,
// cp936-dpi144, x86-cp936, ...), and the names of the files it keeps apart
// from the other lanes': the lanes of one build run side by side and share
// its folders. Header-only, for the test helpers in tools/ as well.

#include <windows.h>

#include <string>

// Empty outside a lane.
inline std::wstring CurrentLane()
{
    wchar_t lane[64] = L"";
    return GetEnvironmentVariableW(L"TAVREL_LANE", lane, 64) < 64 ? lane : L"";
}

// NAME-LANE.txt in a lane, NAME.txt outside one.
inline std::wstring LaneFileName(const std::wstring& name)
{
    const std::wstring lane = CurrentLane();
    return name + (lane.empty() ? L"" : L"-" + lane) + L".txt";
}
