#include "app/Add.h"

TAddForm* AddForm = nullptr;

namespace {

const wchar_t* const initialAddress = L"http://";

}  // namespace

TAddForm::TAddForm()
    : TForm(DialogSettings(L"添加网址", 385, 86)),
      UrlPath(*this, Bounds(16, 16, 345, 20), initialAddress),
      Button1(*this, Bounds(192, 48, 73, 25), L"添加(&A)"),
      Button2(*this, Bounds(288, 48, 73, 25), L"取消(&C)")
{
    OnShow = [this] { FormShow(); };
    UrlPath.OnChange = [this] { UrlPathChange(); };
    Button1.OnClick = [this] { Button1Click(); };
    Button2.OnClick = [this] { Button2Click(); };
}

void TAddForm::FormShow()
{
    UrlPath.SetText(initialAddress);
    FocusControl(UrlPath);
}

void TAddForm::UrlPathChange() { Button1.SetEnabled(!UrlPath.Text().empty()); }

// If the store fails, the list stays as it was and the dialog stays open
// with the text as typed; once the address is added, it closes.
void TAddForm::Button1Click()
{
    const std::exception_ptr afterAdding = OnAdd ? OnAdd(UrlPath.Text()) : nullptr;
    Close();
    if (afterAdding)
        std::rethrow_exception(afterAdding);
}

void TAddForm::Button2Click() { Close(); }
