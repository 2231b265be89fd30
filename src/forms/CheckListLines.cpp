/*
 * Stores the lines as columns that share one index: byte text, start offsets, marks, data and the
 * numbers of UTF-16 originals. Add extends the columns together and DeleteChecked compacts them
 * together, so that an index means the same line in each. Texts are read through Bytes, which
 * finds a line from its own start and the next one's.
 */
#include "forms/CheckListLines.h"

#include "sys/TextConversion.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::string_view lineEnd = "\r\n";

bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix)
{
    // The comparison below is told to read prefix.size() units of the text, so a shorter text must
    // be turned away first.
    if (text.size() < prefix.size())
        return false;
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.c_str(), static_cast<int>(prefix.size()),
                          prefix.c_str(), static_cast<int>(prefix.size())) == CSTR_EQUAL;
}

}  // namespace

std::string_view TCheckListLines::Bytes(size_t index) const
{
    const size_t start = starts_.at(index);
    // The last line has no next start and ends with the text. With "ab" and "c" the starts are 0
    // and 4 and the text has 7 bytes: 4 - 0 - 2 gives 2 bytes, 7 - 4 - 2 gives 1.
    const size_t end = index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
    return std::string_view(text_).substr(start, end - start - lineEnd.size());
}

AnsiTextView TCheckListLines::LineText(size_t index) const
{
    const std::string_view bytes = Bytes(index);
    const std::uint32_t original = originalOf_.At(index);
    return AnsiTextView(bytes, original ? std::wstring_view(originals_[original - 1]) : std::wstring_view());
}

TCheckListLines::LineData TCheckListLines::Data(size_t index) const
{
    if (index >= Count())
        throw std::out_of_range("line index");
    return data_.At(index);
}

void TCheckListLines::SetData(size_t index, LineData data)
{
    if (index >= Count())
        throw std::out_of_range("no such line");
    data_.Set(index, data);
}

void TCheckListLines::Add(AnsiTextView text, LineData data)
{
    // Count() is the size of starts_, so it must be read before the new start is pushed.
    const size_t before = Count();
    std::uint32_t originalNumber = 0;
    if (!text.utf16Original.empty()) {
        originals_.emplace_back(text.utf16Original);
        originalNumber = static_cast<std::uint32_t>(originals_.size());
    }
    starts_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_.append(text.ansiBytes).append(lineEnd);
    marks_.push_back(false);
    data_.Append(before, data);
    originalOf_.Append(before, originalNumber);
}

// One pass from the first line to the last gives the same lines as deleting
// the ticked ones one by one from the last, without the quadratic cost: each
// kept line's bytes move down over the deleted ones, once, and the kept
// originals move into a list of their own.
int TCheckListLines::DeleteChecked(int followed)
{
    int nowAt = -1;
    size_t kept = 0, written = 0;
    std::vector<std::wstring> keptOriginals;
    for (size_t index = 0; index < Count(); ++index) {
        if (marks_[index])
            continue;
        if (static_cast<int>(index) == followed)
            nowAt = static_cast<int>(kept);
        // Offsets from `index` on are still the old ones, as `kept` never passes `index`. With "a"
        // ticked before "bb" and "c", the starts 0, 3, 7 become 0, 4: 4 bytes move from 3 to 0,
        // then 3 bytes from 7 to 4.
        const size_t length = Bytes(index).size() + lineEnd.size();
        // Source and target overlap when the bytes deleted so far are fewer than the line's, hence
        // memmove.
        if (written != starts_[index])
            std::memmove(text_.data() + written, text_.data() + starts_[index], length);
        starts_[kept] = static_cast<std::uint32_t>(written);
        data_.MoveDown(index, kept);
        if (const std::uint32_t original = originalOf_.At(index)) {
            keptOriginals.push_back(std::move(originals_[original - 1]));
            originalOf_.SetStored(kept, static_cast<std::uint32_t>(keptOriginals.size()));
        } else {
            // The slot may still carry a deleted line's number, so a line without an original
            // takes its 0 down too.
            originalOf_.MoveDown(index, kept);
        }
        marks_[kept] = false;
        written += length;
        ++kept;
    }
    text_.resize(written);
    starts_.resize(kept);
    marks_.resize(kept);
    data_.Truncate(kept);
    originalOf_.Truncate(kept);
    originals_ = std::move(keptOriginals);
    return nowAt;
}

void TCheckListLines::Clear() { *this = {}; }

void TCheckListLines::SetAllChecked(bool checked) { std::fill(marks_.begin(), marks_.end(), checked); }

void TCheckListLines::InvertChecked() { marks_.flip(); }

int TCheckListLines::FindPrefix(const std::wstring& prefix) const
{
    for (size_t index = 0; index < Count(); ++index) {
        if (StartsWithIgnoringCase(LineText(index).Utf16(), prefix))
            return static_cast<int>(index);
    }
    return -1;
}
