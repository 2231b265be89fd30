#include "store/TypedUrlStore.h"

#include "sys/Exceptions.h"
#include "sys/TextConversion.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <optional>

namespace TypedUrlStore {

const char* const TypedUrlsKeyPath = "Software\\Microsoft\\Internet Explorer\\TypedURLs";
const char* const TypedUrlsTimeKeyPath = "Software\\Microsoft\\Internet Explorer\\TypedURLsTime";

const std::vector<std::string>& RunKeyPaths()
{
    static const std::vector<std::string> paths{TypedUrlsKeyPath, TypedUrlsTimeKeyPath};
    return paths;
}

namespace {

using Access = TRegistry::Access;

// The key is opened without creating it, and a failed open is not reported:
// a missing key shows only as an empty run and as failing writes. One that
// grants only reading is read, and its writes fail.
void OpenTypedUrls(TRegistry& registry, Access access) { registry.OpenKey(TypedUrlsKeyPath, access); }

// The time key is opened the same way; its absence leaves it absent.
bool OpenTypedUrlsTime(TRegistry& registry, Access access) { return registry.OpenKey(TypedUrlsTimeKeyPath, access); }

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

// A read that may be abandoned looks whether it is, once this many values.
constexpr int abandonCheckEvery = 256;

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
StoredRun ReadStoredRun(TRegistry& registry, TRegistry* times, std::optional<ERegistryException>* fault = nullptr,
                        const std::atomic<bool>* abandoned = nullptr)
{
    StoredRun run;
    for (int index = 1;; ++index) {
        if (abandoned && index % abandonCheckEvery == 0 && *abandoned)
            throw EAbort();
        const std::string name = TypedUrlValueName(index);
        std::wstring_view text;
        try {
            text = registry.ReadString(name);
        } catch (const ERegistryException& failure) {
            if (!fault)
                throw;
            *fault = failure;
            return run;
        }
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

// What the keys hold as an operation's writes and deletes go through: the run
// as read, and just after it the value that ended it, as empty; beyond
// that, and for a time slot past the run that was neither written nor
// deleted, nothing is known.
class KnownRun {
public:
    explicit KnownRun(const StoredRun& run, bool hasTimes)
    {
        for (const StoredLine& line : run)
            slots_.push_back({true, line.text, true, line.time});
        slots_.push_back({true, std::nullopt, !hasTimes, std::nullopt});
    }
    // Indices from 0.
    void Wrote(size_t index, std::wstring_view text) { SetText(index, std::wstring(text)); }
    void DeletedText(size_t index) { SetText(index, std::nullopt); }
    void WroteTime(size_t index, const VisitTime& time) { SetTime(index, StoredTime{time.type, std::string(time.bytes)}); }
    void DeletedTime(size_t index) { SetTime(index, std::nullopt); }

    // The run as it now stands, when all of it is known.
    std::optional<StoredRun> Run() const
    {
        StoredRun run;
        for (const Slot& slot : slots_) {
            if (!slot.textKnown)
                return std::nullopt;
            if (!slot.text || slot.text->empty())
                return run;
            if (!slot.timeKnown)
                return std::nullopt;
            run.push_back({*slot.text, true, slot.time});
        }
        return std::nullopt;
    }

private:
    struct Slot {
        bool textKnown = false;
        std::optional<std::wstring> text;  // none: no value, or one read as empty
        bool timeKnown = false;
        std::optional<StoredTime> time;
    };
    Slot& At(size_t index)
    {
        if (index >= slots_.size())
            slots_.resize(index + 1);
        return slots_[index];
    }
    void SetText(size_t index, std::optional<std::wstring> text)
    {
        Slot& slot = At(index);
        slot.textKnown = true;
        slot.text = std::move(text);
    }
    void SetTime(size_t index, std::optional<StoredTime> time)
    {
        Slot& slot = At(index);
        slot.timeKnown = true;
        slot.time = std::move(time);
    }

    std::vector<Slot> slots_;
};

// A value left behind by a failed delete loses nothing that the user keeps,
// so the work goes on; the first such failure is raised once it is done.
class DeleteFailures {
public:
    // Whether the value is gone.
    bool Delete(TRegistry& registry, const std::string& name, const wchar_t* keyName = L"")
    {
        try {
            registry.DeleteValue(name);
            return true;
        } catch (const ERegistryException& failure) {
            if (!first_)
                first_ = failure.Naming(keyName + AnsiToWide(name));
            return false;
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
                      DeleteFailures& failures, KnownRun& known)
{
    size_t index = 0;
    for (const Target& line : lines) {
        const bool unchanged = index < run.size() && run[index].exact && run[index].text == line.text;
        ++index;
        if (unchanged)
            continue;
        registry.WriteString(TypedUrlValueName(static_cast<int>(index)), line.text);
        known.Wrote(index - 1, line.text);
    }
    for (++index; index <= run.size(); ++index)
        if (failures.Delete(registry, TypedUrlValueName(static_cast<int>(index))))
            known.DeletedText(index - 1);
}

// Times of the run were read with it; one that already holds what goes
// there is left alone.
void RewriteTimes(TRegistry& times, const std::vector<Target>& lines, const StoredRun& run, DeleteFailures& failures,
                  KnownRun& known)
{
    size_t index = 0;
    for (const Target& line : lines) {
        const bool unchanged = index < run.size() && SameTime(line.time, run[index].time);
        const std::string name = TypedUrlValueName(static_cast<int>(++index));
        if (unchanged)
            continue;
        if (!line.time) {
            if (failures.Delete(times, name, timeKeyName))
                known.DeletedTime(index - 1);
            continue;
        }
        try {
            times.WriteData(name, *line.time);
        } catch (const ERegistryException& failure) {
            throw failure.Naming(timeKeyName + AnsiToWide(name));
        }
        known.WroteTime(index - 1, *line.time);
    }
    for (++index; index <= run.size(); ++index)
        if (failures.Delete(times, TypedUrlValueName(static_cast<int>(index)), timeKeyName))
            known.DeletedTime(index - 1);
}

// The keys of one operation, both open for its whole length; the addresses
// are complete before the time key is changed, so the times never change
// what happens to the addresses.
class Keys {
public:
    // A key that is there but may not be read raises (EOSError): read as
    // empty, its run would be shown as no history, and written over, its
    // times would stay where the addresses moved from.
    explicit Keys(Access access = Access::ReadWrite)
    {
        OpenTypedUrls(addresses_, access);
        hasTimes_ = OpenTypedUrlsTime(times_, access);
        if (addresses_.Refused() || times_.Refused())
            throw EOSError(ERROR_ACCESS_DENIED);
    }
    StoredRun ReadRun(std::optional<ERegistryException>* fault = nullptr, const std::atomic<bool>* abandoned = nullptr)
    {
        return ReadStoredRun(addresses_, hasTimes_ ? &times_ : nullptr, fault, abandoned);
    }
    // `known` follows each write and delete that goes through.
    void Write(const std::vector<Target>& lines, const StoredRun& run, KnownRun& known)
    {
        DeleteFailures failures;
        RewriteAddresses(addresses_, lines, run, failures, known);
        addresses_.CloseKey();
        if (hasTimes_)
            RewriteTimes(times_, lines, run, failures, known);
        failures.RaiseFirst();
    }
    bool HasTimes() const { return hasTimes_; }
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
void WriteLines(Keys& keys, const std::vector<TypedUrl>& lines, const StoredRun& run, KnownRun& known)
{
    std::vector<std::wstring> texts;
    texts.reserve(lines.size());
    for (const TypedUrl& line : lines)
        texts.push_back(line.address.Utf16());
    std::vector<Target> targets;
    targets.reserve(lines.size());
    for (size_t index = 0; index < lines.size(); ++index)
        targets.push_back({texts[index], lines[index].time});
    keys.Write(targets, run, known);
}

}  // namespace

std::string TypedUrlValueName(int index) { return "url" + std::to_string(index); }

void HistoryLines::Add(const TypedUrl& line)
{
    Held& held = held_.emplace_back();
    held.text.ansiBytes.assign(line.address.ansiBytes);
    held.text.utf16Original.assign(line.address.utf16Original);
    held.timeType = line.time ? line.time->type : REG_NONE;
    if (line.time)
        held.timeBytes.assign(line.time->bytes);
    TypedUrl& view = lines_.emplace_back(TypedUrl{held.text.View(), std::nullopt});
    if (line.time)
        view.time = VisitTime{held.timeType, held.timeBytes};
}

void HistoryLines::Add(const std::vector<TypedUrl>& lines)
{
    for (const TypedUrl& line : lines)
        Add(line);
}

void LoadTypedUrls(const TypedUrlSink& sink)
{
    TRegistry registry;
    OpenTypedUrls(registry, Access::Read);
    TRegistry times;
    OpenTypedUrlsTime(times, Access::Read);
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
    KnownRun known(run, keys.HasTimes());
    WriteLines(keys, lines, run, known);
}

struct OpenRun::State {
    explicit State(Use use) : keys(use == Use::Write ? Access::ReadWrite : Access::Read) {}
    Keys keys;
    StoredRun run;
    std::vector<AnsiText> texts;
    std::vector<TypedUrl> lines;
    std::optional<ERegistryException> fault;
    std::string appended;  // the value that Append wrote
    size_t written = 0;    // the values that the last Rewrite or Append left in the run
    size_t writtenTimes = 0;  // and the times it left
    // The first and the last value that the run then holds, by their index from 1.
    std::vector<std::pair<int, std::wstring>> ends;
    std::unique_ptr<HistoryLines> left;  // the run as a Rewrite that raised left it
};

OpenRun::OpenRun(Faults faults, Use use, const std::atomic<bool>* abandoned) : state_(std::make_unique<State>(use))
{
    State& state = *state_;
    state.run = state.keys.ReadRun(faults == Faults::EndTheRun ? &state.fault : nullptr, abandoned);
    state.texts.reserve(state.run.size());
    state.lines.reserve(state.run.size());
    for (const StoredLine& line : state.run) {
        const AnsiText& text = state.texts.emplace_back(ToAnsiText(line.text));
        const Target stored = TargetOf(line);
        state.lines.push_back({text.View(), stored.time});
    }
}

OpenRun::~OpenRun() = default;

const std::vector<TypedUrl>& OpenRun::Lines() const { return state_->lines; }

const std::optional<ERegistryException>& OpenRun::Fault() const { return state_->fault; }

void OpenRun::Rewrite(const std::vector<TypedUrl>& lines)
{
    State& state = *state_;
    KnownRun known(state.run, state.keys.HasTimes());
    try {
        WriteLines(state.keys, lines, state.run, known);
        state.written = lines.size();
        state.writtenTimes = static_cast<size_t>(
            std::count_if(lines.begin(), lines.end(), [](const TypedUrl& line) { return line.time.has_value(); }));
        state.ends.clear();
        if (!lines.empty()) {
            state.ends.emplace_back(1, lines.front().address.Utf16());
            state.ends.emplace_back(static_cast<int>(lines.size()), lines.back().address.Utf16());
        }
    } catch (...) {
        if (const std::optional<StoredRun> left = known.Run()) {
            state.left = std::make_unique<HistoryLines>();
            for (const StoredLine& line : *left) {
                const AnsiText text = ToAnsiText(line.text);
                state.left->Add(TypedUrl{text.View(), TargetOf(line).time});
            }
        }
        throw;
    }
}

std::optional<std::vector<TypedUrl>> OpenRun::Left() const
{
    if (!state_->left)
        return std::nullopt;
    return state_->left->Lines();
}

void OpenRun::Append(std::wstring_view address)
{
    state_->appended = state_->keys.Append(state_->run, address);
    state_->written = state_->run.size() + 1;
    state_->writtenTimes = static_cast<size_t>(std::count_if(
        state_->run.begin(), state_->run.end(), [](const StoredLine& line) { return line.time.has_value(); }));
    state_->ends.clear();
    if (!state_->run.empty())
        state_->ends.emplace_back(static_cast<int>(state_->run.size()), state_->run.back().text);
    state_->ends.emplace_back(static_cast<int>(state_->written), std::wstring(address));
}

// A write of someone else's among the program's own that adds or takes a
// value (a value added, a history cleared) shows in the keys' counts of
// values; the browser's typing moves the run's first and last values. One
// that rewrites a value in the middle of the run in place shows in neither.
bool OpenRun::HoldsAsWritten() const
{
    const std::optional<RunStamp> stamp = StampTheRun();
    if (!stamp || stamp->urls.values != state_->written ||
        (stamp->times.there && stamp->times.values != state_->writtenTimes))
        return false;
    TRegistry addresses;
    OpenTypedUrls(addresses, Access::Read);
    try {
        for (const auto& [index, text] : state_->ends)
            if (addresses.ReadString(TypedUrlValueName(index)) != text)
                return false;
        return addresses.ReadString(TypedUrlValueName(static_cast<int>(state_->written) + 1)).empty();
    } catch (const ERegistryException&) {
        return false;  // a value that is no string: a read of the run tells of it
    }
}

void OpenRun::DropAppendedTime()
{
    if (!state_->appended.empty())
        state_->keys.DropTime(state_->appended);
}

std::unique_ptr<WritesSince> WatchTheRun()
{
    return std::make_unique<WritesSince>(RunKeyPaths());
}

std::optional<RunStamp> StampTheRun()
{
    std::optional<KeyStamp> urls = StampKey(TypedUrlsKeyPath), times = StampKey(TypedUrlsTimeKeyPath);
    if (!urls || !times)
        return std::nullopt;
    return RunStamp{*urls, *times};
}

}  // namespace TypedUrlStore
