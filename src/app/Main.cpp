#include "app/Main.h"

#include "app/About.h"
#include "app/Add.h"
#include "TavrelVersion.h"

#include "forms/Application.h"
#include "forms/MessageDialog.h"
#include "sys/Exceptions.h"
#include "sys/FileStream.h"
#include "sys/Shell.h"

#include <utility>

TMainForm* MainForm = nullptr;

namespace {

FormSettings MainFormSettings()
{
    FormSettings settings;
    settings.caption = L"VelmorTavrel v" TAVREL_VERSION_TEXT;
    settings.width = 315;
    settings.height = 266;
    settings.borderStyle = TBorderStyle::Sizeable;
    settings.position = TPosition::ScreenCenter;
    return settings;
}

constexpr int itemHeight = 12;
constexpr int hintPauseMs = 500, hintShowMs = 2500;

}  // namespace

TMainForm::TMainForm() : TForm(MainFormSettings()), UrlListCheckListBox(*this, Bounds(0, 0, 307, 212), itemHeight)
{
    BuildMenus();
    SetUpSaveDialog();
    UrlListCheckListBox.align = TAlign::Client;
    UrlListCheckListBox.popupMenu = &PopupMenu1;
    UrlListCheckListBox.OnDblClick = [this] { UrlListCheckListBoxDblClick(); };
    UrlListCheckListBox.SetHint(L"双击用浏览器打开该网址", hintPauseMs, hintShowMs);
    OnCreate = [this] { FormCreate(); };
}

void TMainForm::BuildMenus()
{
    for (TMenuItem* item : {&S1, &N1, &X1})
        F1.Add(*item);
    for (TMenuItem* item : {&U1, &N9, &D1, &A1, &RANDOMRandomselection1, &A3, &N2, &N8})
        E1.Add(*item);
    U1.EnabledWhen = [this] { return history_.CanUndo(); };
    H1.Add(A2);
    for (TMenuItem* item : {&F1, &E1, &H1})
        MainMenu1.Add(*item);
    for (TMenuItem* item : {&N3, &N4, &N5, &N6, &N7})
        PopupMenu1.Add(*item);

    using Handler = void (TMainForm::*)();
    const std::pair<TMenuItem*, Handler> handlers[] = {
        {&S1, &TMainForm::S1Click}, {&X1, &TMainForm::X1Click}, {&U1, &TMainForm::U1Click},
        {&D1, &TMainForm::D1Click}, {&A1, &TMainForm::A1Click}, {&A3, &TMainForm::A3Click},
        {&N2, &TMainForm::N2Click}, {&N8, &TMainForm::N8Click}, {&A2, &TMainForm::A2Click},
        {&N3, &TMainForm::N3Click}, {&N5, &TMainForm::N5Click}, {&N6, &TMainForm::N6Click},
        {&N7, &TMainForm::N7Click},
    };
    for (const auto& [item, handler] : handlers)
        item->OnClick = [this, handler = handler] { (this->*handler)(); };
    SetMenu(MainMenu1);
}

void TMainForm::SetUpSaveDialog()
{
    SaveDialog1.defaultExt = L"txt";
    SaveDialog1.filter = L"文本文件(*.txt)|*.txt|所有文件(*.*)|*.*";
    SaveDialog1.overwritePrompt = true;
    SaveDialog1.hideReadOnly = true;
    SaveDialog1.enableSizing = true;
}

// The list is filled in registry order; lines read before a load error stay
// listed. Following the keys starts once the window has painted: its thread
// and watch need not hold up the first sight of the list.
void TMainForm::FormCreate()
{
    Application->WhenIdle([this] { history_.StartFollowing(); });
    history_.Load();
}

// A failed write is reported here; a file that cannot be created goes to the
// application's error display.
void TMainForm::S1Click()
{
    if (!SaveDialog1.Execute())
        return;
    try {
        SaveList(SaveDialog1.FileName());
    } catch (const EWriteError&) {
        ShowErrorMessage(L"保存文件时出错!");
    }
}

// The list holds its lines as the file does: the whole text goes in one
// write, as it stands.
void TMainForm::SaveList(const std::wstring& fileName) const
{
    TFileStream file(fileName);
    file.WriteBuffer(UrlListCheckListBox.LinesText());
}

void TMainForm::X1Click() { Close(); }

// Deletes the ticked lines, then writes the run back, also when nothing was
// ticked; the list is edited first. What happens when the browser wrote the
// run meanwhile is the plan's rule (store/HistoryPlan.h).
void TMainForm::D1Click() { history_.DeleteTicked(); }

// Brings back what the latest delete not undone yet took (ListedHistory::UndoDelete).
void TMainForm::U1Click() { history_.UndoDelete(); }

void TMainForm::A1Click() { AddForm->ShowModal(); }

std::exception_ptr TMainForm::AddAddress(const std::wstring& address) { return history_.Append(address); }

void TMainForm::A3Click() { UrlListCheckListBox.SetAllChecked(true); }

void TMainForm::N2Click() { UrlListCheckListBox.SetAllChecked(false); }

void TMainForm::N8Click() { UrlListCheckListBox.InvertChecked(); }

void TMainForm::A2Click() { AboutForm->ShowModal(); }

void TMainForm::N3Click() { D1Click(); }

void TMainForm::N5Click() { A3Click(); }

void TMainForm::N6Click() { N2Click(); }

void TMainForm::N7Click() { N8Click(); }

void TMainForm::UrlListCheckListBoxDblClick()
{
    for (size_t index = 0; index < UrlListCheckListBox.Count(); ++index)
        if (UrlListCheckListBox.Selected(index))
            ShellOpen(UrlListCheckListBox.LineText(index).Utf16());
}
