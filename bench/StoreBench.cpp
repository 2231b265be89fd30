// The store's operations against the bare registry calls that its rules
// spell out (two queries per value read, a delete per value of the old run,
// a set per line written), over the same seeded values in the same run.

#include "BenchSupport.h"
#include "store/TypedUrlStore.h"
#include "support/ScratchRegistry.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace TypedUrlStore;

namespace {

std::vector<std::string> Addresses(int count)
{
    std::vector<std::string> addresses;
    addresses.reserve(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index)
        addresses.push_back(BenchAddress(index));
    return addresses;
}

class TypedUrlsKey {
public:
    TypedUrlsKey()
    {
        RegCreateKeyExA(HKEY_CURRENT_USER, TypedUrlsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    }
    ~TypedUrlsKey() { RegCloseKey(key_); }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

void Seed(const std::vector<std::string>& addresses)
{
    TypedUrlsKey key;
    int index = 1;
    for (const std::string& address : addresses)
        RegSetValueExA(key.get(), TypedUrlValueName(index++).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(address.c_str()), static_cast<DWORD>(address.size() + 1));
}

// The read rule done literally: ask for type and size, then read the data.
bool FloorRead(HKEY key, const std::string& name, std::vector<char>& buffer)
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0)
        return false;
    buffer.resize(size + size_t{1});
    RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    return true;
}

void FloorLoad(std::vector<std::string>& out)
{
    TypedUrlsKey key;
    std::vector<char> buffer;
    for (int index = 1; FloorRead(key.get(), TypedUrlValueName(index), buffer); ++index)
        out.emplace_back(buffer.data());
}

void FloorRewrite(const std::vector<std::string>& addresses)
{
    TypedUrlsKey key;
    std::vector<char> buffer;
    for (int index = 1; FloorRead(key.get(), TypedUrlValueName(index), buffer); ++index)
        RegDeleteValueA(key.get(), TypedUrlValueName(index).c_str());
    int index = 1;
    for (const std::string& address : addresses)
        RegSetValueExA(key.get(), TypedUrlValueName(index++).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(address.c_str()), static_cast<DWORD>(address.size() + 1));
}

struct Times {
    double store = 0;
    double floor = 0;
};

// Each side runs `rounds` times, alternating with the other, each time on a
// freshly seeded run; its fastest round counts, which keeps most of a shared
// machine's noise out of the figures.
// An operation that leaves the run as it was is measured over one seeding.
template <typename Floor, typename Store>
Times Measure(int count, int rounds, bool changesTheRun, Floor&& floor, Store&& store)
{
    ScratchRegistry scratch;
    const auto run = Addresses(count);
    Times times{1e30, 1e30};
    Seed(run);
    for (int round = 0; round < rounds; ++round) {
        if (changesTheRun && round > 0)
            Seed(run);
        times.floor = std::min(times.floor, TimeOf([&] { floor(run); }));
        if (changesTheRun)
            Seed(run);
        times.store = std::min(times.store, TimeOf([&] { store(run); }));
    }
    return times;
}

Times MeasureLoad(int count, int rounds)
{
    return Measure(
        count, rounds, false, [](const auto&) { std::vector<std::string> out; FloorLoad(out); },
        [](const auto& run) {
            std::vector<std::string> out;
            LoadTypedUrls([&](std::string address) { out.push_back(std::move(address)); });
            if (out != run)
                std::fprintf(stderr, "load: the store read something else than was seeded\n");
        });
}

Times MeasureRewrite(int count, int rounds)
{
    const auto half = [](const std::vector<std::string>& run) {
        return std::vector<std::string>(run.begin(), run.begin() + static_cast<long>(run.size() / 2));
    };
    return Measure(
        count, rounds, true, [&](const auto& run) { FloorRewrite(half(run)); },
        [&](const auto& run) { RewriteTypedUrls(half(run)); });
}

void Report(const char* name, const Times& small, const Times& large)
{
    const std::string ratio = std::string(name) + "-vs-floor";
    const std::string growth = std::string(name) + "-growth-vs-floor";
    PrintRatio(ratio.c_str(), large.store / large.floor);
    PrintRatio(growth.c_str(), (large.store / small.store) / (large.floor / small.floor));
    std::printf("  %s: store %.2f s, floor %.2f s at 100,000; store %.3f s, floor %.3f s at 10,000\n", name,
                 large.store, large.floor, small.store, small.floor);
}

}  // namespace

int main()
{
    const Times loadSmall = MeasureLoad(10000, 5), loadLarge = MeasureLoad(100000, 2);
    Report("load", loadSmall, loadLarge);
    const Times rewriteSmall = MeasureRewrite(10000, 5), rewriteLarge = MeasureRewrite(100000, 2);
    Report("rewrite", rewriteSmall, rewriteLarge);
    return 0;
}
