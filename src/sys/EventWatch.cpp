#include "sys/EventWatch.h"

#include "sys/Exceptions.h"
#include "sys/WindowClass.h"

#include <utility>

namespace {

const UINT_PTR settleTimer = 1;
const UINT wakeMessage = WM_APP, settledMessage = WM_APP + 1;
// While `inThread` reports a failure, it is called again this often; a
// message to the window that could not be posted (a full queue) is posted
// again this often.
const DWORD mendEveryMs = 1000, postAgainMs = 50;
const wchar_t* const windowClass = L"TEventWatch";
const wchar_t* const objectProperty = L"Tavrel.EventWatch";  // the object of the window

}  // namespace

TEventWatch::TEventWatch(std::vector<HANDLE> events, InThread inThread, unsigned quietMs, unsigned longestMs)
    : events_(std::move(events)), inThread_(std::move(inThread)), quietMs_(quietMs), longestMs_(longestMs)
{
    WNDCLASSEXW description{};
    description.lpfnWndProc = &TEventWatch::WindowProc;
    description.lpszClassName = windowClass;
    RegisterWindowClassOnce(description);
    window_.reset(CreateWindowExW(0, windowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                  this));
    if (!window_)
        RaiseLastOSError();
    ask_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!ask_ || !stop_)
        RaiseLastOSError();
    thread_.reset(CreateThread(nullptr, 0, &TEventWatch::Wait, this, 0, nullptr));
    if (!thread_)
        RaiseLastOSError();
}

// The thread ends before the window and the events go.
TEventWatch::~TEventWatch()
{
    SetEvent(stop_.get());
    WaitForSingleObject(thread_.get(), INFINITE);
}

DWORD WINAPI TEventWatch::Wait(void* watch)
{
    static_cast<TEventWatch*>(watch)->WaitForSignals();
    return 0;
}

// The stop and the ask come first: the wait reports the first of the
// handles signalled, and a writer faster than the re-arming would starve
// any after the keys' events.
void TEventWatch::WaitForSignals()
{
    std::vector<HANDLE> waited{stop_.get(), ask_.get()};
    waited.insert(waited.end(), events_.begin(), events_.end());
    const auto count = static_cast<DWORD>(waited.size());
    const size_t watched = Watched();
    constexpr DWORD stopped = WAIT_OBJECT_0, asked = WAIT_OBJECT_0 + 1, firstEvent = WAIT_OBJECT_0 + 2;
    bool wakeOwed = false;
    bool settledOwed = false;
    unsigned owedAsks = 0;
    if (inThread_.atStart) {
        const InThread::Started started = inThread_.atStart();
        failure_ = started.failure;
        if (started.changed)
            ++taken_;
        if (started.changed || started.failure)
            wakeOwed = !Wake();
    }
    started_ = true;
    for (;;) {
        const bool owing = wakeOwed || settledOwed;
        const DWORD timeout = owing ? postAgainMs : failure_ ? mendEveryMs : INFINITE;
        const DWORD woken = WaitForMultipleObjects(count, waited.data(), FALSE, timeout);
        if (woken == stopped || woken == WAIT_FAILED)
            return;
        if (woken == WAIT_TIMEOUT && owing) {
            if (settledOwed && PostMessageW(window_.get(), settledMessage, owedAsks, 0))
                settledOwed = false;
            if (wakeOwed)
                wakeOwed = !Wake();
            continue;
        }
        if (woken == asked) {
            const unsigned asks = asked_;
            if (inThread_.onceSettled)
                inThread_.onceSettled();
            settledOwed = !PostMessageW(window_.get(), settledMessage, asks, 0);  // done once the window has it
            owedAsks = asks;
            continue;
        }
        const size_t event = woken == WAIT_TIMEOUT ? watched : woken - firstEvent;
        if (event < watched) {
            // Counted before it leaves the event, so that Unheard finds it in one or the other.
            ++taken_;
            ResetEvent(events_[event]);
        }
        const DWORD failing = failure_;
        failure_ = inThread_.atSignal ? inThread_.atSignal(event) : 0;
        if (failing && !failure_ && event >= watched)
            ++taken_;  // mended: what came while nothing was watched counts as a signal
        wakeOwed = !Wake();
    }
}

