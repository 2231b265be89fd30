// Tavrel: review and prune the browser's typed-address history.

#include "app/Startup.h"
#include "forms/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    TApplication application;
    try {
        application.Initialize();
        application.SetTitle(L"Tavrel");
        CreateForms(application);
    } catch (...) {
        // A window that cannot be made at start-up is shown like any error;
        // without a main form there is nothing to run.
        application.HandleException();
        if (!application.MainForm())
            return 1;
    }
    application.Run();
    return 0;
}
