#pragma once
// Counts the program's registry calls on one thread (every open, query of a
// key or a value, write, delete, watch and close) and, at one of them, lets
// someone else write first: the browser, which shares no lock with the
// program, can write between any two of the program's calls.

#include <windows.h>

#include <functional>

class EveryRegistryCall {
public:
    // The calls go through the counting from now on, counted by none yet:
    // made before the program's threads start, so that none calls through
    // a seam while it changes.
    EveryRegistryCall();
    ~EveryRegistryCall();
    EveryRegistryCall(const EveryRegistryCall&) = delete;
    EveryRegistryCall& operator=(const EveryRegistryCall&) = delete;

    // From now on, on the calling thread, `write` runs once, just before the
    // call numbered `at` (from 1). Writes of the program's own are known by
    // its set and delete calls.
    void Count(int at, std::function<void()> write);
    // No call is counted any more.
    void Stop();
    // Whether the write was made, and whether it came among the program's
    // writes (from just before its first on).
    bool Wrote() const;
    bool AmongTheProgramsWrites() const;
};
