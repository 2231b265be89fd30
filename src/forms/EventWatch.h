#pragma once
// TEventWatch: hands the signals of kernel events to the program's thread
// through its message loop, so that they arrive also while a menu, a modal
// form or a system dialog runs a loop of its own. A timer of a window of the
// watch's own (message-only) looks at the events every `pollMs`: every loop
// dispatches timers, and no other thread is involved (a wait of the thread
// pool would post from a thread of its own, which 32-bit Wine under qemu
// cannot run). At each signal OnSignal runs at once, with the number of the
// event; OnSettled once the signals have settled: `quietMs` after the last
// of a burst, or `longestMs` after its first at the latest, so that a storm
// of signals neither repeats the work for each nor puts it off for ever.
// Whatever they raise goes to the error display.

#include "forms/Window.h"

#include <functional>
#include <vector>

class TEventWatch : public TWindow {
public:
    // The events are auto-reset: looking at one takes its signal.
    TEventWatch(std::vector<HANDLE> events, unsigned pollMs, unsigned quietMs, unsigned longestMs);

    // How many signals have come so far, and whether the last ones have yet
    // to settle.
    unsigned Signals() const { return signals_; }
    bool Settling() const { return pending_; }

    std::function<void(size_t event)> OnSignal;
    std::function<void()> OnSettled;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Poll();
    void Signal(size_t event);
    void Settle();

    std::vector<HANDLE> events_;
    unsigned quietMs_, longestMs_;
    bool pending_ = false;
    unsigned signals_ = 0;
    DWORD firstSignal_ = 0;
};
