// Tavrel: review and prune the browser's typed-address history.

#include "Main.h"
#include "forms/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    TApplication application;
    application.Initialize();
    application.SetTitle(L"Tavrel");
    application.CreateForm(MainForm);
    application.Run();
    return 0;
}
