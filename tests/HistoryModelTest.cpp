// The history against a model. Seeded histories as browsers leave them
// (gaps, times present or not or of odd types, text inside and outside the
// code page, now and then a value that is no string) and seeded sequences of
// commands (a Del whose writes and deletes the registry refuses among them),
// played on the real main window over the real registry: after
// every command both keys, the list and the messages shown must be what a
// small model of the history says. The browser writes the keys among the
// commands, as it does when the user types an address while the program is
// open, and now and then while a Del or an Add reads the run, in the middle
// of the read: the command then acts on the run once it has settled, as if
// the browser had written just before it. A failing sequence is cut down to the shortest one that still
// fails, and printed with its seed.
//
// TAVREL_MODEL_SEED and TAVREL_MODEL_RUNS choose other seeds and more runs.

#include "app/About.h"
#include "app/Add.h"
#include "app/Main.h"
#include "app/Startup.h"
#include "support/MainWindowFixture.h"
#include "support/RefusedWrites.h"
#include "support/ScopedSeam.h"
#include "sys/Registry.h"
#include "sys/TextConversion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const keysParent = "Software\\Microsoft\\Internet Explorer";

std::string NameOf(int index) { return "url" + std::to_string(index); }

// --- the model ------------------------------------------------------------------

struct Line {
    std::wstring text;
    std::optional<StoredValue> time;
    bool ticked = false;
};

struct History {
    KeyContents urls;                  // as the registry holds them, through the W functions
    std::optional<KeyContents> times;  // nullopt: the browser keeps no times

    bool operator==(const History& other) const { return urls == other.urls && times == other.times; }
    bool operator!=(const History& other) const { return !(*this == other); }
};

// The run as the program must read it: the texts up to the first value that
// reads as empty, and the index of a value in it that is no string.
struct Run {
    std::vector<std::wstring> texts;
    int invalidAt = 0;
};

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

Run ReadRun(const KeyContents& urls)
{
    Run run;
    for (int index = 1;; ++index) {
        const auto value = urls.find(NameOf(index));
        if (value == urls.end())
            return run;
        const StoredValue& stored = value->second;
        const size_t units = stored.bytes.size() / 2;
        if (IsStringType(stored.type) ? units == 0 : stored.bytes.empty())
            return run;
        if (stored.type != REG_SZ && stored.type != REG_EXPAND_SZ) {
            run.invalidAt = index;
            return run;
        }
        std::wstring text(reinterpret_cast<const wchar_t*>(stored.bytes.data()), units);
        text = text.substr(0, text.find(L'\0'));
        if (text.empty())
            return run;
        run.texts.push_back(text);
    }
}

std::wstring InvalidType(int index) { return L"Invalid data type for '" + AnsiToWide(NameOf(index)) + L"'"; }
std::wstring FailedSet(const std::string& name) { return L"Failed to set data for '" + AnsiToWide(name) + L"'"; }
std::wstring FailedDelete(const std::string& name) { return L"Failed to delete '" + AnsiToWide(name) + L"'"; }

// What the browser does to its keys while the program is open. Each address
// typed goes on top and the run moves down one place, times with it; one
// typed again moves to the top; clearing empties both keys.
namespace Browser {

void MoveDown(History& history, int from, int to)
{
    for (int index = to; index > from; --index) {
        history.urls[NameOf(index)] = history.urls.at(NameOf(index - 1));
        if (!history.times)
            continue;
        KeyContents& times = *history.times;
        if (times.count(NameOf(index - 1)))
            times[NameOf(index)] = times.at(NameOf(index - 1));
        else
            times.erase(NameOf(index));
    }
}

void PutOnTop(History& history, const std::wstring& text, const StoredValue& time)
{
    history.urls[NameOf(1)] = WideSz(text);
    if (history.times)
        (*history.times)[NameOf(1)] = time;
}

void Types(History& history, const std::wstring& text, const StoredValue& time)
{
    const int length = static_cast<int>(ReadRun(history.urls).texts.size());
    MoveDown(history, 1, length + 1);
    PutOnTop(history, text, time);
}

// `line` of the run, from 0.
void TypesAgain(History& history, size_t line, const StoredValue& time)
{
    const std::wstring text = ReadRun(history.urls).texts.at(line);
    MoveDown(history, 1, static_cast<int>(line) + 1);
    PutOnTop(history, text, time);
}

void Clears(History& history)
{
    history.urls.clear();
    if (history.times)
        history.times->clear();
}

void AddsAtTheEnd(History& history, const std::wstring& text, const StoredValue& time)
{
    const std::string name = NameOf(static_cast<int>(ReadRun(history.urls).texts.size()) + 1);
    history.urls[name] = WideSz(text);
    if (history.times)
        (*history.times)[name] = time;
}

}  // namespace Browser

class Model {
public:
    explicit Model(History history) : history_(std::move(history))
    {
        const Run run = ReadRun(history_.urls);
        lines_ = LinesOf(run);
        if (run.invalidAt) {
            errors_.push_back(InvalidType(run.invalidAt));
            faultSeen_ = true;
        }
    }

