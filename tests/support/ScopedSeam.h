#pragma once
// Replaces one of the program's seams (a function pointer that only a test
// changes) for the object's lifetime, and puts the original back afterwards,
// whatever path leaves the scope.

template <typename Function>
class ScopedSeam {
public:
    ScopedSeam(Function& seam, Function replacement) : seam_(seam), original_(seam) { seam_ = replacement; }
    ~ScopedSeam() { seam_ = original_; }
    ScopedSeam(const ScopedSeam&) = delete;
    ScopedSeam& operator=(const ScopedSeam&) = delete;

    // What the seam held, for the replacement to hand calls on to.
    Function Original() const { return original_; }

private:
    Function& seam_;
    Function original_;
};
