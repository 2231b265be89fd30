/*
 * Builds the About box's controls once and wires the homepage line to open its address and the
 * button to close the box.
 */
#include "app/About.h"

#include "TavrelVersion.h"
#include "forms/Application.h"
#include "sys/Shell.h"

TAboutForm* AboutForm = nullptr;
const wchar_t* const HomepageAddress = L"https://tavrel.example.com/";

namespace {

const COLORREF homepageBlue = RGB(0, 0, 255);

}  // namespace

// The version joins its "v" as adjacent literals, so the macro must expand to a string literal.
TAboutForm::TAboutForm()
    : TForm(DialogSettings(L"关于", 294, 171)),
      Image1(*this, Bounds(24, 8, 32, 32)),
      Image2(*this, Bounds(24, 56, 32, 32)),
      Label1(*this, POINT{80, 16}, L"VelmorTavrel"),
      Label2(*this, POINT{80, 40}, L"v" TAVREL_VERSION_TEXT),
      Label3(*this, POINT{80, 64}, L"作者：Velmor"),
      Label4(*this, POINT{80, 88}, L"制作日期：2009-4-2"),
      Label5(*this, POINT{24, 112}, L"Homepage：" + std::wstring(HomepageAddress)),
      Button1(*this, Bounds(200, 136, 75, 25), L"确定(&O)")
{
    // Passes a function, not an icon, so the image names the pixel size it needs.
    Image1.SetIcon([](int pixels) { return Application->IconOfSize(pixels); });
    Image2.LoadBitmapResource(L"IMAGE2");
    Label5.SetFontColor(homepageBlue);
    // A null instance selects the system's shared hand cursor, which must not be destroyed.
    Label5.SetCursor(LoadCursorW(nullptr, IDC_HAND));
    Label5.OnClick = [this] { Label5Click(); };
    Button1.OnClick = [this] { Button1Click(); };
}

void TAboutForm::Label5Click() { ShellOpen(HomepageAddress); }

void TAboutForm::Button1Click() { Close(); }
