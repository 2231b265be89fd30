#pragma once
// Small helpers shared by the benchmarks: a monotonic clock and the
// "name ratio" output lines.

#include <windows.h>

#include <cstdio>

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

inline void PrintRatio(const char* name, double ratio)
{
    std::printf("%s %.2f\n", name, ratio);
    std::fflush(stdout);
}