// One wake on its way at a time, so that a storm of signals cannot fill the
// window's queue: the window takes every signal counted before it clears
// the flag.
bool TEventWatch::Wake()
{
    if (waking_.exchange(true) || PostMessageW(window_.get(), wakeMessage, 0, 0))
        return true;
    waking_ = false;
    return false;
}

void TEventWatch::Hear(bool tell)
{
    waking_ = false;
    const unsigned taken = taken_;
    const bool signalled = taken != signals_;
    signals_ = taken;
    if (signalled) {
        const DWORD now = GetTickCount();
        lastSignal_ = now;
        if (!pending_) {
            pending_ = true;
            firstSignal_ = now;
        }
        if (now - firstSignal_ < longestMs_) {  // otherwise the timer set before runs out soon enough
            const DWORD left = longestMs_ - (now - firstSignal_);
            if (!SetTimer(window_.get(), settleTimer, quietMs_ < left ? quietMs_ : left, nullptr)) {
                const DWORD error = GetLastError();
                Settle();  // at once, then, rather than never
                TellOnce(error, timerFailureTold_);
            } else {
                timerFailureTold_ = false;
            }
        }
    }
    if (tell)
        TellOnce(failure_, failureTold_);
}

void TEventWatch::TellOnce(DWORD error, bool& told)
{
    if (!error) {
        told = false;
        return;
    }
    if (std::exchange(told, true))
        return;
    throw EOSError(error);
}

// The settled step runs on the watch's thread, then Settled here.
void TEventWatch::Settle()
{
    KillTimer(window_.get(), settleTimer);
    pending_ = false;
    ++asked_;
    SetEvent(ask_.get());
}

void TEventWatch::Settled(unsigned asks)
{
    done_ = asks;
    if (OnSettled)
        OnSettled();
}

// A signal the watch's thread has yet to count is still in its event. The
// events are looked at first: one that the thread clears meanwhile was
// counted before, and the count is read after.
bool TEventWatch::Unheard() const
{
    for (size_t index = 0; index < Watched(); ++index)
        if (WaitForSingleObject(events_[index], 0) == WAIT_OBJECT_0)
            return true;
    return taken_ != signals_;
}

bool TEventWatch::SettledBy(DWORD now) const
{
    return now - lastSignal_ >= quietMs_ || now - firstSignal_ >= longestMs_;
}

// A failure of the watch is told at its next wake (the thread wakes it
// every second while one stands), not in the command that waits here.
bool TEventWatch::SettleNow(DWORD since)
{
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, window_.get(), wakeMessage, settledMessage, PM_REMOVE)) {
            if (message.message == wakeMessage)
                Hear(false);
            else
                Settled(static_cast<unsigned>(message.wParam));
        }
        const bool unheard = Unheard();
        const DWORD now = GetTickCount();
        const bool late = now - since >= longestMs_;
        if (late && !Working()) {
            Hear(false);
            return true;
        }
        if (!unheard && pending_ && SettledBy(now) && !late)
            Settle();
        if (!unheard && !pending_ && !Working())
            return false;
        Sleep(5);
    }
}

// The object's pointer comes with the window's making; nothing raised
// crosses into the system.
LRESULT CALLBACK TEventWatch::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        SetPropW(window, objectProperty, reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (message == WM_NCDESTROY)
        RemovePropW(window, objectProperty);
    auto* self = static_cast<TEventWatch*>(GetPropW(window, objectProperty));
    try {
        if (self && self->Handled(message, wParam))
            return 0;
    } catch (...) {
        try {
            if (self->OnError)
                self->OnError();
        } catch (...) {
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool TEventWatch::Handled(UINT message, WPARAM wParam)
{
    if (message == wakeMessage)
        Hear();
    else if (message == settledMessage)
        Settled(static_cast<unsigned>(wParam));
    else if (message == WM_TIMER && wParam == settleTimer)
        Settle();
    else
        return false;
    return true;
}
