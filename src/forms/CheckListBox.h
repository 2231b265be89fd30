#pragma once
// TCheckListBox: a list of 8-bit texts, each with a two-state check box.
// The lines live in our own vector and only the visible ones are drawn, so
// the list stays quick and small with a hundred thousand lines. Each line
// may carry a number of its owner's (its data), which stays with the line
// as its mark does.

#include "forms/Control.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TPopupMenu;

class TCheckListBox : public TWinControl {
public:
    TCheckListBox(TControlHost& parent, RECT bounds, int itemHeight);

    size_t Count() const { return lines_.size(); }
    const std::string& Text(size_t index) const { return lines_.at(index).text; }
    using LineData = std::uint32_t;
    LineData Data(size_t index) const { return lines_.at(index).data; }
    std::vector<std::string> Texts() const;
    bool Checked(size_t index) const { return lines_.at(index).checked; }
    void SetChecked(size_t index, bool checked);
    bool Selected(size_t index) const;
    int ItemIndex() const;  // -1 when no line is selected
    void SetItemIndex(int index);

    // Appends an unticked line.
    void Add(std::string text, LineData data = 0);
    // Removes every ticked line, from the last to the first; the selected
    // line stays selected where it now stands.
    void DeleteChecked();
    void SetAllChecked(bool checked);
    void InvertChecked();

    // Additions while one of these lives are shown together when it goes,
    // whatever path leaves its scope.
    class Update {
    public:
        explicit Update(TCheckListBox& list) : list_(list) { ++list_.updating_; }
        ~Update()
        {
            if (--list_.updating_ == 0)
                list_.SyncCount();
        }
        Update(const Update&) = delete;
        Update& operator=(const Update&) = delete;

    private:
        TCheckListBox& list_;
    };

    void SetHint(const std::wstring& hint, int initialDelay, int showTime);

    TPopupMenu* popupMenu = nullptr;
    std::function<void()> OnDblClick;

    // The width of the check box strip at the left of a line.
    static constexpr int checkStripWidth = 15;

protected:
    LRESULT ControlProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Double-clicks, and drawing the visible lines.
    std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Line {
        std::string text;
        LineData data = 0;
        bool checked = false;
    };

    void SyncCount();
    void RedrawLines() const;
    void ToggleAt(POINT point);
    void Toggle(size_t index);
    void Search(wchar_t typed, LONG time);
    void ShowPopupMenu(LPARAM position);
    void DrawLine(const DRAWITEMSTRUCT& item) const;

    std::vector<Line> lines_;
    int updating_ = 0;
    std::wstring searchText_;
    LONG lastKeyTime_ = 0;
    WindowHandle tooltip_;
};
