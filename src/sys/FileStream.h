#pragma once
// TFileStream: a file created anew (or truncated) for writing, with normal
// attributes, held without sharing until the stream goes.

#include "sys/Handles.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <string_view>

class TFileStream {
public:
    // Raises EFCreateError "Cannot create file %s" when the file cannot be created.
    explicit TFileStream(const std::wstring& fileName);

    // Writes the bytes in one write; raises EWriteError when the write fails
    // or writes fewer bytes than asked. What was written stays written.
    void WriteBuffer(std::string_view bytes);

    // The write call itself: a narrow seam that the tests use to make a
    // write come up short. The program never changes it. Atomic, as every
    // seam of the program's.
    using WriteFunction = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
    static std::atomic<WriteFunction> writeFile;

private:
    KernelHandle file_;
};
