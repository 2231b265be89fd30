#pragma once
// The add-address dialog: one address, handed to whoever keeps the history.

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

    // Adds the address, as typed, to the registry run and to the list;
    // raises when the store fails, and the dialog then stays open.
    std::function<void(const std::wstring& address)> OnAdd;
};

extern TAddForm* AddForm;
