#pragma once
// While a modal window is up, every other window of the program's thread is
// disabled. The guard enables them again when it goes, and gives the
// activation back to the window that had it.

#include <windows.h>

#include <vector>

class ModalGuard {
public:
    explicit ModalGuard(HWND except = nullptr);
    ~ModalGuard();
    ModalGuard(const ModalGuard&) = delete;
    ModalGuard& operator=(const ModalGuard&) = delete;

private:
    void EnableAgain() const;

    std::vector<HWND> disabled_;
    HWND active_;
};
