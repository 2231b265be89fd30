#include "forms/Gdi.h"

#include "forms/Look.h"

Font CreateFormFont()
{
    const FormsLook& look = CurrentFormsLook();
    LOGFONTW description{};
    description.lfHeight = -look.fontHeight;
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = look.fontCharSet;
    description.lfOutPrecision = OUT_DEFAULT_PRECIS;
    description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    description.lfQuality = DEFAULT_QUALITY;
    description.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    look.fontFace.copy(description.lfFaceName, LF_FACESIZE - 1);
    return Font(CreateFontIndirectW(&description));
}

Font CreateMessageFont()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return Font(CreateFontIndirectW(&metrics.lfMessageFont));
}