    const History& history() const { return history_; }
    History& browsed() { return history_; }
    const std::vector<Line>& lines() const { return lines_; }
    int selected() const { return selected_; }
    // Whether an undo has a delete to undo (and so reads the run).
    bool CanUndo() const { return !undo_.empty(); }
    // The texts that the latest delete not undone took.
    std::vector<std::wstring> TakenTexts() const
    {
        std::vector<std::wstring> texts;
        if (!undo_.empty())
            for (size_t index = 0; index < undo_.back().before.size(); ++index)
                if (undo_.back().taken[index])
                    texts.push_back(undo_.back().before[index].text);
        return texts;
    }
    // The messages that the last step shows, and a new step.
    std::vector<std::wstring> TakeErrors() { return std::exchange(errors_, {}); }

    // A click in the line's check box: it toggles the mark and selects the line.
    void Toggle(size_t line)
    {
        lines_.at(line).ticked = !lines_[line].ticked;
        selected_ = static_cast<int>(line);
    }
    void SetAll(bool ticked)
    {
        for (Line& line : lines_)
            line.ticked = ticked;
    }
    void Invert()
    {
        for (Line& line : lines_)
            line.ticked = !line.ticked;
    }

    // A delete. When the run is what the list shows, or a delete failed
    // since the list last showed it and nobody wrote the run since, the
    // ticked lines go from the list and the run is written from it;
    // otherwise someone else wrote the run, and for each ticked line, and
    // each line that failed deletes took from the list, the first value from
    // the top with its text goes from the run as it stands, which the list
    // then shows. With `refused`, the registry refuses to write or delete
    // any value: the first write refused ends the command, a delete refused
    // leaves its value and is reported at the end.
    void Delete(bool refused)
    {
        const Run run = ReadRun(history_.urls);
        const std::vector<Line> ticked = Ticked();
        if (run.invalidAt) {
            RemoveTicked();
            errors_.push_back(InvalidType(run.invalidAt));
            Lead(ticked, std::nullopt);
            return;
        }
        const std::vector<Line> stored = LinesOf(run);
        const bool listIsTheRun = leadsTheRun_ ? left_ && SameLines(*left_, stored) : Shows(run);
        if (listIsTheRun) {
            RemoveTicked();
        } else {
            std::vector<Line> going = leadsTheRun_ ? removed_ : std::vector<Line>{};
            going.insert(going.end(), ticked.begin(), ticked.end());
            lines_ = Without(stored, going);
            selected_ = -1;
        }
        const bool written = Write(static_cast<int>(run.texts.size()), refused);
        KeepForUndo(stored, LinesOf(ReadRun(history_.urls)));
        if (written) {
            leadsTheRun_ = false;
            removed_.clear();
            left_.reset();
        } else {
            Lead(ticked, LinesOf(ReadRun(history_.urls)));
        }
    }

    // An undo of the latest delete not undone: each line it took comes
    // back after the nearest line above it that the run still holds (the
    // old lines found in the run by text, each text's from the top), at the
    // top when none is; one the run holds again does not. The list shows
    // the run so made, marks carried, the first line back selected.
    void Undo()
    {
        if (undo_.empty())
            return;
        const Run run = ReadRun(history_.urls);
        if (run.invalidAt) {
            errors_.push_back(InvalidType(run.invalidAt));
            return;
        }
        const Deleted deleted = undo_.back();
        undo_.pop_back();
        const std::vector<Line> stored = LinesOf(run);
        std::map<std::wstring, std::vector<size_t>> free;  // each text's lines in the run, the last first
        for (size_t index = stored.size(); index-- > 0;)
            free[stored[index].text].push_back(index);
        const auto take = [&](const std::wstring& text) -> std::optional<size_t> {
            std::vector<size_t>& same = free[text];
            if (same.empty())
                return std::nullopt;
            const size_t taken = same.back();
            same.pop_back();
            return taken;
        };
        std::vector<std::optional<size_t>> heldAt(deleted.before.size());
        for (size_t index = 0; index < deleted.before.size(); ++index)
            if (!deleted.taken[index])
                heldAt[index] = take(deleted.before[index].text);
        std::multimap<long, Line> back;  // by the run's line it follows, -1 for the top
        long above = -1;
        for (size_t index = 0; index < deleted.before.size(); ++index) {
            if (!deleted.taken[index]) {
                if (heldAt[index])
                    above = static_cast<long>(*heldAt[index]);
            } else if (!take(deleted.before[index].text)) {
                back.emplace(above, Line{deleted.before[index].text, deleted.before[index].time, false});
            }
        }
        if (back.empty() && Shows(run))
            return;
        CarryOnto(stored);
        std::vector<Line> next;
        int firstBack = -1, carried = -1;
        for (long line = -1; line < static_cast<long>(lines_.size()); ++line) {
            if (line >= 0 && line == selected_)
                carried = static_cast<int>(next.size());
            if (line >= 0)
                next.push_back(lines_[static_cast<size_t>(line)]);
            for (auto [at, end] = back.equal_range(line); at != end; ++at) {
                if (firstBack < 0)
                    firstBack = static_cast<int>(next.size());
                next.push_back(at->second);
            }
        }
        lines_ = next;
        selected_ = firstBack >= 0 ? firstBack : carried;
        Write(static_cast<int>(run.texts.size()), false);
        leadsTheRun_ = false;
        removed_.clear();
        left_.reset();
    }

    // An add: written just after the run as it stands; its time slot is
    // freed. When the browser wrote the run, the list shows it, each mark
    // and the selection carried as following carries them, the new line
    // last.
    void Add(const std::wstring& text)
    {
        const Run run = ReadRun(history_.urls);
        if (run.invalidAt) {
            errors_.push_back(InvalidType(run.invalidAt));
            return;
        }
        const std::string name = NameOf(static_cast<int>(run.texts.size()) + 1);
        history_.urls[name] = WideSz(text);
        if (history_.times)
            history_.times->erase(name);
        if (!leadsTheRun_ && !Shows(run))
            CarryOnto(LinesOf(run));
        lines_.push_back({text, std::nullopt});
        if (left_)
            left_->push_back({text, std::nullopt});
    }

