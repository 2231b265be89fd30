#pragma once
// TButton: a push button. It is never the form's default or cancel button;
// while it has the focus it looks like the default one, and Enter presses it.

#include "forms/Control.h"

#include <functional>
#include <string>

class TButton : public TWinControl {
public:
    TButton(TForm& parent, RECT bounds, const std::wstring& caption);

    bool PressReturn() override;

    std::function<void()> OnClick;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Command(WORD code) override;
};
