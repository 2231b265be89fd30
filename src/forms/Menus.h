#pragma once
// Menus: items with captions, shortcuts and click handlers, the form's menu
// bar with its accelerators, and the popup menu.

#include "sys/Handles.h"

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// Virtual-key code in the low byte, plus these modifier flags.
using TShortCut = unsigned short;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;

// "Ctrl+S", "Alt+F4", "Del", "F1"; empty for no shortcut.
std::wstring ShortCutToText(TShortCut shortCut);

// The captions of one drop-down as shown: an access key that repeats an
// earlier entry's is removed, and an entry left without one gets a free key,
// from its own letters where it has one, otherwise appended as "(&K)".
// Separators ("-") are left alone.
std::vector<std::wstring> AssignAccessKeys(const std::vector<std::wstring>& captions);

class TMenuItem {
public:
    explicit TMenuItem(std::wstring caption, TShortCut shortCut = 0);
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    void Add(TMenuItem& child) { items_.push_back(&child); }
    const std::vector<TMenuItem*>& Items() const { return items_; }
    bool IsSeparator() const { return caption_ == L"-"; }
    const std::wstring& Caption() const { return caption_; }
    TShortCut ShortCut() const { return shortCut_; }
    UINT Command() const { return command_; }
    // The caption with its shortcut text after a tab, as a drop-down shows it.
    std::wstring MenuText(const std::wstring& caption) const;
    // Whether the item can be chosen now: asked each time its drop-down
    // opens (a disabled item is shown greyed) and before its shortcut acts.
    bool Enabled() const { return !EnabledWhen || EnabledWhen(); }

    std::function<void()> OnClick;
    std::function<bool()> EnabledWhen;  // none: always

private:
    std::wstring caption_;
    TShortCut shortCut_;
    UINT command_;
    std::vector<TMenuItem*> items_;
};

// Builds a Win32 menu of `items`, recording every item by its command and
// every drop-down by its handle.
class MenuBuilder {
public:
    void Fill(HMENU menu, const std::vector<TMenuItem*>& items, bool assignAccessKeys);
    TMenuItem* FindCommand(UINT command) const;
    TMenuItem* FindDropDown(HMENU menu) const;

private:
    std::map<UINT, TMenuItem*> commands_;
    std::map<HMENU, TMenuItem*> dropDowns_;
};

// The form's menu bar. Its drop-downs get their access keys when they open;
// its shortcuts are translated before the focused control sees the key.
class TMainMenu {
public:
    TMainMenu() = default;
    TMainMenu(const TMainMenu&) = delete;
    TMainMenu& operator=(const TMainMenu&) = delete;

    void Add(TMenuItem& item) { items_.push_back(&item); }
    // Builds the menu bar, to be handed to the window that shows it, which
    // destroys it from then on.
    MenuHandle CreateHandle();
    HACCEL Accelerators() const { return accelerators_.get(); }
    bool Click(UINT command) const;
    void InitDropDown(HMENU dropDown) const;

private:
    std::vector<TMenuItem*> items_;
    MenuBuilder builder_;
    AcceleratorTable accelerators_;
};

// A context menu; its captions are shown exactly as given.
class TPopupMenu {
public:
    TPopupMenu() = default;
    TPopupMenu(const TPopupMenu&) = delete;
    TPopupMenu& operator=(const TPopupMenu&) = delete;

    void Add(TMenuItem& item) { items_.push_back(&item); }
    // Shows the menu at a screen point and runs the chosen item's handler.
    void Popup(HWND owner, POINT screenPoint);
    HMENU Handle();

private:
    std::vector<TMenuItem*> items_;
    MenuBuilder builder_;
    MenuHandle menu_;
};