    // The browser wrote the keys. The list shows the run (up to a value
    // that is no string), without, while it leads the run, the first value
    // of its text for each line that failed deletes took from the list: each
    // old line's mark goes, in order, to the first line of its text that no
    // earlier one took. (The registry here refuses a command's every write or
    // none, so a failed delete leaves no copy of a value behind.) A value
    // that is no string is told when it comes: when the run ended at none
    // when last read (one that only moves is the same fault).
    void Follow()
    {
        const Run run = ReadRun(history_.urls);
        CarryOnto(leadsTheRun_ ? Without(LinesOf(run), removed_) : LinesOf(run));
        if (run.invalidAt && !faultSeen_)
            errors_.push_back(InvalidType(run.invalidAt));
        faultSeen_ = run.invalidAt != 0;
    }

private:
    std::optional<StoredValue> TimeAt(int index) const
    {
        if (!history_.times || !history_.times->count(NameOf(index)))
            return std::nullopt;
        return history_.times->at(NameOf(index));
    }

    std::vector<Line> LinesOf(const Run& run) const
    {
        std::vector<Line> lines;
        for (size_t index = 0; index < run.texts.size(); ++index)
            lines.push_back({run.texts[index], TimeAt(static_cast<int>(index + 1))});
        return lines;
    }

    static bool SameLines(const std::vector<Line>& one, const std::vector<Line>& other)
    {
        if (one.size() != other.size())
            return false;
        for (size_t index = 0; index < one.size(); ++index)
            if (one[index].text != other[index].text || !(one[index].time == other[index].time))
                return false;
        return true;
    }
    bool Shows(const Run& run) const { return SameLines(LinesOf(run), lines_); }

    // The list becomes `next`: each old line's mark and the selection go,
    // in order, to the first line of its text that no earlier one took.
    void CarryOnto(std::vector<Line> next)
    {
        std::map<std::wstring, std::vector<size_t>> free;  // each text's lines, the last first
        for (size_t index = next.size(); index-- > 0;)
            free[next[index].text].push_back(index);
        int selected = -1;
        for (size_t index = 0; index < lines_.size(); ++index) {
            std::vector<size_t>& same = free[lines_[index].text];
            if (same.empty())
                continue;
            next[same.back()].ticked = lines_[index].ticked;
            if (static_cast<int>(index) == selected_)
                selected = static_cast<int>(same.back());
            same.pop_back();
        }
        lines_ = next;
        selected_ = selected;
    }

    std::vector<Line> Ticked() const
    {
        std::vector<Line> ticked;
        for (const Line& line : lines_)
            if (line.ticked)
                ticked.push_back(line);
        return ticked;
    }

    // What a delete took, for its undo: the lines of the run it read (each
    // line of the run it left found in it from the top, by text and time)
    // that it left no more.
    struct Deleted {
        std::vector<Line> before;
        std::vector<bool> taken;
    };
    void KeepForUndo(const std::vector<Line>& before, const std::vector<Line>& after)
    {
        Deleted deleted{before, std::vector<bool>(before.size(), true)};
        size_t next = 0;
        for (const Line& line : after) {
            while (next < before.size() && !(before[next].text == line.text && before[next].time == line.time))
                ++next;
            if (next == before.size())
                break;
            deleted.taken[next++] = false;
        }
        if (std::find(deleted.taken.begin(), deleted.taken.end(), true) != deleted.taken.end())
            undo_.push_back(std::move(deleted));
    }

    // A failed delete: the list leads the run, which `left` is as it left it.
    void Lead(const std::vector<Line>& removed, std::optional<std::vector<Line>> left)
    {
        leadsTheRun_ = true;
        removed_.insert(removed_.end(), removed.begin(), removed.end());
        left_ = std::move(left);
    }

    // The selected line stays selected where it now stands, unless it went.
    void RemoveTicked()
    {
        std::vector<Line> kept;
        int selected = -1;
        for (size_t index = 0; index < lines_.size(); ++index) {
            if (lines_[index].ticked)
                continue;
            if (static_cast<int>(index) == selected_)
                selected = static_cast<int>(kept.size());
            kept.push_back(lines_[index]);
        }
        selected_ = selected;
        lines_ = kept;
    }

    // `stored` without, for each line going, the first of its text.
    static std::vector<Line> Without(const std::vector<Line>& stored, const std::vector<Line>& going)
    {
        std::map<std::wstring, int> count;
        for (const Line& line : going)
            ++count[line.text];
        std::vector<Line> kept;
        for (const Line& line : stored) {
            if (count[line.text] > 0)
                --count[line.text];
            else
                kept.push_back(line);
        }
        return kept;
    }

