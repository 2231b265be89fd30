#pragma once
// The main window: the typed-address list with its menus and commands.

#include "forms/CheckListBox.h"
#include "forms/Form.h"
#include "forms/Menus.h"
#include "forms/SaveDialog.h"
#include "app/ListedHistory.h"

#include <exception>
#include <string>

// The components keep the names the form's designer gave them:
//   MainMenu1                 the menu bar
//   F1: S1, N1, X1            File: Save..., separator, Exit
//   E1: U1, N9, D1, A1, RANDOMRandomselection1, A3, N2, N8
//                             Edit: Undo delete, separator, Delete, Add...,
//                             separator, Tick all, Untick all, Invert
//   H1: A2                    Help: About...
//   PopupMenu1: N3, N4, N5, N6, N7
//                             the list's popup: delete the ticked lines,
//                             separator, tick all, untick all, invert
//   UrlListCheckListBox       the address list;  SaveDialog1  File → Save's dialog
class TMainForm : public TForm {
public:
    TMainForm();

    TMainMenu MainMenu1;
    TMenuItem F1{L"文件(&F)"}, S1{L"保存(&S)...", scCtrl | 'S'}, N1{L"-"}, X1{L"退出(&X)", scAlt | VK_F4};
    TMenuItem E1{L"编辑(&E)"}, U1{L"撤销删除(&U)", scCtrl | 'Z'}, N9{L"-"}, D1{L"删除(&D)", VK_DELETE},
        A1{L"添加(&A)..."}, RANDOMRandomselection1{L"-"}, A3{L"全选(&A)", scCtrl | 'A'}, N2{L"全部不选(&N)"},
        N8{L"反选"};
    TMenuItem H1{L"帮助(&H)"}, A2{L"关于(&A)...", VK_F1};
    TPopupMenu PopupMenu1;
    TMenuItem N3{L"删除选中的网址"}, N4{L"-"}, N5{L"全选"}, N6{L"全部不选"}, N7{L"反选"};
    TCheckListBox UrlListCheckListBox;
    TSaveDialog SaveDialog1;

    void FormCreate();
    void S1Click();
    void X1Click();
    void U1Click();
    void D1Click();
    void A1Click();
    void A3Click();
    void N2Click();
    void N8Click();
    void A2Click();
    void N3Click();
    void N5Click();
    void N6Click();
    void N7Click();
    void UrlListCheckListBoxDblClick();
    // Writes the address just after the registry run, then lists it as a
    // new unticked line at the end; raises when the store fails. A failure
    // after the address is in comes back (see ListedHistory::Append).
    [[nodiscard]] std::exception_ptr AddAddress(const std::wstring& address);

    // Writes every line to the file, ticked or not, as its bytes and CR LF,
    // replacing the file: the part of File → Save after the dialog.
    void SaveList(const std::wstring& fileName) const;

    const ListedHistory& History() const { return history_; }
    ListedHistory& History() { return history_; }

private:
    void BuildMenus();
    void SetUpSaveDialog();

    // The list as the history it shows, with the lines' visit times.
    ListedHistory history_{UrlListCheckListBox};
};

extern TMainForm* MainForm;
