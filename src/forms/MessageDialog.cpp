#include "forms/MessageDialog.h"

#include "forms/Button.h"
#include "forms/Form.h"
#include "forms/Image.h"
#include "forms/Label.h"
#include "forms/SystemIcon.h"
#include "sys/Dpi.h"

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

// Rounded up, so that the text is never cut off when the layout is scaled again.
SIZE At96Dpi(SIZE pixels, int dpi)
{
    const auto back = [dpi](LONG length) { return static_cast<LONG>((length * defaultDpi + dpi - 1) / dpi); };
    return SIZE{back(pixels.cx), back(pixels.cy)};
}

class TErrorForm : public TForm {
public:
    explicit TErrorForm(const std::wstring& text)
        : TForm(ErrorFormSettings()),
          icon_(*this, Bounds(margin, margin, iconSize, iconSize)),
          message_(*this, POINT{0, 0}, text),
          button_(*this, Bounds(0, 0, buttonWidth, buttonHeight), L"&Yes")
    {
        icon_.SetIcon([this](int pixels) {
            errorIcon_ = SystemIconOfSize(IDI_HAND, pixels);
            return errorIcon_.get();
        });
        button_.MakeDefault();
        button_.OnClick = [this] { Close(); };
        Arrange();
    }

private:
    // The text beside the icon, centred on it when it is the shorter; the
    // button centred below both. The layout is given at 96 DPI, the text's
    // extent taken back to it.
    void Arrange()
    {
        const SIZE text = At96Dpi(message_.Size(), Dpi());
        const int textLeft = margin + iconSize + margin;
        const int textTop = margin + std::max(0, (iconSize - static_cast<int>(text.cy)) / 2);
        message_.MoveTo(textLeft, textTop);
        const int width = std::max<int>(textLeft + text.cx + margin, buttonWidth + 2 * margin);
        const int buttonTop = std::max<int>(margin + iconSize, textTop + text.cy) + margin;
        button_.MoveTo((width - buttonWidth) / 2, buttonTop);
        SetClientSize(width, buttonTop + buttonHeight + margin);
    }

    IconHandle errorIcon_;  // the icon of the size the image asked for last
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
