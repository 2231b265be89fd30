#pragma once
// Conversions between the system's ANSI code page, UTF-8 and UTF-16.

#include <string>
#include <string_view>

std::wstring AnsiToWide(std::string_view ansi);
// As the system's A functions convert: a character that the code page
// cannot hold becomes its best fit or "?".
std::string WideToAnsi(std::wstring_view wide);
std::string WideToUtf8(std::wstring_view wide);

// A text as the program carries it from the registry through the list and
// back: its bytes in the ANSI code page (what the system's A functions read)
// and, only when those bytes cannot give the text back, its UTF-16 original
// beside them. A view: it lasts as long as the texts it looks at.
struct AnsiTextView {
    // Explicit: a view made from a temporary string would dangle at once.
    explicit AnsiTextView(std::string_view bytes, std::wstring_view original = {})
        : ansiBytes(bytes), utf16Original(original)
    {
    }

    std::string_view ansiBytes;
    std::wstring_view utf16Original;  // empty when `ansiBytes` hold the whole text

    // The text it stands for: the original, or the bytes converted.
    std::wstring Utf16() const;
};

// The same, holding its texts.
struct AnsiText {
    std::string ansiBytes;
    std::wstring utf16Original;

    AnsiTextView View() const { return AnsiTextView(ansiBytes, utf16Original); }
};
AnsiText ToAnsiText(std::wstring_view utf16);
