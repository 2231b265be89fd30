#pragma once
// Small helpers shared by the benchmarks: a monotonic clock and the
// "name ratio" output lines.

#include <windows.h>

#include <cstdio>
#include <string>

inline double Seconds()
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

template <typename Work>
double TimeOf(Work&& work)
{
    const double start = Seconds();
    work();
    return Seconds() - start;
}

// A 40-byte address, distinct for each index.
inline std::string BenchAddress(int index)
{
    char text[64];
    std::snprintf(text, sizeof text, "http://www.example.com/pages/%010d.htm", index);
    return text;
}

inline void PrintRatio(const char* name, double ratio)
{
    std::printf("%s %.2f\n", name, ratio);
    std::fflush(stdout);
}
