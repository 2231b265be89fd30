#include "app/Startup.h"

#include "app/About.h"
#include "app/Add.h"
#include "app/Main.h"
#include "forms/Application.h"

void CreateForms(TApplication& application)
{
    application.CreateForm(MainForm);
    application.CreateForm(AboutForm);
    application.CreateForm(AddForm);
    AddForm->OnAdd = [](const std::wstring& address) { MainForm->AddAddress(address); };
}
