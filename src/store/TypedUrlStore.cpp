#include "store/TypedUrlStore.h"

namespace TypedUrlStore {

const char* const TypedUrlsKeyPath = "Software\\Microsoft\\Internet Explorer\\TypedURLs";
const char* const TypedUrlsTimeKeyPath = "Software\\Microsoft\\Internet Explorer\\TypedURLsTime";

namespace {

// The key is opened without creating it, and a failed open is not reported:
// a missing key shows only as an empty run and as failing writes.
void OpenTypedUrls(TRegistry& registry) { registry.OpenKey(TypedUrlsKeyPath); }

// The time key is opened the same way; its absence leaves it absent.
bool OpenTypedUrlsTime(TRegistry& registry) { return registry.OpenKey(TypedUrlsTimeKeyPath); }

// Whether the stored data is exactly what writing `address` would store.
bool HoldsExactly(const RegistryData& stored, std::string_view address)
{
    return stored.type == REG_SZ && stored.bytes.size() == address.size() + 1 && stored.bytes.back() == '\0' &&
           stored.bytes.compare(0, address.size(), address) == 0;
}

struct Run {
    int length = 0;
    std::vector<bool> unchanged;  // per line: its value already holds it
};

// Reads the run, each value by the string rule, so that a value that is no
// string raises before anything changes; notes which of its values already
// hold the line of `lines` that goes there.
Run ReadRun(TRegistry& registry, const std::vector<TypedUrl>& lines)
{
    Run run;
    run.unchanged.assign(lines.size(), false);
    while (!registry.ReadString(TypedUrlValueName(run.length + 1)).empty()) {
        if (static_cast<size_t>(run.length) < lines.size())
            run.unchanged[run.length] = HoldsExactly(registry.LastRead(), lines[run.length].address);
        ++run.length;
    }
    return run;
}

// A value that already holds its line exactly is left as it is: writing it
// would store the same type and bytes.
void RewriteAddresses(TRegistry& registry, const std::vector<TypedUrl>& lines, const Run& run)
{
    int index = 1;
    for (const TypedUrl& line : lines) {
        if (!run.unchanged[index - 1])
            registry.WriteString(TypedUrlValueName(index), line.address);
        ++index;
    }
    for (; index <= run.length; ++index)
        registry.DeleteValue(TypedUrlValueName(index));
}

void RewriteTimes(TRegistry& times, const std::vector<TypedUrl>& lines, int runLength)
{
    int index = 1;
    for (const TypedUrl& line : lines) {
        const std::string name = TypedUrlValueName(index++);
        if (line.time)
            times.WriteData(name, *line.time, "TypedURLsTime\\" + name);
        else
            times.DeleteValue(name);
    }
    for (; index <= runLength; ++index)
        times.DeleteValue(TypedUrlValueName(index));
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
        const std::string address = registry.ReadString(name);
        if (address.empty())
            return;
        sink(address, times.ReadData(name));
    }
}

void AppendTypedUrl(std::string_view address)
{
    TRegistry registry;
    OpenTypedUrls(registry);
    const std::string name = TypedUrlValueName(ReadRun(registry, {}).length + 1);
    registry.WriteString(name, address);
    TRegistry times;
    if (OpenTypedUrlsTime(times))
        times.DeleteValue(name);
}

// The addresses are complete before the time key is touched, so the times
// never change what happens to the addresses.
void RewriteTypedUrls(const std::vector<TypedUrl>& lines)
{
    TRegistry registry;
    OpenTypedUrls(registry);
    const Run run = ReadRun(registry, lines);
    RewriteAddresses(registry, lines, run);
    registry.CloseKey();
    TRegistry times;
    if (OpenTypedUrlsTime(times))
        RewriteTimes(times, lines, run.length);
}

}  // namespace TypedUrlStore
