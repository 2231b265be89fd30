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

// The length of the run, each value read by the string rule, so that a
// value that is no string raises before anything changes.
int RunLength(TRegistry& registry)
{
    int length = 0;
    while (!registry.ReadString(TypedUrlValueName(length + 1)).empty())
        ++length;
    return length;
}

void RewriteAddresses(TRegistry& registry, const std::vector<TypedUrl>& lines, int runLength)
{
    int index = 1;
    for (const TypedUrl& line : lines)
        registry.WriteString(TypedUrlValueName(index++), line.address);
    for (; index <= runLength; ++index)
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
    const std::string name = TypedUrlValueName(RunLength(registry) + 1);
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
    const int runLength = RunLength(registry);
    RewriteAddresses(registry, lines, runLength);
    registry.CloseKey();
    TRegistry times;
    if (OpenTypedUrlsTime(times))
        RewriteTimes(times, lines, runLength);
}

}  // namespace TypedUrlStore
