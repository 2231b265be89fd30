/*
 * Wraps the system's one-line edit box and turns its change notifications, which come back to it
 * as WM_COMMAND, into calls of OnChange.
 */
#include "forms/Edit.h"

TEdit::TEdit(TControlHost& parent, RECT bounds, const std::wstring& text) : TWinControl(parent)
{
    DefineWindow(L"EDIT", text.c_str(), WS_TABSTOP | ES_AUTOHSCROLL, bounds, WS_EX_CLIENTEDGE);
}

void TEdit::SetText(const std::wstring& text)
{
    if (text != Text())
        ReplaceText(text);
}

void TEdit::SelectAll() const { SendMessageW(RequiredHandle(), EM_SETSEL, 0, -1); }

std::optional<LRESULT> TEdit::Reflected(UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_COMMAND || HIWORD(wParam) != EN_CHANGE)
        return std::nullopt;
    // OnChange may be left unset, and calling an empty std::function throws.
    if (OnChange)
        OnChange();
    return 0;
}
