/*
 * Each function makes a new font for one DPI, which its caller owns and makes again when the DPI
 * changes.
 */
#include "forms/Gdi.h"

#include "forms/Look.h"
#include "sys/Dpi.h"

Font CreateFormFont(int dpi)
{
    const FormsLook& look = CurrentFormsLook();
    LOGFONTW description{};
    // Negative, so that it sets the height of the characters and not of their cell.
    description.lfHeight = -ScaleForDpi(look.fontHeight, dpi);
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = look.fontCharSet;
    description.lfOutPrecision = OUT_DEFAULT_PRECIS;
    description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    description.lfQuality = DEFAULT_QUALITY;
    description.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // copy writes no terminator; the zeroed structure supplies it.
    look.fontFace.copy(description.lfFaceName, LF_FACESIZE - 1);
    return Font(CreateFontIndirectW(&description));
}

Font CreateMessageFont(int dpi)
{
    const NONCLIENTMETRICSW metrics = NonClientMetricsForDpi(dpi);
    return Font(CreateFontIndirectW(&metrics.lfMessageFont));
}
