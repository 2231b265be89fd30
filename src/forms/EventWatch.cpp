#include "forms/EventWatch.h"

#include "sys/Exceptions.h"

#include <utility>

namespace {

const UINT signalledMessage = WM_APP + 1;
const UINT_PTR settleTimer = 1;

}  // namespace

TEventWatch::TEventWatch(const std::vector<HANDLE>& events, unsigned quietMs, unsigned longestMs)
    : quietMs_(quietMs), longestMs_(longestMs)
{
    WindowParams params;
    params.parent = HWND_MESSAGE;
    CreateOwnWindow({L"TEventWatch"}, params);
    for (size_t index = 0; index < events.size(); ++index) {
        auto& waiting = *waits_.emplace_back(std::make_unique<Waiting>(Waiting{Window(), index}));
        if (!RegisterWaitForSingleObject(&waiting.wait, events[index], Signalled, &waiting, INFINITE,
                                         WT_EXECUTEDEFAULT)) {
            const DWORD error = GetLastError();
            StopWaiting();  // no destructor runs for an object that was never made
            SetLastError(error);
            RaiseLastOSError();
        }
    }
}

TEventWatch::~TEventWatch() { StopWaiting(); }

// No call of a wait is under way once this returns, so none posts to a
// window that is gone.
void TEventWatch::StopWaiting()
{
    for (const auto& waiting : waits_)
        if (waiting->wait)
            UnregisterWaitEx(std::exchange(waiting->wait, nullptr), INVALID_HANDLE_VALUE);
}

void CALLBACK TEventWatch::Signalled(void* waiting, BOOLEAN)
{
    const auto& signalled = *static_cast<const Waiting*>(waiting);
    PostMessageW(signalled.window, signalledMessage, signalled.event, 0);
}

void TEventWatch::Signal(size_t event)
{
    ++signals_;
    if (OnSignal)
        OnSignal(event);
    const DWORD now = GetTickCount();
    if (!pending_) {
        pending_ = true;
        firstSignal_ = now;
    } else if (now - firstSignal_ >= longestMs_) {
        return;  // the timer set before runs out soon enough
    }
    const DWORD left = longestMs_ - (now - firstSignal_);
    SetTimer(Window(), settleTimer, quietMs_ < left ? quietMs_ : left, nullptr);
}

void TEventWatch::Settle()
{
    KillTimer(Window(), settleTimer);
    pending_ = false;
    if (OnSettled)
        OnSettled();
}

LRESULT TEventWatch::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == signalledMessage) {
        Signal(wParam);
        return 0;
    }
    if (message == WM_TIMER && wParam == settleTimer) {
        Settle();
        return 0;
    }
    return DefaultProc(message, wParam, lParam);
}
