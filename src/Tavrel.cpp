// Tavrel: review and prune the browser's typed-address history.

#include "Startup.h"
#include "forms/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    TApplication application;
    application.Initialize();
    application.SetTitle(L"Tavrel");
    CreateForms(application);
    application.Run();
    return 0;
}
