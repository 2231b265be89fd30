#pragma once
// The program's look, handed to the forms layer, then its forms, created at
// start-up in this order and reused: the
// main window first (it is the main form), then the About box and the add
// dialog, both hidden until asked for. An address added in the dialog goes
// to the end of the main window's list.

class TApplication;

void CreateForms(TApplication& application);
