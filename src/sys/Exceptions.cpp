#include "sys/Exceptions.h"

#include "sys/TextConversion.h"

Exception::Exception(std::wstring message) : message_(std::move(message)), what_(WideToUtf8(message_)) {}

std::wstring FormatMessageText(std::wstring_view pattern, std::wstring_view argument)
{
    std::wstring text(pattern);
    const auto at = text.find(L"%s");
    if (at != std::wstring::npos)
        text.replace(at, 2, argument);
    return text;
}
