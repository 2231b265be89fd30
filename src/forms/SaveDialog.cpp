/*
 * Runs the system's save dialog from the object's option fields and keeps the answer for the next
 * call. Execute lends the dialog a buffer that starts with the last file name and is overwritten
 * with the chosen one. Name and filter index are copied back only after an OK, so a missing
 * function, a cancel or a failure leaves both as they were.
 */
#include "forms/SaveDialog.h"

#include "forms/FormOwner.h"
#include "forms/ModalGuard.h"
#include "sys/SystemLibrary.h"

#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <vector>

namespace {

// "a|b|c|d" as the dialog takes it: "a\0b\0c\0d\0\0".
std::wstring FilterList(std::wstring filter)
{
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    // One NUL ends the last entry, the second ends the list.
    filter.append(2, L'\0');
    return filter;
}

constexpr DWORD fileNameCapacity = 32768;

}  // namespace

bool TSaveDialog::Execute()
{
    std::vector<wchar_t> name(fileNameCapacity, L'\0');
    // At most 32767 characters are copied, so the zero-filled buffer still ends in a NUL.
    std::copy_n(fileName_.begin(), std::min<size_t>(fileName_.size(), fileNameCapacity - 1), name.begin());
    const std::wstring filters = FilterList(filter);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    const TFormOwner* owner = TFormOwner::Current();
    dialog.hwndOwner = owner ? owner->Handle() : nullptr;
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = static_cast<DWORD>(filterIndex_);
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = fileNameCapacity;
    dialog.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
    dialog.Flags = OFN_EXPLORER | (overwritePrompt ? OFN_OVERWRITEPROMPT : 0) | (hideReadOnly ? OFN_HIDEREADONLY : 0) |
                   (enableSizing ? OFN_ENABLESIZING : 0);

    // The common dialogs are loaded at the first use, not at start-up.
    static auto* const getSaveFileName =
        SystemFunctionAs<decltype(GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW");
    if (!getSaveFileName)
        return false;
    BOOL chosen;
    {
        // The block ends before the result is tested, so the other windows are enabled again on
        // either outcome.
        ModalGuard modal;
        chosen = getSaveFileName(&dialog);
    }
    if (!chosen)
        return false;
    fileName_ = name.data();
    filterIndex_ = static_cast<int>(dialog.nFilterIndex);
    return true;
}
