#pragma once
// TCheckListBox: a list of 8-bit texts, each with a two-state check box,
// showing the lines of a TCheckListLines (their texts, originals, marks and
// data). A line with an original shows and is named by it. Only the visible
// lines are drawn, so the list stays quick and small with a hundred thousand
// lines.

#include "forms/CheckListLines.h"
#include "forms/CheckListPainting.h"
#include "forms/Control.h"
#include "forms/ListAccessible.h"
#include "sys/Apartment.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TPopupMenu;

// Screen readers read it through an accessible object of its own, made at
// the first request (one child per line, its mark as the checked state); the
// list raises the standard events when a mark, the selection or the lines
// change.
class TCheckListBox : public TWinControl, private TAccessibleLines {
public:
    // The item height is given at 96 DPI.
    TCheckListBox(TControlHost& parent, RECT bounds, int itemHeight);
    ~TCheckListBox() override;

    // The lines as the model holds them (see TCheckListLines).
    size_t Count() const { return lines_.Count(); }
    AnsiTextView LineText(size_t index) const { return lines_.LineText(index); }
    const std::string& LinesText() const { return lines_.LinesText(); }
    using LineData = TCheckListLines::LineData;
    LineData Data(size_t index) const { return lines_.Data(index); }
    bool Checked(size_t index) const { return lines_.Checked(index); }
    void SetChecked(size_t index, bool checked);
    bool Selected(size_t index) const;
    // -1 when no line is selected, as before the window is made.
    int ItemIndex() const;
    // Needs the window: raises std::logic_error before it is made.
    void SetItemIndex(int index);

    // Appends an unticked line.
    void Add(AnsiTextView text, LineData data = 0);
    // Removes every ticked line (in one pass, see TCheckListLines); the
    // selected line stays selected where it now stands.
    void DeleteChecked();
    // Removes every line; none is selected then.
    void Clear();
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

    // Starts the lines anew. The lines added while it lives are shown when it
    // goes, in one change, with `selected` selected (-1: none) and `top` the
    // first visible line.
    class Replacement {
    public:
        explicit Replacement(TCheckListBox& list) : list_(list)
        {
            ++list_.updating_;
            list_.lines_.Clear();
        }
        ~Replacement()
        {
            --list_.updating_;
            list_.ShowReplaced(selected, top);
        }
        Replacement(const Replacement&) = delete;
        Replacement& operator=(const Replacement&) = delete;

        int selected = -1;
        int top = 0;

    private:
        TCheckListBox& list_;
    };

    int TopIndex() const;
    void SetData(size_t index, LineData data) { lines_.SetData(index, data); }

    void SetHint(const std::wstring& hint, int initialDelay, int showTime);

    TPopupMenu* popupMenu = nullptr;
    std::function<void()> OnDblClick;

    // The width of the check box strip at the left of a line, at 96 DPI.
    static constexpr int checkStripWidth = checkListStripWidth;

protected:
    // The item height and the lines, once the window is there.
    void HandleCreated() override;
    // The lines' height for the new DPI; the selection and the top line stay
    // as they were before the move, whatever the sizes it passes through.
    void DpiChanged() override;
    void BeforeDpiChange() override;
    void AfterDpiChange() override;
    LRESULT ControlProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Double-clicks, and drawing the visible lines.
    std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT ListProc(UINT message, WPARAM wParam, LPARAM lParam);
    // One concern of ListProc each.
    std::optional<LRESULT> AnswerAccessible(WPARAM wParam, LPARAM lParam);
    LRESULT TakeFocus(WPARAM wParam, LPARAM lParam);
    void CharTyped(WPARAM character);
    void SyncCount();
    void ShowReplaced(int selected, int top);
    // The line under a point of the client area; -1 for none.
    int LineFromPoint(POINT point) const;
    // Raises the selection and focus events when the selected line changed.
    void NoteSelection();
    void LinesChanged() const;
    void DropAccessible();

    // What the accessible object reads.
    HWND LinesWindow() const override { return Handle(); }
    size_t LineCount() const override { return Count(); }
    std::wstring LineName(size_t index) const override;
    bool LineChecked(size_t index) const override { return Checked(index); }
    int SelectedLine() const override { return ItemIndex(); }
    bool LineOnScreen(size_t index, RECT& screen) const override;
    int LineAt(POINT screen) const override;
    void ToggleLine(size_t index) override { Toggle(index); }
    void SelectLine(size_t index) override { SetItemIndex(static_cast<int>(index)); }
    std::wstring Description() const override { return hint_; }
    void RedrawLines() const;
    void ToggleAt(POINT point);
    void Toggle(size_t index);
    void Search(wchar_t typed, std::uint32_t time);
    void ShowPopupMenu(std::optional<POINT> screenPoint);
    void MakeTooltipAt(WPARAM wParam, LPARAM lParam);

    TCheckListLines lines_;
    int updating_ = 0;
    TTypeAhead typeAhead_;
    WindowHandle tooltip_;
    bool tooltipRefused_ = false;  // the system could not make it for this hint
    std::wstring hint_;
    struct {
        int initial, shown;
    } hintDelays_{};
    int ItemHeight() const { return Scaled(itemHeight_); }

    int itemHeight_;  // at 96 DPI
    int noticedSelection_ = -1;
    struct {
        LRESULT top;
        int selected;
    } keptView_{};
    // The apartment is left after the object goes.
    std::optional<SingleThreadedApartment> apartment_;
    ComPtr<TListAccessible> accessible_;
};
