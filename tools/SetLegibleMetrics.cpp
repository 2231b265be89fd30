// Run once in the test prefix: menus, captions and message boxes drawn in a
// Chinese face at a size that stays legible in screenshots. Window
// rectangles do not change. The program itself never changes such settings.
#include <windows.h>

#include <initializer_list>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    for (LOGFONTW* font : {&metrics.lfMenuFont, &metrics.lfCaptionFont, &metrics.lfMessageFont,
                           &metrics.lfStatusFont, &metrics.lfSmCaptionFont}) {
        font->lfHeight = -15;
        font->lfCharSet = DEFAULT_CHARSET;
        lstrcpyW(font->lfFaceName, L"WenQuanYi Zen Hei");
    }
    return SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, SPIF_UPDATEINIFILE) ? 0 : 1;
}
