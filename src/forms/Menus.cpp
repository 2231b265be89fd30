#include "forms/Menus.h"

#include <cwctype>
#include <set>

namespace {

// One counter serves the items of all menus, so ids do not clash between them. Starting at 1000
// leaves 0 free, which TrackPopupMenu returns when nothing is chosen.
UINT NextCommand()
{
    static UINT next = 1000;
    return next++;
}

std::wstring KeyName(UINT key)
{
    // The virtual-key codes of letters and digits equal their character codes, so the key converts
    // directly.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return std::wstring(1, static_cast<wchar_t>(key));
    if (key >= VK_F1 && key <= VK_F24)
        return L"F" + std::to_wstring(key - VK_F1 + 1);
    switch (key) {
    case VK_DELETE: return L"Del";
    case VK_INSERT: return L"Ins";
    case VK_BACK: return L"BkSp";
    case VK_TAB: return L"Tab";
    case VK_RETURN: return L"Enter";
    case VK_ESCAPE: return L"Esc";
    case VK_SPACE: return L"Space";
    case VK_PRIOR: return L"PgUp";
    case VK_NEXT: return L"PgDn";
    case VK_END: return L"End";
    case VK_HOME: return L"Home";
    case VK_LEFT: return L"Left";
    case VK_UP: return L"Up";
    case VK_RIGHT: return L"Right";
    case VK_DOWN: return L"Down";
    default: return {};
    }
}

// Position of the access-key character after '&' ("&&" is a literal '&').
size_t AccessKeyAt(const std::wstring& caption)
{
    // Stopping one short of the end ignores a trailing '&'. In "A&&B&C" the pair at 1 is stepped
    // over and the result is 5, the 'C'.
    for (size_t at = 0; at + 1 < caption.size(); ++at) {
        if (caption[at] != L'&')
            continue;
        if (caption[at + 1] != L'&')
            return at + 1;
        ++at;
    }
    return std::wstring::npos;
}

wchar_t Upper(wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); }

bool IsKeyCharacter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'); }

// Removes the access key at `at`: the whole "(&K)" where it has that form.
void RemoveAccessKey(std::wstring& caption, size_t at)
{
    // For "Save(&S)" `at` is 6, so four characters from 4 go and "Save" is left; in "&Save" only
    // the '&' goes.
    if (at >= 2 && caption[at - 2] == L'(' && at + 1 < caption.size() && caption[at + 1] == L')')
        caption.erase(at - 2, 4);
    else
        caption.erase(at - 1, 1);
}

// The captions of `items` as a drop-down shows them.
std::vector<std::wstring> ShownCaptions(const std::vector<TMenuItem*>& items, bool assignAccessKeys)
{
    std::vector<std::wstring> captions;
    for (const TMenuItem* item : items)
        captions.push_back(item->Caption());
    return assignAccessKeys ? AssignAccessKeys(captions) : captions;
}

UINT StateFlags(const TMenuItem& item) { return item.Enabled() ? MF_ENABLED : MF_GRAYED; }

}  // namespace

std::wstring ShortCutToText(TShortCut shortCut)
{
    const std::wstring key = KeyName(shortCut & 0xFF);
    // A key without a name gives no text at all, rather than modifiers alone. 0x4053 gives
    // "Ctrl+S": 0x53 is 'S', 0x4000 is scCtrl.
    if (key.empty())
        return {};
    std::wstring text;
    if (shortCut & scShift)
        text += L"Shift+";
    if (shortCut & scCtrl)
        text += L"Ctrl+";
    if (shortCut & scAlt)
        text += L"Alt+";
    return text + key;
}

// The first pass reserves the keys the captions bring along, so that a free key given later cannot
// take one from an entry further down. "&Open", "&Options", "Close" become "&Open", "O&ptions",
// "&Close".
std::vector<std::wstring> AssignAccessKeys(const std::vector<std::wstring>& captions)
{
    std::vector<std::wstring> shown = captions;
    std::set<wchar_t> used;
    std::vector<size_t> without;
    for (size_t index = 0; index < shown.size(); ++index) {
        std::wstring& caption = shown[index];
        if (caption == L"-")
            continue;
        const size_t at = AccessKeyAt(caption);
        // The insert fails when an earlier entry holds the key in either case; the first one keeps
        // it.
        if (at != std::wstring::npos && used.insert(Upper(caption[at])).second)
            continue;
        if (at != std::wstring::npos)
            RemoveAccessKey(caption, at);
        without.push_back(index);
    }
    // First a free letter of the caption itself; for captions without one
    // (Chinese ones), free keys appended in the far-eastern "(&K)" form, taken
    // from the end of the alphabet, clear of the letters captions tend to use.
    std::vector<size_t> toAppend;
    for (size_t index : without) {
        std::wstring& caption = shown[index];
        size_t own = std::wstring::npos;
        for (size_t at = 0; at < caption.size() && own == std::wstring::npos; ++at)
            if (IsKeyCharacter(Upper(caption[at])) && !used.count(Upper(caption[at])))
                own = at;
        if (own == std::wstring::npos) {
            toAppend.push_back(index);
            continue;
        }
        used.insert(Upper(caption[own]));
        caption.insert(own, 1, L'&');
    }
    std::vector<wchar_t> free;
    // The search runs down from Z but inserts at the front, so keys are handed out in ascending
    // order: with Z used and two captions waiting, the first gets X and the second Y.
    for (wchar_t key = L'Z'; key >= L'A' && free.size() < toAppend.size(); --key)
        if (!used.count(key))
            free.insert(free.begin(), key);
    // Bounded by the keys found: when the letters run out, the remaining captions stay without
    // one.
    for (size_t n = 0; n < free.size(); ++n)
        shown[toAppend[n]] += std::wstring(L"(&") + free[n] + L")";
    return shown;
}

