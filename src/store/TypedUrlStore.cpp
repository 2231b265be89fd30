#include "store/TypedUrlStore.h"

#include "sys/Exceptions.h"
#include "sys/TextConversion.h"

#include <cstring>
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

struct Run {
    int length = 0;
    std::vector<bool> unchanged;  // per line: its value already holds it
};

// Reads the run, each value by the string rule, so that a value that is no
// string raises before anything changes; notes which of its values already
// hold the text that goes there.
Run ReadRun(TRegistry& registry, const std::vector<std::wstring>& texts)
{
    Run run;
    run.unchanged.assign(texts.size(), false);
    while (!registry.ReadString(TypedUrlValueName(run.length + 1)).empty()) {
        if (static_cast<size_t>(run.length) < texts.size())
            run.unchanged[run.length] = HoldsExactly(registry.LastRead(), texts[run.length]);
        ++run.length;
    }
    return run;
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
void RewriteAddresses(TRegistry& registry, const std::vector<std::wstring>& texts, const Run& run,
                      DeleteFailures& failures)
{
    int index = 1;
    for (const std::wstring& text : texts) {
        if (!run.unchanged[index - 1])
            registry.WriteString(TypedUrlValueName(index), text);
        ++index;
    }
    for (; index <= run.length; ++index)
        failures.Delete(registry, TypedUrlValueName(index));
}

void RewriteTimes(TRegistry& times, const std::vector<TypedUrl>& lines, int runLength, DeleteFailures& failures)
{
    int index = 1;
    for (const TypedUrl& line : lines) {
        const std::string name = TypedUrlValueName(index++);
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
    for (; index <= runLength; ++index)
        failures.Delete(times, TypedUrlValueName(index), timeKeyName);
}

}  // namespace

std::string TypedUrlValueName(int index) { return "url" + std::to_string(index); }

std::wstring TextOf(const TypedUrl& line)
{
    return line.original.empty() ? AnsiToWide(line.address) : std::wstring(line.original);
}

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
        sink({address.ansi, address.original, times.ReadData(name)});
    }
}

void AppendTypedUrl(std::wstring_view address)
{
    TRegistry registry;
    OpenTypedUrls(registry);
    const std::string name = TypedUrlValueName(ReadRun(registry, {}).length + 1);
    registry.WriteString(name, address);
    TRegistry times;
    DeleteFailures failures;
    if (OpenTypedUrlsTime(times))
        failures.Delete(times, name, timeKeyName);
    failures.RaiseFirst();
}

// The addresses are complete before the time key is touched, so the times
// never change what happens to the addresses.
void RewriteTypedUrls(const std::vector<TypedUrl>& lines)
{
    TRegistry registry;
    OpenTypedUrls(registry);
    std::vector<std::wstring> texts;
    texts.reserve(lines.size());
    for (const TypedUrl& line : lines)
        texts.push_back(TextOf(line));
    const Run run = ReadRun(registry, texts);
    DeleteFailures failures;
    RewriteAddresses(registry, texts, run, failures);
    registry.CloseKey();
    TRegistry times;
    if (OpenTypedUrlsTime(times))
        RewriteTimes(times, lines, run.length, failures);
    failures.RaiseFirst();
}

}  // namespace TypedUrlStore
