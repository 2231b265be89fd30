#pragma once
// TEventWatch: hands the signals of kernel events to the program's thread
// through its message loop, so that they arrive also while a menu, a modal
// form or a system dialog runs a loop of its own. A wait of the system's
// thread pool posts a message to a window of the watch's own (message-only);
// nothing else runs on that thread. At each signal OnSignal runs at once,
// with the number of the event;
// OnSettled once the signals have settled: `quietMs` after the last of a
// burst, or `longestMs` after its first at the latest, so that a storm of
// signals neither repeats the work for each nor puts it off for ever.
// Whatever they raise goes to the error display.

#include "forms/Window.h"

#include <functional>
#include <memory>
#include <vector>

class TEventWatch : public TWindow {
public:
    TEventWatch(const std::vector<HANDLE>& events, unsigned quietMs, unsigned longestMs);
    ~TEventWatch() override;

    // How many signals have come so far, and whether the last ones have yet
    // to settle.
    unsigned Signals() const { return signals_; }
    bool Settling() const { return pending_; }

    std::function<void(size_t event)> OnSignal;
    std::function<void()> OnSettled;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // What a wait of the thread pool posts, and to whom.
    struct Waiting {
        HWND window;
        size_t event;
        HANDLE wait = nullptr;
    };
    static void CALLBACK Signalled(void* waiting, BOOLEAN);
    void Signal(size_t event);
    void StopWaiting();
    void Settle();

    unsigned quietMs_, longestMs_;
    std::vector<std::unique_ptr<Waiting>> waits_;
    bool pending_ = false;
    unsigned signals_ = 0;
    DWORD firstSignal_ = 0;
};
