/*
 * Builds messages as UTF-16 text, from a pattern or from the system's own wording, and keeps a
 * UTF-8 copy for what().
 */
#include "sys/Exceptions.h"

#include "sys/TextConversion.h"

// The copy is made from message_, as the parameter has been moved from by then; this relies on
// message_ being declared first.
Exception::Exception(std::wstring message) : message_(std::move(message)), what_(WideToUtf8(message_)) {}

ERegistryException::ERegistryException(const wchar_t* pattern, const std::wstring& valueName, LSTATUS status)
    : Exception(FormatMessageText(pattern, valueName)), pattern_(pattern), status_(status)
{
}

std::wstring FormatMessageText(std::wstring_view pattern, std::wstring_view argument)
{
    std::wstring text(pattern);
    const auto at = text.find(L"%s");
    // A pattern without "%s" stays as it is, and a "%s" inside the argument is not replaced in
    // turn.
    if (at != std::wstring::npos)
        text.replace(at, 2, argument);
    return text;
}

namespace {

std::wstring SystemErrorText(DWORD code)
{
    if (code == ERROR_SUCCESS)
        return L"The call failed without an error code";
    wchar_t* buffer = nullptr;
    // On failure the buffer stays null and the length 0, so code 5 would read "System error 5".
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    return text.empty() ? L"System error " + std::to_wstring(code) : text;
}

}  // namespace

EOSError::EOSError(DWORD code) : Exception(SystemErrorText(code)), code_(code) {}

void RaiseLastOSError() { throw EOSError(GetLastError()); }
