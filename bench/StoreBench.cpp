// The store's operations against the bare registry calls that the literal
// rules spell out (two queries per value read, a delete per value of the old
// run, a set per line written), over the same seeded values in the same run;
// and the store with the browser's time key against the store without it.

#include "BenchSupport.h"
#include "store/HistoryPlan.h"
#include "store/TypedUrlStore.h"
#include "support/ScratchRegistry.h"
#include "sys/Handles.h"

#include <algorithm>
#include <functional>
#include <optional>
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

// A visit time as the browser writes it: an 8-byte FILETIME.
std::string BenchTime(int index)
{
    const unsigned long long time = 130000000000000000ull + static_cast<unsigned long long>(index);
    return std::string(reinterpret_cast<const char*>(&time), sizeof time);
}

RegistryKey CreatedKey(const char* path)
{
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return RegistryKey(key);
}

void SetValue(HKEY key, int index, DWORD type, const std::string& bytes)
{
    RegSetValueExA(key, TypedUrlValueName(index).c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
}

// The run, and a time for each of its addresses when `withTimes`; without,
// the time key is gone.
void Seed(const std::vector<std::string>& addresses, bool withTimes)
{
    const RegistryKey key = CreatedKey(TypedUrlsKeyPath);
    for (size_t index = 0; index < addresses.size(); ++index)
        SetValue(key.get(), static_cast<int>(index + 1), REG_SZ, addresses[index] + '\0');
    RegDeleteTreeA(HKEY_CURRENT_USER, TypedUrlsTimeKeyPath);
    if (!withTimes)
        return;
    const RegistryKey times = CreatedKey(TypedUrlsTimeKeyPath);
    for (size_t index = 0; index < addresses.size(); ++index)
        SetValue(times.get(), static_cast<int>(index + 1), REG_BINARY, BenchTime(static_cast<int>(index)));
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

void FloorLoad()
{
    const RegistryKey key = CreatedKey(TypedUrlsKeyPath);
    std::vector<std::string> out;
    std::vector<char> buffer;
    for (int index = 1; FloorRead(key.get(), TypedUrlValueName(index), buffer); ++index)
        out.emplace_back(buffer.data());
}

// Deletes the run, then writes the list: no time key.
void FloorRewrite(const std::vector<std::string>& addresses)
{
    const RegistryKey key = CreatedKey(TypedUrlsKeyPath);
    std::vector<char> buffer;
    for (int index = 1; FloorRead(key.get(), TypedUrlValueName(index), buffer); ++index)
        RegDeleteValueA(key.get(), TypedUrlValueName(index).c_str());
    int index = 1;
    for (const std::string& address : addresses)
        SetValue(key.get(), index++, REG_SZ, address + '\0');
}

void StoreLoad(const std::vector<std::string>& run)
{
    std::vector<std::string> out;
    LoadTypedUrls([&](const TypedUrl& line) { out.emplace_back(line.address.ansiBytes); });
    if (out != run)
        std::fprintf(stderr, "load: the store read something else than was seeded\n");
}

// Del as the program makes it, the whole run as loaded shown, each line with
// its time when `withTimes`, and the second half ticked: the run read as it
// stands, the plan, and the list's next lines written over it.
void StoreRewriteHalf(const std::vector<std::string>& run, const std::vector<std::string>& times, bool withTimes)
{
    std::vector<TypedUrl> shown;
    shown.reserve(run.size());
    for (size_t index = 0; index < run.size(); ++index) {
        shown.push_back({AnsiTextView(run[index]), std::nullopt});
        if (withTimes)
            shown.back().time = VisitTime{REG_BINARY, times[index]};
    }
    std::vector<bool> ticked(run.size(), false);
    std::fill(ticked.begin() + static_cast<std::ptrdiff_t>(run.size() / 2), ticked.end(), true);
    OpenRun stored;
    const HistoryPlan plan = PlanHistory(HistoryCommand::Delete, shown, ticked, stored.Lines());
    if (plan.fromTheRun)
        std::fprintf(stderr, "delete: the store found a run other than the one seeded\n");
    std::vector<TypedUrl> kept;
    kept.reserve(plan.lines.size());
    for (const HistoryPlan::Line& line : plan.lines)
        kept.push_back(shown[line.index]);
    stored.Rewrite(kept);
}

struct Times {
    double store = 0;
    double floor = 0;
    PairedRatios pairs;
};

// One side of a comparison: what makes its starting state (nothing when the
// work leaves it as it was) and the work that is timed.
struct Side {
    std::function<void()> prepare;
    std::function<void()> work;
};

// Paired rounds, the sides in alternating order; the figures are the
// medians (see PairedRatios).
Times Measure(int rounds, const Side& floor, const Side& store)
{
    Times times;
    for (int round = 0; round < rounds; ++round) {
        const auto timed = [](const Side& side) {
            if (side.prepare)
                side.prepare();
            return TimeOf(side.work);
        };
        double floorTime = 0, storeTime = 0;
        InTurn(round, [&] { floorTime = timed(floor); }, [&] { storeTime = timed(store); });
        times.pairs.Add(storeTime, floorTime);
    }
    times.store = times.pairs.Work();
    times.floor = times.pairs.Floor();
    return times;
}

// Loading changes nothing, so the run is seeded once.
Times MeasureLoad(int count, int rounds, bool withTimes)
{
    ScratchRegistry scratch;
    const auto run = Addresses(count);
    Seed(run, withTimes);
    return Measure(rounds, {nullptr, FloorLoad}, {nullptr, [&] { StoreLoad(run); }});
}

Times MeasureRewrite(int count, int rounds)
{
    ScratchRegistry scratch;
    const auto run = Addresses(count);
    const std::vector<std::string> half(run.begin(), run.begin() + static_cast<long>(run.size() / 2));
    const auto seed = [&] { Seed(run, false); };
    return Measure(rounds, {seed, [&] { FloorRewrite(half); }}, {seed, [&] { StoreRewriteHalf(run, run, false); }});
}

// The rewrite with a time key as long as the run ("store") against the same
// rewrite without one ("floor").
Times MeasureRewriteTimes(int count, int rounds)
{
    ScratchRegistry scratch;
    const auto run = Addresses(count);
    std::vector<std::string> times;
    for (int index = 0; index < count; ++index)
        times.push_back(BenchTime(index));
    return Measure(rounds, {[&] { Seed(run, false); }, [&] { StoreRewriteHalf(run, times, false); }},
                   {[&] { Seed(run, true); }, [&] { StoreRewriteHalf(run, times, true); }});
}

void Report(const char* name, const Times& small, const Times& large)
{
    const std::string ratio = std::string(name) + "-vs-floor";
    const std::string growth = std::string(name) + "-growth-vs-floor";
    PrintRatio(ratio.c_str(), large.pairs);
    // The growth's spread: the two ratios' spreads taken at their extremes.
    PrintRatio(growth.c_str(), large.pairs.Ratio() / small.pairs.Ratio(), large.pairs.Low() / small.pairs.High(),
               large.pairs.High() / small.pairs.Low(), large.pairs.Rounds());
    std::printf("  %s: store %.2f s, floor %.2f s at 100,000; store %.3f s, floor %.3f s at 10,000\n", name,
                large.store, large.floor, small.store, small.floor);
}

}  // namespace

int main()
{
    const Times loadSmall = MeasureLoad(10000, 9, false), loadLarge = MeasureLoad(100000, 3, false);
    Report("load", loadSmall, loadLarge);
    const Times loadTimes = MeasureLoad(100000, 3, true);
    PrintRatio("load-times-vs-floor", loadTimes.pairs);
    std::printf("  load with times %.2f s, floor without %.2f s at 100,000\n", loadTimes.store, loadTimes.floor);

    const Times rewriteSmall = MeasureRewrite(10000, 9), rewriteLarge = MeasureRewrite(100000, 3);
    Report("rewrite", rewriteSmall, rewriteLarge);
    const Times rewriteTimes = MeasureRewriteTimes(100000, 3);
    PrintRatio("rewrite-times-vs-rewrite", rewriteTimes.pairs);
    std::printf("  rewrite with times %.2f s, without %.2f s at 100,000\n", rewriteTimes.store, rewriteTimes.floor);
    return 0;
}
