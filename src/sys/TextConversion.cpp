/*
 * Converts in two passes, one to measure and one to fill, and keeps a UTF-16 original beside the
 * ANSI bytes where converting them back gives another text.
 */
#include "sys/TextConversion.h"

#include <windows.h>

namespace {

std::wstring ToWide(UINT codePage, std::string_view text)
{
    // Both system functions fail on a length of 0, so an empty text is answered before they are
    // called.
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string FromWide(UINT codePage, std::wstring_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

}  // namespace

std::wstring AnsiToWide(std::string_view ansi) { return ToWide(CP_ACP, ansi); }
std::string WideToAnsi(std::wstring_view wide) { return FromWide(CP_ACP, wide); }
std::string WideToUtf8(std::wstring_view wide) { return FromWide(CP_UTF8, wide); }

std::wstring AnsiTextView::Utf16() const
{
    return utf16Original.empty() ? AnsiToWide(ansiBytes) : std::wstring(utf16Original);
}

AnsiText ToAnsiText(std::wstring_view utf16)
{
    AnsiText kept{WideToAnsi(utf16), {}};
    // The way back catches best fits as well as "?": in code page 1252, U+0416 becomes "?", which
    // returns as "?" and not as U+0416, so the original is kept.
    if (AnsiToWide(kept.ansiBytes) != utf16)
        kept.utf16Original.assign(utf16);
    return kept;
}
