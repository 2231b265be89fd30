#include "store/TypedUrlStore.h"

#include "sys/Registry.h"

namespace TypedUrlStore {

const char* const TypedUrlsKeyPath = "Software\\Microsoft\\Internet Explorer\\TypedURLs";

namespace {

// The key is opened without creating it, and a failed open is not reported:
// a missing key shows only as an empty run and as failing writes.
void OpenTypedUrls(TRegistry& registry) { registry.OpenKey(TypedUrlsKeyPath); }

}  // namespace

std::string TypedUrlValueName(int index) { return "url" + std::to_string(index); }

void LoadTypedUrls(const TypedUrlSink& sink)
{
    TRegistry registry;
    OpenTypedUrls(registry);
    for (int index = 1;; ++index) {
        std::string address = registry.ReadString(TypedUrlValueName(index));
        if (address.empty())
            return;
        sink(std::move(address));
    }
}

void AppendTypedUrl(const std::string& address)
{
    TRegistry registry;
    OpenTypedUrls(registry);
    int index = 1;
    while (!registry.ReadString(TypedUrlValueName(index)).empty())
        ++index;
    registry.WriteString(TypedUrlValueName(index), address);
}

void RewriteTypedUrls(const std::vector<std::string>& addresses)
{
    TRegistry registry;
    OpenTypedUrls(registry);
    for (int index = 1; !registry.ReadString(TypedUrlValueName(index)).empty(); ++index)
        registry.DeleteValue(TypedUrlValueName(index));
    int index = 1;
    for (const std::string& address : addresses)
        registry.WriteString(TypedUrlValueName(index++), address);
}

}  // namespace TypedUrlStore
