#include "forms/EventWatch.h"

#include "sys/Exceptions.h"

#include <utility>

namespace {

const UINT_PTR pollTimer = 1, settleTimer = 2;

}  // namespace

TEventWatch::TEventWatch(std::vector<HANDLE> events, unsigned pollMs, unsigned quietMs, unsigned longestMs)
    : events_(std::move(events)), quietMs_(quietMs), longestMs_(longestMs)
{
    WindowParams params;
    params.parent = HWND_MESSAGE;
    CreateOwnWindow({L"TEventWatch"}, params);
    if (!SetTimer(Handle(), pollTimer, pollMs, nullptr))
        RaiseLastOSError();
}

void TEventWatch::Poll()
{
    for (size_t index = 0; index < events_.size(); ++index)
        if (WaitForSingleObject(events_[index], 0) == WAIT_OBJECT_0)
            Signal(index);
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
    SetTimer(Handle(), settleTimer, quietMs_ < left ? quietMs_ : left, nullptr);
}

void TEventWatch::Settle()
{
    KillTimer(Handle(), settleTimer);
    pending_ = false;
    if (OnSettled)
        OnSettled();
}

LRESULT TEventWatch::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == pollTimer) {
        Poll();
        return 0;
    }
    if (message == WM_TIMER && wParam == settleTimer) {
        Settle();
        return 0;
    }
    return DefaultProc(message, wParam, lParam);
}
