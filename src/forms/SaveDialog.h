#pragma once
// TSaveDialog: the system's save-file dialog, modal and owned by the
// application's window. After an OK it offers the chosen file name and
// filter again; a cancelled dialog changes neither.

#include <string>

class TSaveDialog {
public:
    // Entries as "name|pattern|name|pattern".
    std::wstring filter;
    std::wstring defaultExt;
    bool overwritePrompt = false;  // ask before an existing file is replaced
    bool hideReadOnly = false;     // no read-only check box
    bool enableSizing = false;     // the dialog can be resized

    std::wstring FileName() const { return fileName_; }

    // Runs the dialog; true when the user chose a file.
    bool Execute();

private:
    std::wstring fileName_;
    int filterIndex_ = 1;
};
