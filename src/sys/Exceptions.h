#pragma once
// The program's failures. Messages are UTF-16, since they may name a file path.

#include <windows.h>

#include <exception>
#include <string>
#include <string_view>

class Exception : public std::exception {
public:
    explicit Exception(std::wstring message);
    const std::wstring& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::wstring message_;
    std::string what_;  // UTF-8 copy, for diagnostics such as test output
};

// Ends a command silently: the error display shows nothing for it.
class EAbort : public Exception {
public:
    EAbort() : Exception(L"Operation aborted") {}
};

// A registry failure, naming the value: `pattern` holds one "%s" for it.
// Status() is the system's error code (ERROR_ACCESS_DENIED, ERROR_MORE_DATA
// for a value that kept growing, ERROR_DATATYPE_MISMATCH for a value of a
// wrong type), so that a caller tells failures apart without reading text.
class ERegistryException : public Exception {
public:
    ERegistryException(const wchar_t* pattern, const std::wstring& valueName, LSTATUS status);
    LSTATUS Status() const noexcept { return status_; }
    // The same failure, naming the value as the user knows it.
    ERegistryException Naming(const std::wstring& valueName) const { return {pattern_, valueName, status_}; }

private:
    const wchar_t* pattern_;
    LSTATUS status_;
};

class EWriteError : public Exception {
public:
    EWriteError() : Exception(L"Stream write error") {}
};

class EFCreateError : public Exception {
    using Exception::Exception;
};

// A system call that failed, with the system's text for its error code.
class EOSError : public Exception {
public:
    explicit EOSError(DWORD code);
    DWORD Code() const { return code_; }

private:
    DWORD code_;
};

// Raises EOSError for GetLastError().
[[noreturn]] void RaiseLastOSError();

// `pattern` with its one "%s" replaced by `argument`.
std::wstring FormatMessageText(std::wstring_view pattern, std::wstring_view argument);
