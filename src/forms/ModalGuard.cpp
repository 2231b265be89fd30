#include "forms/ModalGuard.h"

namespace {

struct ThreadWindows {
    HWND except;
    std::vector<HWND>* disabled;
};

BOOL CALLBACK DisableWindow(HWND window, LPARAM context)
{
    auto* windows = reinterpret_cast<ThreadWindows*>(context);
    if (window != windows->except && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        windows->disabled->push_back(window);
    }
    return TRUE;
}

}  // namespace

ModalGuard::ModalGuard(HWND except) : active_(GetActiveWindow())
{
    ThreadWindows windows{except, &disabled_};
    EnumThreadWindows(GetCurrentThreadId(), DisableWindow, reinterpret_cast<LPARAM>(&windows));
}

ModalGuard::~ModalGuard()
{
    for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it)
        if (IsWindow(*it))
            EnableWindow(*it, TRUE);
    // A system dialog owned by the application window hands the activation
    // to its owner while the forms are still disabled.
    if (active_ && IsWindowVisible(active_) && IsWindowEnabled(active_))
        SetActiveWindow(active_);
}
