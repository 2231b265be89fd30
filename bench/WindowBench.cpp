// The main window's costs: start-up against a minimal window program (whole
// processes, side by side), what a large history adds to it against loading
// the same values alone, the list commands' growth from 10,000 to 100,000
// lines, the memory that 100,000 lines take, and what a screen reader waits
// for when it reads the last of 100,000 lines against the last of 10.
//
// Tavrel.exe reads the real HKEY_CURRENT_USER: this runs in the private
// Wine prefix of the build (./dev.sh bench).

#include "BenchSupport.h"
#include "TavrelVersion.h"
#include "forms/Application.h"
#include "forms/CheckListBox.h"
#include "forms/Form.h"
#include "store/TypedUrlStore.h"
#include "support/BuildFolder.h"
#include "sys/ComPtr.h"
#include "sys/Handles.h"

#include <oleacc.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

void SeedHistory(int count)
{
    RegDeleteTreeA(HKEY_CURRENT_USER, TypedUrlStore::TypedUrlsKeyPath);
    HKEY created = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, TypedUrlStore::TypedUrlsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &created, nullptr);
    const RegistryKey key(created);
    for (int index = 1; index <= count; ++index) {
        const std::string address = BenchAddress(index);
        RegSetValueExA(key.get(), TypedUrlStore::TypedUrlValueName(index).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(address.c_str()), static_cast<DWORD>(address.size() + 1));
    }
}

struct Started {
    double seconds = 0;
    double workingSetMiB = 0;
};

struct Program {
    std::wstring path;
    const wchar_t* windowClass;
    const wchar_t* caption;  // of the main window
};

// The program started; nullopt when the system refused to start it.
std::optional<PROCESS_INFORMATION> Launch(const Program& program)
{
    std::wstring commandLine = L"\"" + program.path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return std::nullopt;
    return process;
}

[[noreturn]] void Fail(const char* what, const Program& program)
{
    std::fprintf(stderr, "WindowBench: %ls %s\n", program.path.c_str(), what);
    std::exit(1);
}

// From CreateProcess until the program waits for input with its window up.
// Under Wine a start is now and then refused (once in some hundreds, under
// load): it is told and made again. A program that ends without its window
// ends the bench.
Started StartAndClose(const Program& program)
{
    const double begin = Seconds();
    std::optional<PROCESS_INFORMATION> process = Launch(program);
    for (int refused = 1; !process; ++refused) {
        std::fprintf(stderr, "WindowBench: starting %ls was refused (error %lu); started again\n",
                     program.path.c_str(), GetLastError());
        if (refused == 3)
            Fail("could not be started", program);
        process = Launch(program);
    }
    const KernelHandle processHandle(process->hProcess), threadHandle(process->hThread);
    WaitForInputIdle(process->hProcess, 60000);
    HWND window = nullptr;
    while (!(window = FindWindowW(program.windowClass, program.caption))) {
        if (WaitForSingleObject(process->hProcess, 1) == WAIT_OBJECT_0)
            Fail("ended without showing its window", program);
    }
    Started started;
    started.seconds = Seconds() - begin;
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    K32GetProcessMemoryInfo(process->hProcess, &memory, sizeof memory);
    started.workingSetMiB = static_cast<double>(memory.WorkingSetSize) / (1024.0 * 1024.0);
    PostMessageW(window, WM_CLOSE, 0, 0);
    WaitForSingleObject(process->hProcess, 60000);
    return started;
}

// One start of each program in turn, the order alternating from round to
// round, so that both meet the same load of the machine.
PairedRatios StartsInTurn(int rounds, const Program& work, const Program& floor, std::vector<Started>* workStarts)
{
    PairedRatios pairs;
    for (int round = 0; round < rounds; ++round) {
        Started first, second;
        InTurn(round, [&] { second = StartAndClose(floor); }, [&] { first = StartAndClose(work); });
        pairs.Add(first.seconds, second.seconds);
        if (workStarts)
            workStarts->push_back(first);
    }
    return pairs;
}