    // Writes the list over the run of `runLength` values; a value or a time
    // of the run that already holds what goes there is left as it is.
    // Whether it went through without an error.
    bool Write(int runLength, bool refused)
    {
        std::optional<std::wstring> deleteFailure;
        const auto erase = [&](KeyContents& key, const std::string& name, const std::string& shown) {
            if (!key.count(name))
                return;
            if (!refused)
                key.erase(name);
            else if (!deleteFailure)
                deleteFailure = FailedDelete(shown);
        };
        const int listed = static_cast<int>(lines_.size());
        for (int index = 1; index <= listed; ++index) {
            const StoredValue wanted = WideSz(lines_[index - 1].text);
            const auto stored = history_.urls.find(NameOf(index));
            if (stored != history_.urls.end() && stored->second == wanted)
                continue;
            if (refused) {
                errors_.push_back(FailedSet(NameOf(index)));
                return false;
            }
            history_.urls[NameOf(index)] = wanted;
        }
        for (int index = listed + 1; index <= runLength; ++index)
            erase(history_.urls, NameOf(index), NameOf(index));
        if (history_.times) {
            KeyContents& times = *history_.times;
            for (int index = 1; index <= listed; ++index) {
                const std::optional<StoredValue>& time = lines_[index - 1].time;
                if (index <= runLength && TimeAt(index) == time)
                    continue;
                if (!time) {
                    erase(times, NameOf(index), "TypedURLsTime\\" + NameOf(index));
                } else if (refused) {
                    errors_.push_back(FailedSet("TypedURLsTime\\" + NameOf(index)));
                    return false;
                } else {
                    times[NameOf(index)] = *time;
                }
            }
            for (int index = listed + 1; index <= runLength; ++index)
                erase(times, NameOf(index), "TypedURLsTime\\" + NameOf(index));
        }
        if (deleteFailure)
            errors_.push_back(*deleteFailure);
        return !deleteFailure;
    }

    History history_;
    std::vector<Line> lines_;
    std::vector<std::wstring> errors_;
    bool leadsTheRun_ = false;
    std::vector<Line> removed_;               // what failed deletes took from the list
    std::optional<std::vector<Line>> left_;  // the run as the last of them left it, when known
    bool faultSeen_ = false;  // the run ended at a value that is no string when last read
    int selected_ = -1;
    std::vector<Deleted> undo_;  // the deletes not undone, the latest last
};

// --- generated histories and commands ---------------------------------------------

using Random = std::mt19937;

