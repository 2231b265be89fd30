#pragma once
// The add-address dialog: one address appended to the registry run, and
// announced to whoever lists it.

#include "forms/Button.h"
#include "forms/Edit.h"
#include "forms/Form.h"

#include <functional>
#include <string>

class TAddForm : public TForm {
public:
    TAddForm();

    TEdit UrlPath;
    TButton Button1, Button2;

    void FormShow();
    void UrlPathChange();
    void Button1Click();
    void Button2Click();

    // An address has been written to the registry, as typed.
    std::function<void(const std::wstring& address)> OnAdded;
};

extern TAddForm* AddForm;
