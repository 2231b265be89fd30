#pragma once
// Points, while it lives, this program's calls of a system function at a
// replacement: the function's entry in the program's import table is
// written over, and written back at the end. For faults that only the
// system can cause (a window that cannot be made) and calls that leave no
// trace (destroying a window that is gone).

#include <windows.h>

class ImportSeam {
public:
    // Raises std::logic_error when the program does not import `function` from `dll`.
    ImportSeam(const char* dll, const char* function, const void* replacement);
    ~ImportSeam();
    ImportSeam(const ImportSeam&) = delete;
    ImportSeam& operator=(const ImportSeam&) = delete;

    // The system's function, for the replacement to hand calls on to.
    template <typename Function>
    Function* Original() const
    {
        return reinterpret_cast<Function*>(original_);
    }

private:
    void Write(const void* target);

    void** entry_;
    void* original_;
};