int Uniform(Random& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
bool Chance(Random& random, int percent) { return Uniform(random, 1, 100) <= percent; }

// Pieces of addresses: ASCII, Latin, Chinese, Cyrillic, Hangul, an emoji,
// and characters that code page 1252 holds only by best fit or not at all.
const wchar_t* const pieces[] = {L"a", L"b", L"x", L"/", L".", L"-", L"\x00E9", L"\x4F8B", L"\x7F51",
                                 L"\x0416", L"\xD55C", L"\xD83D\xDE00", L"\x0100", L"\x20AC", L"\x00FF"};

std::wstring RandomText(Random& random)
{
    std::wstring text = Chance(random, 60) ? L"http://" : L"";
    for (int count = Uniform(random, 1, 6); count > 0; --count)
        text += pieces[Uniform(random, 0, std::size(pieces) - 1)];
    return text;
}

// A value as the browser, or something else, may leave it at one index.
StoredValue RandomValue(Random& random)
{
    const std::wstring text = RandomText(random);
    const int kind = Uniform(random, 1, 100);
    if (kind <= 62)
        return WideSz(text);
    if (kind <= 67)
        return WideRaw(REG_EXPAND_SZ, text + L'\0');
    if (kind <= 72)
        return WideRaw(REG_SZ, text);  // no NUL
    if (kind <= 77)
        return WideRaw(REG_SZ, text + L'\0' + L"after" + L'\0');
    if (kind <= 82)
        return WideRaw(REG_SZ, text, "\x01");  // half a unit after the text
    if (kind <= 85)
        return WideSz(L"");
    if (kind <= 87)
        return WideRaw(REG_SZ, L"", "\x01");
    if (kind <= 90)
        return Raw(REG_DWORD, "");
    if (kind <= 95)
        return Raw(REG_DWORD, std::string("\x01\0\0\0", 4));
    return Raw(REG_BINARY, "\x05\x06");
}

StoredValue RandomTime(Random& random, int index)
{
    const int kind = Uniform(random, 1, 100);
    const std::string stamp = std::string(6, '\x01') + static_cast<char>(index) + static_cast<char>(Uniform(random, 0, 255));
    if (kind <= 85)
        return Raw(REG_BINARY, stamp);
    if (kind <= 90)
        return Raw(REG_DWORD, std::string("\x04\0\0\0", 4));
    if (kind <= 95)
        return WideRaw(REG_SZ, L"t", "\x02");
    return Raw(REG_BINARY, std::string(static_cast<size_t>(Uniform(random, 0, 20)), '\x09'));
}

History RandomHistory(Random& random)
{
    History history;
    const int length = Uniform(random, 0, 40);
    for (int index = 1; index <= length; ++index)
        if (!Chance(random, 4))  // a gap
            history.urls[NameOf(index)] = RandomValue(random);
    if (Chance(random, 85)) {
        history.times = KeyContents{};
        for (int index = 1; index <= length + 3; ++index)
            if (Chance(random, 75))
                (*history.times)[NameOf(index)] = RandomTime(random, index);
    }
    return history;
}

struct Command {
    enum Kind {
        Tick, Untick, TickAll, UntickAll, Invert, Del, RefusedDel, Add, Undo,
        BrowserTypes, BrowserTypesAgain, BrowserClears, BrowserAddsAtTheEnd
    } kind;
    size_t line = 0;    // Tick, Untick; BrowserTypesAgain: the line of the run
    std::wstring text;  // Add, BrowserTypes, BrowserAddsAtTheEnd
    int route = 0;      // Del: the key or the menu
    StoredValue time;   // the browser's time for what it writes
    // Del, Add: the browser types this address while the command reads the
    // run, after this many values were read.
    std::wstring typedDuring;
    int typedAfterReads = 0;
};

std::string Describe(const Command& command)
{
    static const char* const names[] = {"tick", "untick", "tick all", "untick all", "invert", "Del", "refused Del",
                                        "add", "undo", "the browser types", "the browser types again line",
                                        "the browser clears its history", "the browser adds at the end"};
    std::string text = names[command.kind];
    if (command.kind == Command::Tick || command.kind == Command::Untick || command.kind == Command::BrowserTypesAgain)
        text += " " + std::to_string(command.line);
    if (!command.text.empty())
        text += " \"" + WideToUtf8(command.text) + "\"";
    if (!command.typedDuring.empty())
        text += ", the browser typing \"" + WideToUtf8(command.typedDuring) + "\" after " +
                std::to_string(command.typedAfterReads) + " reads of it";
    return text;
}

// What the browser does to the keys.
void Browse(History& history, const Command& command)
{
    switch (command.kind) {
    case Command::BrowserTypes: Browser::Types(history, command.text, command.time); break;
    case Command::BrowserTypesAgain: Browser::TypesAgain(history, command.line, command.time); break;
    case Command::BrowserClears: Browser::Clears(history); break;
    case Command::BrowserAddsAtTheEnd: Browser::AddsAtTheEnd(history, command.text, command.time); break;
    default: break;
    }
}

void Apply(Model& model, const Command& command)
{
    if (!command.typedDuring.empty()) {
        Browser::Types(model.browsed(), command.typedDuring, command.time);
        model.Follow();
    }
    switch (command.kind) {
    case Command::Tick:
    case Command::Untick: model.Toggle(command.line); break;
    case Command::TickAll: model.SetAll(true); break;
    case Command::UntickAll: model.SetAll(false); break;
    case Command::Invert: model.Invert(); break;
    case Command::Del: model.Delete(false); break;
    case Command::RefusedDel: model.Delete(true); break;
    case Command::Add: model.Add(command.text); break;
    case Command::Undo: model.Undo(); break;
    default: Browse(model.browsed(), command); break;
    }
    // Whoever wrote the keys, the program hears of it.
    model.Follow();
}

size_t RunLength(const Model& model) { return ReadRun(model.history().urls).texts.size(); }
// Whether the run, once the browser typed `typed`, holds no value that is
// no string: a command racing the browser then reads the run whole, and
// acts on it once it settled. (Over such a value it is refused at the read,
// before the browser's write is followed.)
bool AllTextOnceTyped(const Model& model, const std::wstring& typed)
{
    History history = model.history();
    Browser::Types(history, typed, {});
    return ReadRun(history.urls).invalidAt == 0;
}

// Whether the command fits the list and the run as they are when it comes: a
// shorter sequence may have left fewer lines.
bool Fits(const Command& command, const Model& model)
{
    if (command.kind == Command::Tick || command.kind == Command::Untick)
        return command.line < model.lines().size();
    if (command.kind == Command::BrowserTypesAgain)
        return command.line < RunLength(model);
    if (!command.typedDuring.empty())
        return AllTextOnceTyped(model, command.typedDuring) && (command.typedAfterReads == 0 || RunLength(model) > 0) &&
               (command.kind != Command::Undo || model.CanUndo());
    return true;
}

// One of `count` places, at random.
size_t AnyOf(Random& random, size_t count) { return static_cast<size_t>(Uniform(random, 0, static_cast<int>(count) - 1)); }

// Commands that fit the list as the model has it when they come; a refused
// Del is followed by a Del, now and then with a write of the browser between.
std::vector<Command> RandomCommands(Random& random, Model model)
{
    std::vector<Command> commands;
    for (int count = Uniform(random, 3, 10); count > 0; --count) {
        Command command{static_cast<Command::Kind>(Uniform(random, 0, Command::BrowserAddsAtTheEnd)), 0, {},
                        Uniform(random, 0, 1), RandomTime(random, 1), {}, 0};
        std::vector<size_t> candidates;
        for (size_t line = 0; line < model.lines().size(); ++line)
            if (model.lines()[line].ticked == (command.kind == Command::Untick))
                candidates.push_back(line);
        if (command.kind == Command::Tick || command.kind == Command::Untick) {
            if (candidates.empty())
                command.kind = Command::Invert;
            else
                command.line = candidates[AnyOf(random, candidates.size())];
        }
        if (command.kind == Command::BrowserTypesAgain) {
            if (RunLength(model) == 0)
                command.kind = Command::BrowserTypes;
            else
                command.line = AnyOf(random, RunLength(model));
        }
        if (command.kind == Command::Add || command.kind == Command::BrowserTypes ||
            command.kind == Command::BrowserAddsAtTheEnd)
            command.text = RandomText(random);
        // Now and then the browser types again an address that a delete, still to undo, took.
        if (const std::vector<std::wstring> taken = model.TakenTexts();
            command.kind == Command::BrowserTypes && !taken.empty() && Chance(random, 50))
            command.text = taken[AnyOf(random, taken.size())];
        if ((command.kind == Command::Del || command.kind == Command::Add ||
             (command.kind == Command::Undo && model.CanUndo())) &&
            Chance(random, 30)) {
            command.typedDuring = RandomText(random);
            // A second read comes only when the run has a line.
            command.typedAfterReads = RunLength(model) > 0 ? Uniform(random, 0, 1) : 0;
            if (!AllTextOnceTyped(model, command.typedDuring))
                command.typedDuring.clear();
        }
        commands.push_back(command);
        Apply(model, command);
        // A Del that took lines is undone, now and then, the browser having
        // typed again one of them meanwhile, or racing the undo's read.
        if (command.kind == Command::Del && model.CanUndo() && Chance(random, 50)) {
            if (const std::vector<std::wstring> taken = model.TakenTexts(); Chance(random, 50)) {
                commands.push_back({Command::BrowserTypes, 0, taken[AnyOf(random, taken.size())], 0,
                                    RandomTime(random, 1), {}, 0});
                Apply(model, commands.back());
            }
            Command undo{Command::Undo, 0, {}, 0, RandomTime(random, 2), {}, 0};
            if (Chance(random, 30)) {
                undo.typedDuring = RandomText(random);
                if (!AllTextOnceTyped(model, undo.typedDuring))
                    undo.typedDuring.clear();
            }
            commands.push_back(undo);
            Apply(model, undo);
        }
        if (command.kind == Command::RefusedDel) {
            // The browser writes, now and then, while the list leads the run.
            if (Chance(random, 50)) {
                Command browser{static_cast<Command::Kind>(Uniform(random, Command::BrowserTypes,
                                                                   Command::BrowserAddsAtTheEnd)),
                                0, RandomText(random), 0, RandomTime(random, 1), {}, 0};
                if (browser.kind == Command::BrowserTypesAgain && RunLength(model) == 0)
                    browser.kind = Command::BrowserTypes;
                else if (browser.kind == Command::BrowserTypesAgain)
                    browser.line = AnyOf(random, RunLength(model));
                if (browser.kind != Command::BrowserTypes && browser.kind != Command::BrowserAddsAtTheEnd)
                    browser.text.clear();
                commands.push_back(browser);
                Apply(model, browser);
            }
            commands.push_back({Command::Del, 0, {}, 0, {}, {}, 0});
            Apply(model, commands.back());
        }
    }
    return commands;
}

// --- the program, driven -------------------------------------------------------

// Closes every message box that the program shows, from a second thread,
// and keeps its text.
class MessageCloser {
public:
    MessageCloser() : uiThread_(GetCurrentThreadId()), thread_([this] { Watch(); }) {}
    ~MessageCloser()
    {
        stop_ = true;
        thread_.join();
    }
    std::vector<std::wstring> Take()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(texts_, {});
    }

private:
    void Watch()
    {
        while (!stop_) {
            if (HWND box = FindVisibleWindow(uiThread_, L"#32770")) {
                {
                    // Kept before the box goes, so that the program's thread,
                    // once the box is closed, finds the text.
                    std::lock_guard<std::mutex> lock(mutex_);
                    texts_.push_back(ReadAndClose(box, nullptr).text);
                }
                WaitUntil([&] { return !IsWindowVisible(box); }, 2000);
            }
            Sleep(2);
        }
    }

    const DWORD uiThread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::wstring> texts_;
    std::thread thread_;
};

