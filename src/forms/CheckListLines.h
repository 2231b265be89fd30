#pragma once
// The lines of a check-box list, without a window: 8-bit texts, each with a
// mark, a number of its owner's (its data) and, where the code page cannot
// hold its text, its UTF-16 original, which is then what the line stands
// for. The lines are kept as one text, as a file holds them (each line's
// bytes and CR LF, one after the other), with the offset of each line beside
// it; the offsets, not the separators, define the lines, so a line may hold
// CR or LF bytes. Data and originals take no room until a line has one.

#include "forms/SparseColumn.h"
#include "sys/TextConversion.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TCheckListLines {
public:
    using LineData = std::uint32_t;

    size_t Count() const { return starts_.size(); }
    // The line's bytes and, where they cannot give its text back, its
    // original; valid until the lines change.
    AnsiTextView LineText(size_t index) const;
    // Every line's bytes followed by CR LF, one after the other.
    const std::string& LinesText() const { return text_; }
    LineData Data(size_t index) const;
    void SetData(size_t index, LineData data);
    bool Checked(size_t index) const { return marks_.at(index); }
    void SetChecked(size_t index, bool checked) { marks_.at(index) = checked; }
    // How many originals the lines hold.
    size_t OriginalCount() const { return originals_.size(); }

    // Appends an unticked line.
    void Add(AnsiTextView text, LineData data = 0);
    // Removes every ticked line, with its data and its original. Returns
    // where the line at `followed` now stands: -1 when it went, or for -1.
    int DeleteChecked(int followed);
    void Clear();
    void SetAllChecked(bool checked);
    void InvertChecked();

    // The first line whose text begins with `prefix`, in either case; -1 for none.
    int FindPrefix(const std::wstring& prefix) const;

private:
    std::string_view Bytes(size_t index) const;

    std::string text_;
    std::vector<std::uint32_t> starts_;  // where each line begins in text_
    std::vector<bool> marks_;
    SparseColumn<LineData> data_;
    std::vector<std::wstring> originals_;
    SparseColumn<std::uint32_t> originalOf_;  // 1 + its index in originals_, or 0
};

// What the user types into a list to find a line: characters typed less
// than half a second apart add up, a longer pause starts a new text. Times
// are the system's message times, milliseconds that wrap after 49.7 days:
// the pause is their unsigned difference, right across the wrap.
class TTypeAhead {
public:
    static constexpr std::uint32_t pauseMs = 500;

    // The text to look for once `typed` came at `time`.
    const std::wstring& Type(wchar_t typed, std::uint32_t time)
    {
        if (text_.empty() || time - lastKeyTime_ >= pauseMs)
            text_.clear();
        lastKeyTime_ = time;
        text_ += typed;
        return text_;
    }

private:
    std::wstring text_;
    std::uint32_t lastKeyTime_ = 0;
};
