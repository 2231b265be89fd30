#pragma once
// Replaces one of the program's seams (a function pointer that only a test
// changes, atomic as another thread may call through it) for the object's
// lifetime, and puts the original back afterwards, whatever path leaves the
// scope.

#include <atomic>

template <typename Function>
class ScopedSeam {
public:
    ScopedSeam(std::atomic<Function>& seam, Function replacement) : seam_(seam), original_(seam) { seam_ = replacement; }
    ~ScopedSeam() { seam_ = original_; }
    ScopedSeam(const ScopedSeam&) = delete;
    ScopedSeam& operator=(const ScopedSeam&) = delete;

    // What the seam held, for the replacement to hand calls on to.
    Function Original() const { return original_; }

private:
    std::atomic<Function>& seam_;
    Function original_;
};