// As a key that may be read but not changed: a value that is there stays.
LSTATUS APIENTRY RefuseEveryDelete(HKEY key, LPCWSTR name)
{
    const bool there = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    return there ? ERROR_ACCESS_DENIED : RegDeleteValueW(key, name);
}

// The browser types an address while the program's thread reads the run:
// just before its read number `typedAfterReads` (from 0) goes to the
// registry. It writes its keys in place, as it does, so that the reader's
// keys stay open.
struct TypedDuringTheRead {
    const Command* command = nullptr;
    DWORD thread = 0;
    int reads = 0;
    bool typed = false;
};
TypedDuringTheRead typedDuringTheRead;
TRegistry::QueryValueFunction readOnwards = nullptr;

void WriteInPlace(const char* path, const std::optional<KeyContents>& before, const std::optional<KeyContents>& after)
{
    if (!after)
        return;
    KeyContents changed;
    for (const auto& [name, value] : *after)
        if (!before || !before->count(name) || !(before->at(name) == value))
            changed[name] = value;
    SeedKeyRaw(path, changed);
    if (before)
        for (const auto& [name, value] : *before)
            if (!after->count(name))
                RegDeleteKeyValueA(HKEY_CURRENT_USER, path, name.c_str());
}

LSTATUS APIENTRY ReadWhileTheBrowserTypes(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                          LPDWORD size)
{
    TypedDuringTheRead& during = typedDuringTheRead;
    if (!during.typed && GetCurrentThreadId() == during.thread && during.reads++ == during.command->typedAfterReads) {
        during.typed = true;
        const History before{ReadKeyRaw(typedUrlsPath).value_or(KeyContents{}), ReadKeyRaw(typedUrlsTimePath)};
        History after = before;
        Browser::Types(after, during.command->typedDuring, during.command->time);
        WriteInPlace(typedUrlsPath, before.urls, after.urls);
        WriteInPlace(typedUrlsTimePath, before.times, after.times);
    }
    return readOnwards(key, name, reserved, type, data, size);
}