TMenuItem::TMenuItem(std::wstring caption, TShortCut shortCut)
    : caption_(std::move(caption)), shortCut_(shortCut), command_(NextCommand())
{
}

// The caption is a parameter because the shown text may carry an assigned access key that caption_
// lacks.
std::wstring TMenuItem::MenuText(const std::wstring& caption) const
{
    const std::wstring key = ShortCutToText(shortCut_);
    return key.empty() ? caption : caption + L"\t" + key;
}

void MenuBuilder::Fill(HMENU menu, const std::vector<TMenuItem*>& items, bool assignAccessKeys)
{
    const std::vector<std::wstring> captions = ShownCaptions(items, assignAccessKeys);
    for (size_t index = 0; index < items.size(); ++index) {
        TMenuItem* item = items[index];
        commands_[item->Command()] = item;
        if (item->IsSeparator()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else if (!item->Items().empty()) {
            HMENU dropDown = CreatePopupMenu();
            Fill(dropDown, item->Items(), assignAccessKeys);
            dropDowns_[dropDown] = item;
            AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(dropDown), captions[index].c_str());
        } else {
            AppendMenuW(menu, MF_STRING | StateFlags(*item), item->Command(), item->MenuText(captions[index]).c_str());
        }
    }
}

TMenuItem* MenuBuilder::FindCommand(UINT command) const
{
    const auto found = commands_.find(command);
    return found == commands_.end() ? nullptr : found->second;
}

TMenuItem* MenuBuilder::FindDropDown(HMENU menu) const
{
    const auto found = dropDowns_.find(menu);
    return found == dropDowns_.end() ? nullptr : found->second;
}

MenuHandle TMainMenu::CreateHandle()
{
    MenuHandle bar(CreateMenu());
    builder_.Fill(bar.get(), items_, true);
    std::vector<ACCEL> table;
    std::function<void(const std::vector<TMenuItem*>&)> collect = [&](const std::vector<TMenuItem*>& items) {
        for (const TMenuItem* item : items) {
            // Nested items are collected too, so a shortcut works at whatever depth its item sits.
            collect(item->Items());
            if (const TShortCut key = item->ShortCut()) {
                BYTE flags = FVIRTKEY;
                flags |= (key & scShift) ? FSHIFT : 0;
                flags |= (key & scCtrl) ? FCONTROL : 0;
                flags |= (key & scAlt) ? FALT : 0;
                // The accelerator sends the same id as the menu entry, so Click serves both.
                table.push_back({flags, static_cast<WORD>(key & 0xFF), static_cast<WORD>(item->Command())});
            }
        }
    };
    collect(items_);
    // Without shortcuts no table is made and Accelerators() stays null.
    if (!table.empty())
        accelerators_.reset(CreateAcceleratorTableW(table.data(), static_cast<int>(table.size())));
    return bar;
}

bool TMainMenu::Click(UINT command) const
{
    TMenuItem* item = builder_.FindCommand(command);
    if (!item)
        return false;
    if (item->OnClick && item->Enabled())  // a shortcut of a disabled item does nothing, as its greyed entry
        item->OnClick();
    return true;
}

// The access keys are worked out afresh each time a drop-down opens.
void TMainMenu::InitDropDown(HMENU dropDown) const
{
    const TMenuItem* parent = builder_.FindDropDown(dropDown);
    if (!parent)
        return;
    const std::vector<std::wstring> captions = ShownCaptions(parent->Items(), true);
    for (size_t index = 0; index < captions.size(); ++index) {
        const TMenuItem* item = parent->Items()[index];
        if (item->IsSeparator() || !item->Items().empty())
            continue;
        const std::wstring text = item->MenuText(captions[index]);
        ModifyMenuW(dropDown, static_cast<UINT>(index), MF_BYPOSITION | MF_STRING | StateFlags(*item), item->Command(),
                    text.c_str());
    }
}

HMENU TPopupMenu::Handle()
{
    // Built at the first request and then kept, so items added afterwards do not appear.
    if (!menu_) {
        menu_.reset(CreatePopupMenu());
        builder_.Fill(menu_.get(), items_, false);
    }
    return menu_.get();
}

void TPopupMenu::Popup(HWND owner, POINT screenPoint)
{
    // TPM_RETURNCMD makes the call return the chosen id, or 0 on cancel, for which FindCommand
    // finds no item.
    const UINT command = TrackPopupMenu(Handle(), TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x,
                                        screenPoint.y, 0, owner, nullptr);
    if (TMenuItem* item = builder_.FindCommand(command); item && item->OnClick)
        item->OnClick();
}
