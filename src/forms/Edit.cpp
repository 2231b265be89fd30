#include "forms/Edit.h"

TEdit::TEdit(TForm& parent, RECT bounds, const std::wstring& text) : TWinControl(parent)
{
    CreateHandle(L"EDIT", text.c_str(), WS_TABSTOP | ES_AUTOHSCROLL, bounds, WS_EX_CLIENTEDGE);
}

void TEdit::SetText(const std::wstring& text)
{
    if (text != Text())
        SetWindowTextW(Handle(), text.c_str());
}

void TEdit::SelectAll() const { SendMessageW(Handle(), EM_SETSEL, 0, -1); }

void TEdit::Command(WORD code)
{
    if (code == EN_CHANGE && OnChange)
        OnChange();
}
