#pragma once
// The standard message dialog: a text beside the icon of its kind, captioned
// with the kind's name, one button that is the default, centred on the
// screen, in the system's message font. Esc does nothing; the close box and
// Alt+F4 close it.

#include <string>

enum class TMsgDlgType { Error };
enum class TMsgDlgBtn { Yes };

// Shows the dialog modally and returns when it closes.
void MessageDlg(const std::wstring& text, TMsgDlgType type, TMsgDlgBtn button);
