#pragma once
// The About box: name, version, credit, date and a homepage line that opens
// the homepage in the browser.

#include "forms/Button.h"
#include "forms/Form.h"
#include "forms/Image.h"
#include "forms/Label.h"

class TAboutForm : public TForm {
public:
    TAboutForm();

    TImage Image1, Image2;
    TLabel Label1, Label2, Label3, Label4, Label5;
    TButton Button1;

    void Label5Click();
    void Button1Click();
};

extern TAboutForm* AboutForm;

// The address that the homepage line shows and opens.
extern const wchar_t* const HomepageAddress;
