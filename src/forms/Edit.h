#pragma once
// TEdit: a one-line edit box. It selects its whole text when the focus comes
// to it from another control of its form, or at its form's first showing.

#include "forms/Control.h"

#include <functional>
#include <string>

class TEdit : public TWinControl {
public:
    TEdit(TControlHost& parent, RECT bounds, const std::wstring& text);

    // Setting a different text fires OnChange as typing does; the same text
    // changes nothing.
    void SetText(const std::wstring& text);
    void SelectAll() const;

    std::function<void()> OnChange;

protected:
    std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Enter() override { SelectAll(); }
};