double LoadAlone()
{
    std::vector<std::string> lines;
    return TimeOf([&] {
        TypedUrlStore::LoadTypedUrls([&](const TypedUrlStore::TypedUrl& line) { lines.emplace_back(line.address.ansiBytes); });
    });
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The list's own work, on a hidden form of the forms layer.
struct ListTimes {
    double tickAll = 0, invert = 0, deleteEverySecond = 0;
};

FormSettings BenchFormSettings()
{
    FormSettings settings;
    settings.caption = L"bench";
    settings.width = 315;
    settings.height = 266;
    return settings;
}

// A shown form whose list holds `count` addresses.
struct BenchList {
    explicit BenchList(int count) : form(BenchFormSettings()), list(form, RECT{0, 0, 300, 220}, 12)
    {
        form.Show();
        TCheckListBox::Update update(list);
        for (int index = 0; index < count; ++index)
            list.Add(AnsiTextView(BenchAddress(index)));
    }
    TForm form;
    TCheckListBox list;
};

ListTimes TimeList(int count)
{
    BenchList bench(count);
    TCheckListBox& list = bench.list;
    ListTimes times;
    times.tickAll = TimeOf([&] { list.SetAllChecked(true); UpdateWindow(list.Handle()); });
    times.invert = TimeOf([&] { list.InvertChecked(); UpdateWindow(list.Handle()); });
    for (size_t index = 0; index < list.Count(); index += 2)
        list.SetChecked(index, true);
    times.deleteEverySecond = TimeOf([&] { list.DeleteChecked(); UpdateWindow(list.Handle()); });
    return times;
}

// Each round times the list's commands at both sizes, in alternating order.
struct ListGrowth {
    PairedRatios tickAll, invert, deleteEverySecond;
    ListTimes large;
};

ListGrowth MeasureListGrowth(int small, int large, int rounds)
{
    ListGrowth growth;
    for (int round = 0; round < rounds; ++round) {
        ListTimes few, many;
        InTurn(round, [&] { few = TimeList(small); }, [&] { many = TimeList(large); });
        growth.tickAll.Add(many.tickAll, few.tickAll);
        growth.invert.Add(many.invert, few.invert);
        growth.deleteEverySecond.Add(many.deleteEverySecond, few.deleteEverySecond);
    }
    growth.large = {growth.tickAll.Work(), growth.invert.Work(), growth.deleteEverySecond.Work()};
    return growth;
}

// Getting the list's accessible object and reading its last line's name and
// state, as an assistive tool does.
double TimeAccessibleLastLine(BenchList& bench, int count)
{
    VARIANT last;
    last.vt = VT_I4;
    last.lVal = count;
    return TimeOf([&] {
        ComPtr<IAccessible> accessible;
        if (FAILED(AccessibleObjectFromWindow(bench.list.Handle(), static_cast<DWORD>(OBJID_CLIENT),
                                              __uuidof(IAccessible), accessible.put())))
            return;
        BSTR name = nullptr;
        VARIANT state;
        VariantInit(&state);
        accessible->get_accName(last, &name);
        accessible->get_accState(last, &state);
        SysFreeString(name);
    });
}

}  // namespace

int main()
{
    const Program tavrel{BuildFolder() + L"\\src\\Tavrel.exe", L"TavrelForm", L"VelmorTavrel v" TAVREL_VERSION_TEXT};
    const Program minimal{BuildFolder() + L"\\bench\\MinimalWindow.exe", L"MinimalWindow", L"Minimal"};
    const Program sameControls{BuildFolder() + L"\\bench\\SameControlsWindow.exe", L"SameControlsWindow",
                               L"SameControls"};

    SeedHistory(0);
    StartsInTurn(1, tavrel, minimal, nullptr);  // warm the file cache for both
    StartsInTurn(1, tavrel, sameControls, nullptr);
    std::vector<Started> emptyStarts;
    const PairedRatios startup = StartsInTurn(41, tavrel, minimal, &emptyStarts);
    PrintRatio("startup-vs-minimal", startup);
    // The floor that counts: what the same manifest, runtime and controls cost.
    const PairedRatios againstSame = StartsInTurn(41, tavrel, sameControls, nullptr);
    PrintRatio("startup-vs-same-controls", againstSame);
    std::vector<double> emptyWorkingSets;
    for (const Started& started : emptyStarts)
        emptyWorkingSets.push_back(started.workingSetMiB);
    const double emptyWorkingSet = Median(emptyWorkingSets);

    // Start-up over 100,000 lines against loading them alone, in turn.
    SeedHistory(100000);
    PairedRatios full;
    std::vector<double> added;
    for (int round = 0; round < 7; ++round) {
        double load = 0;
        Started started;
        InTurn(round, [&] { load = LoadAlone(); }, [&] { started = StartAndClose(tavrel); });
        full.Add(started.seconds - startup.Work(), load);
        added.push_back(started.workingSetMiB - emptyWorkingSet);
    }
    PrintRatio("startup100k-vs-load", full);
    std::sort(added.begin(), added.end());
    PrintRatio("memory100k-mib", Median(added), added.front(), added.back(), added.size());
    std::printf("  start-up: %.3f s empty, %.3f s minimal, %.3f s the same controls, %.2f s with 100,000 (load "
                "alone %.2f s); working set %.1f MiB empty, %.1f MiB more with 100,000\n",
                startup.Work(), startup.Floor(), againstSame.Floor(), full.Work() + startup.Work(), full.Floor(),
                emptyWorkingSet, Median(added));
    SeedHistory(0);
    RegDeleteTreeA(HKEY_CURRENT_USER, TypedUrlStore::TypedUrlsKeyPath);

    TApplication application;
    application.Initialize();
    const ListGrowth growth = MeasureListGrowth(10000, 100000, 11);
    PrintRatio("tickall-growth", growth.tickAll);
    PrintRatio("invert-growth", growth.invert);
    PrintRatio("delete-growth", growth.deleteEverySecond);
    std::printf("  list at 100,000: tick all %.4f s, invert %.4f s, delete every second %.4f s\n",
                growth.large.tickAll, growth.large.invert, growth.large.deleteEverySecond);

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        BenchList few(10), many(100000);
        PairedRatios accessible;
        for (int round = 0; round < 51; ++round)
            accessible.Measure([&] { TimeAccessibleLastLine(many, 100000); }, [&] { TimeAccessibleLastLine(few, 10); });
        PrintRatio("accessible100k-vs-empty", accessible);
        std::printf("  last line's name and state: %.6f s at 100,000 lines, %.6f s at 10\n", accessible.Work(),
                    accessible.Floor());
    }
    CoUninitialize();
    return 0;
}