// Types an address into the add dialog and presses 添加(&A) from inside the
// dialog's modal loop; when the dialog stays open (the store failed), 取消(&C).
std::wstring addText;
void CALLBACK AddInsideTheDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (!IsWindowVisible(AddForm->Handle()))
        return;
    KillTimer(nullptr, timer);
    SetWindowTextW(AddForm->UrlPath.Handle(), addText.c_str());
    SendMessageW(AddForm->Button1.Handle(), BM_CLICK, 0, 0);
    if (IsWindowVisible(AddForm->Handle()))
        SendMessageW(AddForm->Button2.Handle(), BM_CLICK, 0, 0);
}

// Both keys exactly as given; no time key when it has none.
void Seed(const History& history)
{
    RegDeleteTreeA(HKEY_CURRENT_USER, keysParent);
    SeedKeyRaw(typedUrlsPath, history.urls);
    if (history.times)
        SeedKeyRaw(typedUrlsTimePath, *history.times);
}

class Program {
public:
    explicit Program(const History& history)
    {
        Seed(history);
        application_ = std::make_unique<TApplication>();
        application_->Initialize();
        application_->SetTitle(L"Tavrel");
        CreateForms(*application_);
        application_->ShowMainForm();
        // Tall enough for every line, so that each one can be clicked.
        SetWindowPos(MainForm->Handle(), nullptr, 0, 0, 400, 1000, SWP_NOZORDER | SWP_NOACTIVATE);
        application_->ProcessMessages();
        // Following starts once the window is idle: the first command comes
        // once the keys are watched, as a person's would.
        if (!WaitUntilTheKeysAreWatched())
            ADD_FAILURE() << "the keys were never watched";
    }
    ~Program()
    {
        application_.reset();
        MainForm = nullptr;
        AboutForm = nullptr;
        AddForm = nullptr;
    }

    // The command, and then the time for the program to hear of what it or
    // the browser wrote and to follow it; whether it had that.
    bool Run(const Command& command)
    {
        const unsigned signals = MainForm->History().Writes()->Signals();
        const History before = Keys();
        Play(command);
        return Keys() == before || FollowedSince(signals, followedWithinMs);
    }
    static constexpr DWORD followedWithinMs = 15000;  // ample under full load; a pass takes far less

private:
    static History Keys() { return {ReadKeyRaw(typedUrlsPath).value_or(KeyContents{}), ReadKeyRaw(typedUrlsTimePath)}; }

    void Play(const Command& command)
    {
        if (command.typedDuring.empty())
            return PlayCommand(command);
        typedDuringTheRead = {&command, GetCurrentThreadId()};
        readOnwards = TRegistry::queryValue;
        {
            ScopedSeam racing(TRegistry::queryValue, ReadWhileTheBrowserTypes);
            PlayCommand(command);
        }
        EXPECT_TRUE(typedDuringTheRead.typed) << "the browser typed while " << Describe(command) << " read";
    }

    void PlayCommand(const Command& command)
    {
        TMainForm& form = *MainForm;
        switch (command.kind) {
        case Command::Tick:
        case Command::Untick: ClickCheckBox(command.line); break;
        case Command::TickAll: Choose(form.A3); break;
        case Command::UntickAll: Choose(form.N2); break;
        case Command::Invert: Choose(form.N8); break;
        case Command::Del: PressDel(command.route); break;
        case Command::RefusedDel: {
            ScopedSeam refusedWrites(TRegistry::setValue, RefuseWrite);
            ScopedSeam refusedDeletes(TRegistry::deleteValue, RefuseEveryDelete);
            PressDel(command.route);
            break;
        }
        case Command::Add:
            addText = command.text;
            SetTimer(nullptr, 0, USER_TIMER_MINIMUM, AddInsideTheDialog);
            Choose(form.A1);
            break;
        case Command::Undo: Choose(form.U1); break;
        default: Browse(command); break;
        }
        application_->ProcessMessages();
    }

    // The browser writes the keys as they stand.
    static void Browse(const Command& command)
    {
        const History before = Keys();
        History history = before;
        ::Browse(history, command);
        if (history == before)
            return;
        // The browser rewrites its two keys; it leaves the key above them.
        RegDeleteTreeA(HKEY_CURRENT_USER, typedUrlsPath);
        RegDeleteTreeA(HKEY_CURRENT_USER, typedUrlsTimePath);
        SeedKeyRaw(typedUrlsPath, history.urls);
        if (history.times)
            SeedKeyRaw(typedUrlsTimePath, *history.times);
    }

    void Choose(const TMenuItem& item)
    {
        SendMessageW(MainForm->Handle(), WM_COMMAND, MAKEWPARAM(item.Command(), 0), 0);
    }

    // The Del key through the message loop's shortcuts, or Edit → 删除.
    void PressDel(int route)
    {
        HWND list = MainForm->UrlListCheckListBox.Handle();
        if (route) {
            Choose(MainForm->D1);
            return;
        }
        PostMessageW(list, WM_KEYDOWN, VK_DELETE, 0x01530001);
        PostMessageW(list, WM_KEYUP, VK_DELETE, 0xC1530001);
        application_->ProcessMessages();
    }

    void ClickCheckBox(size_t line)
    {
        HWND list = MainForm->UrlListCheckListBox.Handle();
        RECT item{};
        SendMessageW(list, LB_GETITEMRECT, line, reinterpret_cast<LPARAM>(&item));
        const LPARAM point = MAKELPARAM(item.left + 7, (item.top + item.bottom) / 2);
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
        SendMessageW(list, WM_LBUTTONUP, 0, point);
    }

    std::unique_ptr<TApplication> application_;
};

