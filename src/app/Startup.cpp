#include "app/Startup.h"

#include "app/About.h"
#include "app/Add.h"
#include "app/Main.h"
#include "forms/Application.h"
#include "forms/Look.h"

namespace {

// The designer's font (宋体, 12 pixels, the GB2312 character set), the class
// that the program's windows are found by, and a line's action in its language.
const FormsLook tavrelLook{L"TavrelForm", L"宋体", 12, GB2312_CHARSET, L"切换"};

}  // namespace

void CreateForms(TApplication& application)
{
    UseFormsLook(tavrelLook);
    application.CreateForm(MainForm);
    application.CreateForm(AboutForm);
    application.CreateForm(AddForm);
    AddForm->OnAdd = [](const std::wstring& address) { return MainForm->AddAddress(address); };
}
