#pragma once
// TEventWatch: hands the signals of kernel events to the program's thread
// through its message loop, so that they arrive also while a menu, a modal
// form or a system dialog runs a loop of its own. A thread of the watch's
// own only waits on the events: at each signal it runs `inThread` (which
// touches nothing but what that thread owns) and wakes a message-only window
// of the watch, so that nothing runs, and no timer wakes the program, while
// no event is signalled. On the program's thread OnSettled runs once the
// signals have settled: `quietMs` after the last of a burst, or `longestMs`
// after its first at the latest, so that a storm of signals neither repeats
// the work for each nor puts it off for ever. What it raises goes to the
// error display, and so, once until it next succeeds, does a failure that
// `inThread` reports; while one stands, the thread calls `inThread` again
// every second without a signal, to mend it.

#include "forms/Window.h"
#include "sys/Handles.h"

#include <atomic>
#include <functional>
#include <vector>

class TEventWatch : public TWindow {
public:
    // The events are auto-reset: the wait takes each signal. `inThread` gets
    // the number of the event signalled, or the number of events when it is
    // called again to mend a failure, and returns the system's error code of
    // a failure, or 0. It must not throw. `failing` is a failure that stands
    // from the start. Raises EOSError when the window or the thread cannot
    // be made.
    using InThread = std::function<DWORD(size_t event)>;
    TEventWatch(std::vector<HANDLE> events, InThread inThread, unsigned quietMs, unsigned longestMs,
                DWORD failing = 0);
    ~TEventWatch() override;

    // How many signals the program's thread has heard of so far, and
    // whether the last ones have yet to settle.
    unsigned Signals() const { return signals_; }
    bool Settling() const { return pending_; }
    // Whether an event was signalled that the program's thread has not heard
    // of yet.
    bool Unheard() const;
    // Waits, on the program's thread, until no signal is left unheard and the
    // last ones have settled (OnSettled then runs here); at once when they
    // have.
    void SettleNow();

    std::function<void()> OnSettled;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static DWORD WINAPI Wait(void* watch);
    void WaitForSignals();
    void Wake();
    // Takes the signals counted so far; `tell` raises a failure not told yet.
    void Hear(bool tell = true);
    void Settle();
    bool SettledBy(DWORD now) const;
    void TellOnce(DWORD error, bool& told);

    std::vector<HANDLE> events_;  // the events, then the one that stops the thread
    InThread inThread_;
    unsigned quietMs_, longestMs_;
    HWND window_ = nullptr;  // for the thread to wake
    // The watch's thread counts the signals it takes, and wakes the window
    // unless a wake is on its way already.
    std::atomic<unsigned> taken_{0};
    std::atomic<bool> waking_{false};
    std::atomic<DWORD> failure_{0};  // what `inThread` last reported
    // The program's thread's side.
    unsigned signals_ = 0;
    bool pending_ = false;
    DWORD firstSignal_ = 0, lastSignal_ = 0;
    bool failureTold_ = false, timerFailureTold_ = false;
    KernelHandle stop_;
    KernelHandle thread_;
};
