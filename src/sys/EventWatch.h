#pragma once
// TEventWatch: hands the signals of kernel events to the program's thread
// through its message loop, so that they arrive also while a menu, a modal
// form or a system dialog runs a loop of its own. A thread of the watch's
// own waits on the events: at each signal it runs the owner's step for it
// (which touches nothing but what that thread owns) and wakes a message-only
// window of the watch, so that nothing runs, and no timer wakes the program,
// while no event is signalled. Once the signals have settled (`quietMs`
// after the last of a burst, or `longestMs` after its first at the latest,
// so that a storm of signals neither repeats the work for each nor puts it
// off for ever), the thread runs the owner's settled step, which may take
// long (reading what changed) without holding the program's windows, and
// then OnSettled runs on the program's thread. What it raises goes to the
// error display (OnError), and so, once until it next succeeds, does a
// failure that the signal step reports; while one stands, the thread runs
// that step again every second without a signal, to mend it.

#include "sys/Handles.h"

#include <atomic>
#include <functional>
#include <vector>

class TEventWatch {
public:
    // What the watch's thread does; no step may throw.
    struct InThread {
        // What the first step found: the system's error code of a failure,
        // or 0, and whether something changed that counts as a signal.
        struct Started {
            DWORD failure = 0;
            bool changed = false;
        };
        // Runs once, before the thread first waits (setting the events up,
        // off the program's thread).
        std::function<Started()> atStart;
        // Gets the number of the event signalled, or the number of events
        // when it runs again to mend a failure, and returns the system's
        // error code of a failure, or 0.
        std::function<DWORD(size_t event)> atSignal;
        std::function<void()> onceSettled;
    };
    // The events are manual-reset: the watch's thread clears each signal
    // once it has counted it, so that the program's thread, looking at them
    // (Unheard), cannot take one, nor miss one the thread has yet to count.
    // Raises EOSError when the window or the thread cannot be made.
    TEventWatch(std::vector<HANDLE> events, InThread inThread, unsigned quietMs, unsigned longestMs);
    ~TEventWatch();
    TEventWatch(const TEventWatch&) = delete;
    TEventWatch& operator=(const TEventWatch&) = delete;

    // How many signals the program's thread has heard of so far, and
    // whether the last ones have yet to settle and be handled.
    unsigned Signals() const { return signals_; }
    bool Settling() const { return pending_ || Working(); }
    // Whether an event was signalled that the program's thread has not heard
    // of yet.
    bool Unheard() const;
    // The failure that the signal step last reported, or 0.
    DWORD Failing() const { return failure_; }
    // Whether the thread's first step is done (the events set up).
    bool Started() const { return started_; }
    // Waits, on the program's thread, until no signal is left unheard and the
    // last ones have settled (OnSettled then runs here); at once when they
    // have. A wait that began at `since` (GetTickCount) settles nothing new
    // once the longest wait has passed since then, and ends as soon as the
    // settled step under way is done, so that a writer that never stops
    // cannot hold the program, nor can a caller that waits again and again.
    // Whether it ended so.
    bool SettleNow(DWORD since);
    bool SettleNow() { return SettleNow(GetTickCount()); }

    std::function<void()> OnSettled;
    // Called inside the catch block of what the window's messages raised
    // (OnSettled's failures, and the watch's own told once); may not throw.
    std::function<void()> OnError;

private:
    static DWORD WINAPI Wait(void* watch);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Whether the message was the watch's own.
    bool Handled(UINT message, WPARAM wParam);
    void WaitForSignals();
    // Whether the wake is on its way (one was already, or it was posted).
    bool Wake();
    // Takes the signals counted so far; `tell` raises a failure not told yet.
    void Hear(bool tell = true);
    void Settle();
    // On the program's thread, once the settled step asked for `asks` times has run.
    void Settled(unsigned asks);
    bool Working() const { return asked_ != done_; }
    size_t Watched() const { return events_.size(); }
    bool SettledBy(DWORD now) const;
    void TellOnce(DWORD error, bool& told);

    std::vector<HANDLE> events_;  // the owner's
    InThread inThread_;
    unsigned quietMs_, longestMs_;
    WindowHandle window_;  // message-only, for the thread to wake
    // The watch's thread counts the signals it takes, and wakes the window
    // unless a wake is on its way already.
    std::atomic<unsigned> taken_{0};
    std::atomic<bool> waking_{false};
    std::atomic<DWORD> failure_{0};  // what the signal step last reported
    std::atomic<bool> started_{false};
    // Settled steps asked for by the program's thread, and done by the
    // watch's as far as the program's thread has heard.
    std::atomic<unsigned> asked_{0};
    unsigned done_ = 0;
    // The program's thread's side.
    unsigned signals_ = 0;
    bool pending_ = false;
    DWORD firstSignal_ = 0, lastSignal_ = 0;
    bool failureTold_ = false, timerFailureTold_ = false;
    KernelHandle ask_, stop_;
    KernelHandle thread_;
};
