#pragma once
// The add-address dialog: one address appended to the registry run and to
// the end of the main window's list.

#include "forms/Button.h"
#include "forms/Edit.h"
#include "forms/Form.h"

class TAddForm : public TForm {
public:
    TAddForm();

    TEdit UrlPath;
    TButton Button1, Button2;

    void FormShow();
    void UrlPathChange();
    void Button1Click();
    void Button2Click();
};

extern TAddForm* AddForm;
