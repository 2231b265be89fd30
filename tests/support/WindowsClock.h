#pragma once
// Holds the process to Windows' clock for a key's last write, which Wine
// keeps to the microsecond: while it lives, the last-write time that
// RegQueryInfoKeyW gives moves once a tick of the system's clock, 15.625 ms
// as Windows keeps it by default, so that two writes within one tick leave a
// key with the same time, as they do there.

#include <windows.h>

#include <memory>

class WindowsClock {
public:
    static constexpr ULONGLONG tick = 156250;  // in FILETIME's 100 ns

    WindowsClock();
    ~WindowsClock();
    WindowsClock(const WindowsClock&) = delete;
    WindowsClock& operator=(const WindowsClock&) = delete;

private:
    struct Seam;
    std::unique_ptr<Seam> seam_;
};