// What the program and the registry hold against the model; empty when they agree.
std::string Differences(const Model& model, const std::vector<std::wstring>& shown, std::vector<std::wstring> expected)
{
    std::ostringstream out;
    const auto urls = ReadKeyRaw(typedUrlsPath);
    if (urls != model.history().urls)
        out << "TypedURLs is " << testing::PrintToString(urls) << ", the model says "
            << testing::PrintToString(model.history().urls) << "\n";
    const auto times = ReadKeyRaw(typedUrlsTimePath);
    if (times != model.history().times)
        out << "TypedURLsTime is " << testing::PrintToString(times) << ", the model says "
            << testing::PrintToString(model.history().times) << "\n";
    const TCheckListBox& list = MainForm->UrlListCheckListBox;
    std::vector<std::string> listed, modelled;
    for (size_t index = 0; index < list.Count(); ++index)
        listed.push_back((list.Checked(index) ? "[x] " : "[ ] ") + WideToUtf8(list.LineText(index).Utf16()));
    for (const Line& line : model.lines())
        modelled.push_back((line.ticked ? "[x] " : "[ ] ") + WideToUtf8(line.text));
    if (listed != modelled)
        out << "the list is " << testing::PrintToString(listed) << ", the model says "
            << testing::PrintToString(modelled) << "\n";
    if (list.ItemIndex() != model.selected())
        out << "line " << list.ItemIndex() << " is selected, the model says " << model.selected() << "\n";
    if (shown != expected) {
        std::vector<std::string> shownText, expectedText;
        for (const std::wstring& text : shown)
            shownText.push_back(WideToUtf8(text));
        for (const std::wstring& text : expected)
            expectedText.push_back(WideToUtf8(text));
        out << "the messages shown are " << testing::PrintToString(shownText) << ", the model says "
            << testing::PrintToString(expectedText) << "\n";
    }
    return out.str();
}

struct Failure {
    size_t step = 0;  // commands played before it showed; 0: at start-up
    std::string differences;
};

// Plays the commands on a fresh program over the history; the first step at
// which the program leaves the model, if any.
std::optional<Failure> Play(const History& history, const std::vector<Command>& commands)
{
    MessageCloser closer;
    Model model(history);
    Program program(history);
    std::string differences = Differences(model, closer.Take(), model.TakeErrors());
    if (!differences.empty())
        return Failure{0, differences};
    for (size_t step = 0; step < commands.size(); ++step) {
        const Command& command = commands[step];
        if (!Fits(command, model))
            continue;
        const bool followed = program.Run(command);
        Apply(model, command);
        differences = Differences(model, closer.Take(), model.TakeErrors());
        if (!differences.empty()) {
            if (!followed)
                differences += "(the program had not heard of the writes and followed them within " +
                               std::to_string(Program::followedWithinMs) + " ms)\n";
            return Failure{step + 1, differences};
        }
    }
    return std::nullopt;
}

// Drops commands one at a time while the sequence still fails; a command
// that then no longer fits is left out as it is played.
std::vector<Command> Shortest(const History& history, std::vector<Command> commands)
{
    for (bool shorter = true; shorter;) {
        shorter = false;
        for (size_t index = 0; index < commands.size(); ++index) {
            std::vector<Command> candidate = commands;
            candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(index));
            if (Play(history, candidate)) {
                commands = candidate;
                shorter = true;
                break;
            }
        }
    }
    return commands;
}

std::string DescribeHistory(const History& history)
{
    return "TypedURLs " + testing::PrintToString(history.urls) + "\nTypedURLsTime " +
           testing::PrintToString(history.times);
}

unsigned long EnvironmentNumber(const char* name, unsigned long fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtoul(value, nullptr, 10) : fallback;
}

// Each case plays a block of seeds, so that CTest shows the progress.
class HistoryModelTest : public MainWindowTest, public testing::WithParamInterface<int> {};

TEST_P(HistoryModelTest, EveryCommandLeavesWhatTheModelSays)
{
    const unsigned long runs = EnvironmentNumber("TAVREL_MODEL_RUNS", 20);
    const unsigned long first = EnvironmentNumber("TAVREL_MODEL_SEED", 1) + static_cast<unsigned long>(GetParam()) * runs;
    for (unsigned long seed = first; seed < first + runs; ++seed) {
        Random random(static_cast<Random::result_type>(seed));
        const History history = RandomHistory(random);
        std::vector<Command> commands = RandomCommands(random, Model(history));
        std::optional<Failure> failure = Play(history, commands);
        if (!failure)
            continue;
        const std::string firstDifferences = failure->differences;
        commands.resize(failure->step);
        const std::vector<Command> failed = commands;
        commands = Shortest(history, commands);
        failure = Play(history, commands);
        if (!failure)
            commands = failed;  // no shorter one known: the one that failed
        std::string sequence;
        for (const Command& command : commands)
            sequence += "\n  " + Describe(command);
        FAIL() << "seed " << seed << " (again: TAVREL_MODEL_SEED=" << seed
               << " TAVREL_MODEL_RUNS=1 --gtest_filter=Seeds/HistoryModelTest.*/0)\n"
               << DescribeHistory(history) << (failure ? "\nshortest failing sequence:" : "\nthe sequence that failed:")
               << (sequence.empty() ? " start-up" : sequence) << "\n"
               << (failure ? failure->differences : "(it passed when played again; it first showed:)\n" + firstDifferences);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, HistoryModelTest, testing::Range(0, 8));

}  // namespace
