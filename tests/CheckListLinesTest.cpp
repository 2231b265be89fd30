// The lines of a check-box list as a model of their own: no window is made.

#include "forms/CheckListLines.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// A view is made on purpose: from a temporary string it would dangle at the
// end of the statement.
static_assert(!std::is_convertible_v<std::string, AnsiTextView>);

Texts TextsOf(const TCheckListLines& lines)
{
    Texts texts;
    for (size_t index = 0; index < lines.Count(); ++index)
        texts.emplace_back(lines.LineText(index).ansiBytes);
    return texts;
}

// Five lines, some with data, two with an original.
TCheckListLines Five()
{
    TCheckListLines lines;
    lines.Add(AnsiTextView("a\r\nb"), 7);
    lines.Add(AnsiTextView("?", L"\u4e2d\u6587"), 0);
    lines.Add(AnsiTextView("c"));
    lines.Add(AnsiTextView("??", L"\U0001F600"), 9);
    lines.Add(AnsiTextView(""));
    return lines;
}

TEST(CheckListLinesTest, KeepTheirBytesDataAndOriginalsAsOneTextOfLines)
{
    const TCheckListLines lines = Five();
    EXPECT_EQ(TextsOf(lines), (Texts{"a\r\nb", "?", "c", "??", ""}));
    EXPECT_EQ(lines.LinesText(), "a\r\nb\r\n?\r\nc\r\n??\r\n\r\n");
    EXPECT_EQ(lines.Data(0), 7u);
    EXPECT_EQ(lines.Data(2), 0u);
    EXPECT_EQ(lines.Data(3), 9u);
    EXPECT_EQ(lines.LineText(1).Utf16(), L"\u4e2d\u6587");
    EXPECT_EQ(lines.LineText(2).Utf16(), L"c");
    EXPECT_TRUE(lines.LineText(2).utf16Original.empty());
    EXPECT_THROW(lines.Data(5), std::out_of_range);
}

// Each kept line keeps its data and its original; the deleted lines'
// originals are let go.
TEST(CheckListLinesTest, DeletingTheTickedLinesKeepsWhatGoesWithTheOthers)
{
    TCheckListLines lines = Five();
    lines.SetChecked(0, true);
    lines.SetChecked(1, true);
    EXPECT_EQ(lines.DeleteChecked(3), 1) << "the followed line moved up";
    EXPECT_EQ(TextsOf(lines), (Texts{"c", "??", ""}));
    EXPECT_EQ(lines.LinesText(), "c\r\n??\r\n\r\n");
    EXPECT_EQ(lines.Data(0), 0u);
    EXPECT_EQ(lines.Data(1), 9u);
    EXPECT_EQ(lines.LineText(1).Utf16(), L"\U0001F600");
    EXPECT_EQ(lines.OriginalCount(), 1u);
    EXPECT_FALSE(lines.Checked(0) || lines.Checked(1) || lines.Checked(2));

    lines.SetChecked(1, true);
    EXPECT_EQ(lines.DeleteChecked(1), -1) << "the followed line went";
    EXPECT_EQ(lines.OriginalCount(), 0u);
    EXPECT_EQ(lines.DeleteChecked(-1), -1) << "nothing followed";
    EXPECT_EQ(TextsOf(lines), (Texts{"c", ""}));
}

TEST(CheckListLinesTest, MarksAreSetInvertedAndClearedTogether)
{
    TCheckListLines lines = Five();
    lines.SetChecked(2, true);
    lines.InvertChecked();
    EXPECT_EQ(lines.DeleteChecked(-1), -1);
    EXPECT_EQ(TextsOf(lines), Texts{"c"});
    lines.Add(AnsiTextView("d"));
    lines.SetAllChecked(true);
    EXPECT_TRUE(lines.Checked(0) && lines.Checked(1));
    lines.Clear();
    EXPECT_EQ(lines.Count(), 0u);
    EXPECT_EQ(lines.LinesText(), "");
    EXPECT_EQ(lines.OriginalCount(), 0u);
}

TEST(CheckListLinesTest, FindsTheFirstLineThatBeginsWithATextInEitherCase)
{
    TCheckListLines lines;
    lines.Add(AnsiTextView("www.b.example"));
    lines.Add(AnsiTextView("WWW.A.example"));
    lines.Add(AnsiTextView("?", L"\u4e2d\u6587.example"), 0);
    EXPECT_EQ(lines.FindPrefix(L"www.a"), 1);
    EXPECT_EQ(lines.FindPrefix(L"W"), 0);
    EXPECT_EQ(lines.FindPrefix(L"\u4e2d"), 2) << "by its original";
    EXPECT_EQ(lines.FindPrefix(L"?"), -1);
    EXPECT_EQ(lines.FindPrefix(L"x"), -1);
}

// A line's whole text finds that line, also before a longer one that begins
// with it.
TEST(CheckListLinesTest, AWholeLineFindsItselfBeforeALongerOne)
{
    TCheckListLines lines;
    lines.Add(AnsiTextView("ab"));
    lines.Add(AnsiTextView("abc"));
    EXPECT_EQ(lines.FindPrefix(L"ab"), 0);
    EXPECT_EQ(lines.FindPrefix(L"ABC"), 1);
    EXPECT_EQ(lines.FindPrefix(L"abcd"), -1);
}

struct TypeAheadCase {
    const char* name;
    std::uint32_t first, second;  // the two keys' message times
    const wchar_t* looked;        // what the second key looks for
};

// The message clock wraps after 49.7 days and passes its sign bit after
// 24.9: the pause is measured right across both.
TEST(TypeAheadTest, KeysWithinHalfASecondAddUpAndALongerPauseStartsAgain)
{
    const TypeAheadCase cases[] = {
        {"Quick", 1000, 1499, L"ab"},
        {"Paused", 1000, 1500, L"b"},
        {"QuickAcrossTheSignBit", 0x7FFFFF00, 0x80000010, L"ab"},
        {"PausedAcrossTheSignBit", 0x7FFFFF00, 0x80000200, L"b"},
        {"QuickAcrossTheWrap", 0xFFFFFF00, 0x00000010, L"ab"},
        {"PausedAcrossTheWrap", 0xFFFFFF00, 0x00000200, L"b"},
    };
    for (const TypeAheadCase& typeCase : cases) {
        TTypeAhead typeAhead;
        EXPECT_EQ(typeAhead.Type(L'a', typeCase.first), L"a") << typeCase.name;
        EXPECT_EQ(typeAhead.Type(L'b', typeCase.second), typeCase.looked) << typeCase.name;
    }
}

}  // namespace
