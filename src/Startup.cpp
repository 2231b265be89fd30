/*
 * Fills the global form pointers before the message loop and its handlers run.
 */
#include "Startup.h"

#include "About.h"
#include "Add.h"
#include "Main.h"
#include "forms/Application.h"

void CreateForms(TApplication& application)
{
    application.CreateForm(MainForm);
    application.CreateForm(AboutForm);
    application.CreateForm(AddForm);
}
