#pragma once
// TLabel: a line of text that sizes itself to the text, so that its click
// target and cursor end where the text ends.

#include "forms/Control.h"

#include <functional>
#include <string>

class TLabel : public TWinControl {
public:
    TLabel(TControlHost& parent, POINT position, const std::wstring& caption);

    void SetFontColor(COLORREF color) { fontColor_ = color; }
    void SetCursor(HCURSOR cursor) { cursor_ = cursor; }
    // The text's extent in the form's font, with or without a window.
    SIZE Size() const override;

    std::function<void()> OnClick;

protected:
    LRESULT ControlProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Clicks, and the colours of its text.
    std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam) override;
    void HandleCreated() override { SizeToText(); }
    void DpiChanged() override { SizeToText(); }

private:
    void SizeToText();

    COLORREF fontColor_;
    HCURSOR cursor_ = nullptr;
};
