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
    AddForm->OnAdded = [](const std::wstring& address) { MainForm->AddressAdded(address); };
}
