#include "forms/MessageDialog.h"

#include "forms/Button.h"
#include "forms/Form.h"
#include "forms/Image.h"
#include "forms/Label.h"

#include <algorithm>

namespace {

FormSettings ErrorFormSettings()
{
    FormSettings settings = DialogSettings(L"Error", 0, 0);
    settings.position = TPosition::ScreenCenter;
    settings.messageFont = true;
    return settings;
}

constexpr int margin = 12, iconSize = 32, buttonWidth = 75, buttonHeight = 25;

class TErrorForm : public TForm {
public:
    explicit TErrorForm(const std::wstring& text)
        : TForm(ErrorFormSettings()),
          icon_(*this, Bounds(margin, margin, iconSize, iconSize)),
          message_(*this, POINT{0, 0}, text),
          button_(*this, Bounds(0, 0, buttonWidth, buttonHeight), L"&Yes")
    {
        icon_.SetIcon(LoadIconW(nullptr, IDI_HAND));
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

void ShowErrorMessage(const std::wstring& text)
{
    TErrorForm form(text);
    form.ShowModal();
}
