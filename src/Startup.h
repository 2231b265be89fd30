#pragma once
// The program's forms, created at start-up in this order and reused: the
// main window first (it is the main form), then the About box and the add
// dialog, both hidden until asked for.

class TApplication;

void CreateForms(TApplication& application);
