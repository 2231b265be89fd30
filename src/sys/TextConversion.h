#pragma once
// Conversions between the system's ANSI code page, UTF-8 and UTF-16.

#include <string>
#include <string_view>

std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);
std::string WideToUtf8(std::wstring_view wide);
