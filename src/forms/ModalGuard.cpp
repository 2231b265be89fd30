#include "forms/ModalGuard.h"

#include <new>

namespace {

struct ThreadWindows {
    HWND except;
    std::vector<HWND>* disabled;
    bool outOfMemory = false;
};

// A window is noted before it is disabled, so that none stays disabled
// unnoted; no exception leaves the system's enumeration.
BOOL CALLBACK DisableWindow(HWND window, LPARAM context)
{
    auto* windows = reinterpret_cast<ThreadWindows*>(context);
    if (window == windows->except || !IsWindowEnabled(window))
        return TRUE;
    try {
        windows->disabled->push_back(window);
    } catch (const std::bad_alloc&) {
        windows->outOfMemory = true;
        return FALSE;
    }
    EnableWindow(window, FALSE);
    return TRUE;
}

}  // namespace

// Out of memory, the windows disabled so far are enabled again and the
// failure goes on to the caller.
ModalGuard::ModalGuard(HWND except) : active_(GetActiveWindow())
{
    ThreadWindows windows{except, &disabled_};
    EnumThreadWindows(GetCurrentThreadId(), DisableWindow, reinterpret_cast<LPARAM>(&windows));
    if (windows.outOfMemory) {
        EnableAgain();
        throw std::bad_alloc();
    }
}

ModalGuard::~ModalGuard()
{
    EnableAgain();
    // A system dialog owned by the application window hands the activation
    // to its owner while the forms are still disabled.
    if (active_ && IsWindowVisible(active_) && IsWindowEnabled(active_))
        SetActiveWindow(active_);
}

void ModalGuard::EnableAgain() const
{
    for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it)
        if (IsWindow(*it))
            EnableWindow(*it, TRUE);
}
