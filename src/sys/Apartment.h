#pragma once
// This thread's place in a single-threaded COM apartment, joined when made
// and left when it goes, as often as it was joined: a thread that was in one
// already stays in it, and one in a multithreaded apartment stays there.
// COM's library is loaded at the first use.

#include <windows.h>

class SingleThreadedApartment {
public:
    // `flags` go with COINIT_APARTMENTTHREADED (COINIT_DISABLE_OLE1DDE…).
    explicit SingleThreadedApartment(DWORD flags = 0);
    ~SingleThreadedApartment();
    SingleThreadedApartment(const SingleThreadedApartment&) = delete;
    SingleThreadedApartment& operator=(const SingleThreadedApartment&) = delete;

private:
    bool joined_ = false;  // each successful join is left once
};
