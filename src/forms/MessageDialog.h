#pragma once
// The standard error message: a text beside the system's error icon,
// captioned "Error", one button "Yes" that is the default, centred on the
// screen, in the system's message font. Esc does nothing; the close box and
// Alt+F4 close it.

#include <string>

// Shows the message modally and returns when it closes.
void ShowErrorMessage(const std::wstring& text);
