#pragma once
// TButton: a push button. Unless made the default, it looks like the default
// button only while it has the focus; Enter presses a focused button.

#include "forms/Control.h"

#include <functional>
#include <string>

class TButton : public TWinControl {
public:
    TButton(TControlHost& parent, RECT bounds, const std::wstring& caption);

    bool PressReturn() override;
    // The form's default button keeps the default look without the focus.
    void MakeDefault();

    std::function<void()> OnClick;

protected:
    LRESULT ControlProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam) override;
    void HandleCreated() override;

private:
    bool default_ = false;
};
