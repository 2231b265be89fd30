#pragma once
// Conversions between the system's ANSI code page, UTF-8 and UTF-16.

#include <string>
#include <string_view>

std::wstring AnsiToWide(std::string_view ansi);
// As the system's A functions convert: a character that the code page
// cannot hold becomes its best fit or "?".
std::string WideToAnsi(std::wstring_view wide);
std::string WideToUtf8(std::wstring_view wide);

// A text as the program keeps it: its bytes in the ANSI code page and, only
// when those bytes cannot give the text back, the UTF-16 original beside them.
struct AnsiText {
    std::string ansi;
    std::wstring original;  // empty when `ansi` holds the whole text
};
AnsiText ToAnsiText(std::wstring_view text);
