#pragma once
// A program's choices for its forms: the forms layer makes none of its own.
// The program hands its choices once, before its first form is made; until
// then these neutral ones hold (a forms test's throwaway forms use them).

#include <windows.h>

#include <string>

struct FormsLook {
    std::wstring formClass = L"TForm";  // the window class of every form, as other programs find it
    std::wstring fontFace = L"MS Shell Dlg";  // the forms' font
    int fontHeight = 12;                      // its character height, in pixels
    BYTE fontCharSet = DEFAULT_CHARSET;
    std::wstring toggleAction = L"Toggle";  // a check-list line's accessible default action
};

void UseFormsLook(const FormsLook& look);
const FormsLook& CurrentFormsLook();
