#include "forms/MessageDialog.h"

#include "forms/Button.h"
#include "forms/Form.h"
#include "forms/Image.h"
#include "forms/Label.h"

#include <algorithm>

namespace {

const wchar_t* CaptionOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::Error:
        return L"Error";
    }
    return L"";
}

const wchar_t* IconOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::Error:
        return IDI_HAND;
    }
    return nullptr;
}

const wchar_t* CaptionOf(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::Yes:
        return L"&Yes";
    }
    return L"";
}

FormSettings MessageFormSettings(TMsgDlgType type)
{
    FormSettings settings = DialogSettings(CaptionOf(type), 0, 0);
    settings.position = TPosition::ScreenCenter;
    settings.messageFont = true;
    return settings;
}

constexpr int margin = 12, iconSize = 32, buttonWidth = 75, buttonHeight = 25;

class TMessageForm : public TForm {
public:
    TMessageForm(const std::wstring& text, TMsgDlgType type, TMsgDlgBtn button)
        : TForm(MessageFormSettings(type)),
          icon_(*this, Bounds(margin, margin, iconSize, iconSize)),
          message_(*this, POINT{0, 0}, text),
          button_(*this, Bounds(0, 0, buttonWidth, buttonHeight), CaptionOf(button))
    {
        icon_.SetIcon(LoadIconW(nullptr, IconOf(type)));
        button_.MakeDefault();
        button_.OnClick = [this] { Close(); };
        Arrange();
    }

private:
    // The text beside the icon, centred on it when it is the shorter; the
    // button centred below both.
    void Arrange()
    {
        const SIZE text = message_.Size();
        const int textLeft = margin + iconSize + margin;
        const int textTop = margin + std::max(0, (iconSize - static_cast<int>(text.cy)) / 2);
        message_.MoveTo(textLeft, textTop);
        const int width = std::max<int>(textLeft + text.cx + margin, buttonWidth + 2 * margin);
        const int buttonTop = std::max<int>(margin + iconSize, textTop + text.cy) + margin;
        button_.MoveTo((width - buttonWidth) / 2, buttonTop);
        SetClientSize(width, buttonTop + buttonHeight + margin);
    }

    TImage icon_;
    TLabel message_;
    TButton button_;
};

}  // namespace

void MessageDlg(const std::wstring& text, TMsgDlgType type, TMsgDlgBtn button)
{
    TMessageForm form(text, type, button);
    form.ShowModal();
}
