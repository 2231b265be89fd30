#pragma once
// The add-address dialog: one address, handed to whoever keeps the history.

#include "forms/Button.h"
#include "forms/Edit.h"
#include "forms/Form.h"

#include <exception>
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

    // Adds the address, as typed, to the registry run and to the list, and
    // raises when that fails: the dialog then stays open. Once the address
    // is added, a failure of what follows comes back instead: the dialog
    // closes, and the failure is shown then.
    std::function<std::exception_ptr(const std::wstring& address)> OnAdd;
};

extern TAddForm* AddForm;
