#include "store/TypedUrlStore.h"

#include "sys/Exceptions.h"
#include "sys/TextConversion.h"

#include <cstring>
#include <map>
#include <optional>

namespace TypedUrlStore {

const char* const TypedUrlsKeyPath = "Software\\Microsoft\\Internet Explorer\\TypedURLs";
const char* const TypedUrlsTimeKeyPath = "Software\\Microsoft\\Internet Explorer\\TypedURLsTime";

namespace {

// The key is opened without creating it, and a failed open is not reported:
// a missing key shows only as an empty run and as failing writes.
void OpenTypedUrls(TRegistry& registry) { registry.OpenKey(TypedUrlsKeyPath); }

// The time key is opened the same way; its absence leaves it absent.
bool OpenTypedUrlsTime(TRegistry& registry) { return registry.OpenKey(TypedUrlsTimeKeyPath); }

// Whether the stored data is exactly what writing `text` would store: REG_SZ,
// the text and one NUL.
bool HoldsExactly(const RegistryData& stored, std::wstring_view text)
{
    const size_t textBytes = text.size() * sizeof(wchar_t);
    if (stored.type != REG_SZ || stored.bytes.size() != textBytes + sizeof(wchar_t))
        return false;
    wchar_t last = L'\0';
    std::memcpy(&last, stored.bytes.data() + textBytes, sizeof last);
    return last == L'\0' && std::memcmp(stored.bytes.data(), text.data(), textBytes) == 0;
}

// A time as the registry held it when the run was read.
struct StoredTime {
    DWORD type;
    std::string bytes;
};

bool SameTime(const std::optional<VisitTime>& time, const std::optional<StoredTime>& stored)
{
    if (!time || !stored)
        return !time && !stored;
    return time->type == stored->type && time->bytes == stored->bytes;
}

// A value of the run as it stood before anything changed, kept for the
// length of an operation.
struct StoredLine {
    std::wstring text;
    bool exact = false;  // it holds exactly what writing its text would store
    std::optional<StoredTime> time;
};
using StoredRun = std::vector<StoredLine>;

// Reads the run, each value by the string rule, so that a value that is no
// string raises before anything changes, and each address's time from
// `times` when the time key is open.
StoredRun ReadStoredRun(TRegistry& registry, TRegistry* times)
{
    StoredRun run;
    for (int index = 1;; ++index) {
        const std::string name = TypedUrlValueName(index);
        const std::wstring_view text = registry.ReadString(name);
        if (text.empty())
            return run;
        StoredLine& line = run.emplace_back();
        line.text.assign(text);
        line.exact = HoldsExactly(registry.LastRead(), text);
        if (times) {
            if (const std::optional<RegistryData> time = times->ReadData(name))
                line.time = StoredTime{time->type, std::string(time->bytes)};
        }
    }
}

// A line to be written: its text as the registry is to hold it, and its time.
struct Target {
    std::wstring_view text;
    std::optional<VisitTime> time;
};

Target TargetOf(const StoredLine& line)
{
    if (!line.time)
        return {line.text, std::nullopt};
    return {line.text, VisitTime{line.time->type, line.time->bytes}};
}

// A value left behind by a failed delete loses nothing that the user keeps,
// so the work goes on; the first such failure is raised once it is done.
class DeleteFailures {
public:
    void Delete(TRegistry& registry, const std::string& name, const wchar_t* keyName = L"")
    {
        try {
            registry.DeleteValue(name);
        } catch (const ERegistryException& failure) {
            if (!first_)
                first_ = failure.Naming(keyName + AnsiToWide(name));
        }
    }
    void RaiseFirst() const
    {
        if (first_)
            throw *first_;
    }

private:
    std::optional<ERegistryException> first_;
};

const wchar_t* const timeKeyName = L"TypedURLsTime\\";

// A value that already holds its text exactly is left as it is: writing it
// would store the same type and bytes.
void RewriteAddresses(TRegistry& registry, const std::vector<Target>& lines, const StoredRun& run,
                      DeleteFailures& failures)
{
    size_t index = 0;
    for (const Target& line : lines) {
        const bool unchanged = index < run.size() && run[index].exact && run[index].text == line.text;
        ++index;
        if (!unchanged)
            registry.WriteString(TypedUrlValueName(static_cast<int>(index)), line.text);
    }
    for (++index; index <= run.size(); ++index)
        failures.Delete(registry, TypedUrlValueName(static_cast<int>(index)));
}

// Times of the run were read with it; one that already holds what goes
// there is left alone.
void RewriteTimes(TRegistry& times, const std::vector<Target>& lines, const StoredRun& run, DeleteFailures& failures)
{
    size_t index = 0;
    for (const Target& line : lines) {
        const bool unchanged = index < run.size() && SameTime(line.time, run[index].time);
        const std::string name = TypedUrlValueName(static_cast<int>(++index));
        if (unchanged)
            continue;
        if (!line.time) {
            failures.Delete(times, name, timeKeyName);
            continue;
        }
        try {
            times.WriteData(name, *line.time);
        } catch (const ERegistryException& failure) {
            throw failure.Naming(timeKeyName + AnsiToWide(name));
        }
    }
    for (++index; index <= run.size(); ++index)
        failures.Delete(times, TypedUrlValueName(static_cast<int>(index)), timeKeyName);
}

// The keys of one operation, both open for its whole length; the addresses
// are complete before the time key is changed, so the times never change
// what happens to the addresses.
class Keys {
public:
    Keys()
    {
        OpenTypedUrls(addresses_);
        hasTimes_ = OpenTypedUrlsTime(times_);
    }
    StoredRun ReadRun() { return ReadStoredRun(addresses_, hasTimes_ ? &times_ : nullptr); }
    void Write(const std::vector<Target>& lines, const StoredRun& run)
    {
        DeleteFailures failures;
        RewriteAddresses(addresses_, lines, run, failures);
        addresses_.CloseKey();
        if (hasTimes_)
            RewriteTimes(times_, lines, run, failures);
        failures.RaiseFirst();
    }
    // Writes `address` just after the run; returns the value's name.
    std::string Append(const StoredRun& run, std::wstring_view address)
    {
        std::string name = TypedUrlValueName(static_cast<int>(run.size()) + 1);
        addresses_.WriteString(name, address);
        return name;
    }
    // A time left at an appended address's index belongs to no address any
    // more, and goes.
    void DropTime(const std::string& name)
    {
        DeleteFailures failures;
        if (hasTimes_)
            failures.Delete(times_, name, timeKeyName);
        failures.RaiseFirst();
    }

private:
    TRegistry addresses_, times_;
    bool hasTimes_ = false;
};

// Writes `lines` over the run, each as the text it stands for.
void WriteLines(Keys& keys, const std::vector<TypedUrl>& lines, const StoredRun& run)
{
    std::vector<std::wstring> texts;
    texts.reserve(lines.size());
    for (const TypedUrl& line : lines)
        texts.push_back(line.address.Utf16());
    std::vector<Target> targets;
    targets.reserve(lines.size());
    for (size_t index = 0; index < lines.size(); ++index)
        targets.push_back({texts[index], lines[index].time});
    keys.Write(targets, run);
}

// Whether the run as it stands is what the list holds, text and time.
bool ListShows(const ListedRun& list, const StoredRun& run)
{
    if (list.Count() != run.size())
        return false;
    for (size_t index = 0; index < run.size(); ++index) {
        const TypedUrl line = list.Line(index);
        if (line.address.Utf16() != run[index].text || !SameTime(line.time, run[index].time))
            return false;
    }
    return true;
}

// The run without one value for each ticked line: the first from the top
// with its text that no other ticked line took.
std::vector<Target> RunWithoutTicked(const ListedRun& list, const StoredRun& run)
{
    std::map<std::wstring, size_t> ticked;
    for (size_t index = 0; index < list.Count(); ++index)
        if (list.Ticked(index))
            ++ticked[list.Line(index).address.Utf16()];
    std::vector<Target> kept;
    for (const StoredLine& line : run) {
        const auto found = ticked.find(line.text);
        if (found != ticked.end() && found->second > 0)
            --found->second;
        else
            kept.push_back(TargetOf(line));
    }
    return kept;
}

// Hands the lines to the list as a load would: the code page's bytes, and
// the text itself where they cannot give it back.
void ShowLines(ListedRun& list, const std::vector<Target>& lines)
{
    std::vector<AnsiText> texts;
    texts.reserve(lines.size());
    for (const Target& line : lines)
        texts.push_back(ToAnsiText(line.text));
    std::vector<TypedUrl> shown;
    shown.reserve(lines.size());
    for (size_t index = 0; index < lines.size(); ++index)
        shown.push_back({texts[index].View(), lines[index].time});
    list.ShowRun(shown);
}

}  // namespace

std::string TypedUrlValueName(int index) { return "url" + std::to_string(index); }

void LoadTypedUrls(const TypedUrlSink& sink)
{
    TRegistry registry;
    OpenTypedUrls(registry);
    TRegistry times;
    OpenTypedUrlsTime(times);
    for (int index = 1;; ++index) {
        const std::string name = TypedUrlValueName(index);
        const std::wstring_view text = registry.ReadString(name);
        if (text.empty())
            return;
        const AnsiText address = ToAnsiText(text);
        sink({address.View(), times.ReadData(name)});
    }
}

void AppendTypedUrl(std::wstring_view address)
{
    Keys keys;
    keys.DropTime(keys.Append(keys.ReadRun(), address));
}

void RewriteTypedUrls(const std::vector<TypedUrl>& lines)
{
    Keys keys;
    const StoredRun run = keys.ReadRun();
    WriteLines(keys, lines, run);
}

void DeleteTickedTypedUrls(ListedRun& list)
{
    Keys keys;
    StoredRun run;
    try {
        run = keys.ReadRun();
    } catch (const ERegistryException&) {
        list.RemoveTicked();
        throw;
    }
    if (!list.LeadsTheRun() && !ListShows(list, run)) {
        const std::vector<Target> kept = RunWithoutTicked(list, run);
        ShowLines(list, kept);
        keys.Write(kept, run);
        return;
    }
    // By position: the list's lines once it has lost the ticked ones.
    list.RemoveTicked();
    std::vector<TypedUrl> kept;
    kept.reserve(list.Count());
    for (size_t index = 0; index < list.Count(); ++index)
        kept.push_back(list.Line(index));
    WriteLines(keys, kept, run);
}

void AppendTypedUrl(std::wstring_view address, ListedRun& list)
{
    Keys keys;
    const StoredRun run = keys.ReadRun();
    const bool shown = list.LeadsTheRun() || ListShows(list, run);
    const std::string name = keys.Append(run, address);
    if (shown) {
        const AnsiText added = ToAnsiText(address);
        list.AppendLine({added.View(), std::nullopt});
    } else {
        std::vector<Target> lines;
        lines.reserve(run.size() + 1);
        for (const StoredLine& line : run)
            lines.push_back(TargetOf(line));
        lines.push_back({address, std::nullopt});
        ShowLines(list, lines);
    }
    keys.DropTime(name);
}

}  // namespace TypedUrlStore
