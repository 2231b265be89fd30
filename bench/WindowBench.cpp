// The main window's costs: start-up against a minimal window program (whole
// processes, side by side), what a large history adds to it against loading
// the same values alone, the list commands' growth from 10,000 to 100,000
// lines, the memory that 100,000 lines take, and what a screen reader waits
// for when it reads the last of 100,000 lines against the last of 10.
//
// Tavrel.exe reads the real HKEY_CURRENT_USER: this runs in the private
// Wine prefix of the build (./dev.sh bench).

#include "BenchSupport.h"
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

// From CreateProcess until the program waits for input with its window up.
Started StartAndClose(const Program& program)
{
    std::wstring commandLine = L"\"" + program.path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    Started started;
    const double begin = Seconds();
    CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    const KernelHandle processHandle(process.hProcess), threadHandle(process.hThread);
    WaitForInputIdle(process.hProcess, 60000);
    HWND window = nullptr;
    while (!(window = FindWindowW(program.windowClass, program.caption)))
        Sleep(1);
    started.seconds = Seconds() - begin;
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    K32GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
    started.workingSetMiB = static_cast<double>(memory.WorkingSetSize) / (1024.0 * 1024.0);
    PostMessageW(window, WM_CLOSE, 0, 0);
    WaitForSingleObject(process.hProcess, 60000);
    return started;
}

void KeepFaster(Started& best, const Started& started)
{
    if (started.seconds < best.seconds)
        best = started;
}

Started Fastest(int rounds, const Program& program)
{
    Started best{1e30, 0};
    for (int round = 0; round < rounds; ++round)
        KeepFaster(best, StartAndClose(program));
    return best;
}

// The two programs started in turn, so that both meet the same load of the
// machine; each side's fastest start counts.
std::pair<Started, Started> FastestInTurn(int rounds, const Program& first, const Program& second)
{
    std::pair<Started, Started> best{{1e30, 0}, {1e30, 0}};
    for (int round = 0; round < rounds; ++round) {
        KeepFaster(best.first, StartAndClose(first));
        KeepFaster(best.second, StartAndClose(second));
    }
    return best;
}

double LoadAlone()
{
    double best = 1e30;
    for (int round = 0; round < 2; ++round) {
        std::vector<std::string> lines;
        best = std::min(best, TimeOf([&] {
            TypedUrlStore::LoadTypedUrls(
                [&](const TypedUrlStore::TypedUrl& line) { lines.emplace_back(line.address); });
        }));
    }
    return best;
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
            list.Add(BenchAddress(index));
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

ListTimes FastestList(int count, int rounds)
{
    ListTimes best{1e30, 1e30, 1e30};
    for (int round = 0; round < rounds; ++round) {
        const ListTimes times = TimeList(count);
        best.tickAll = std::min(best.tickAll, times.tickAll);
        best.invert = std::min(best.invert, times.invert);
        best.deleteEverySecond = std::min(best.deleteEverySecond, times.deleteEverySecond);
    }
    return best;
}

// Getting the list's accessible object and reading its last line's name and
// state, as an assistive tool does; the fastest of many rounds.
double TimeAccessibleLastLine(int count)
{
    BenchList bench(count);
    VARIANT last;
    last.vt = VT_I4;
    last.lVal = count;
    double best = 1e30;
    for (int round = 0; round < 50; ++round) {
        best = std::min(best, TimeOf([&] {
            ComPtr<IAccessible> accessible;
            if (FAILED(AccessibleObjectFromWindow(bench.list.Handle(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                  accessible.put())))
                return;
            BSTR name = nullptr;
            VARIANT state;
            VariantInit(&state);
            accessible->get_accName(last, &name);
            accessible->get_accState(last, &state);
            SysFreeString(name);
        }));
    }
    return best;
}

}  // namespace

int main()
{
    const Program tavrel{BuildFolder() + L"\\src\\Tavrel.exe", L"TavrelForm", L"VelmorTavrel v1.6"};
    const Program minimal{BuildFolder() + L"\\bench\\MinimalWindow.exe", L"MinimalWindow", L"Minimal"};

    SeedHistory(0);
    FastestInTurn(1, tavrel, minimal);  // warm the file cache for both
    const auto [empty, floor] = FastestInTurn(15, tavrel, minimal);
    PrintRatio("startup-vs-minimal", empty.seconds / floor.seconds);

    SeedHistory(100000);
    const Started full = Fastest(2, tavrel);
    const double load = LoadAlone();
    PrintRatio("startup100k-vs-load", (full.seconds - empty.seconds) / load);
    PrintRatio("memory100k-mib", full.workingSetMiB - empty.workingSetMiB);
    std::printf("  start-up: %.3f s empty, %.3f s minimal, %.2f s with 100,000 (load alone %.2f s); "
                "working set %.1f MiB empty, %.1f MiB with 100,000\n",
                empty.seconds, floor.seconds, full.seconds, load, empty.workingSetMiB, full.workingSetMiB);
    SeedHistory(0);
    RegDeleteTreeA(HKEY_CURRENT_USER, TypedUrlStore::TypedUrlsKeyPath);

    TApplication application;
    application.Initialize();
    const ListTimes small = FastestList(10000, 5), large = FastestList(100000, 3);
    PrintRatio("tickall-growth", large.tickAll / small.tickAll);
    PrintRatio("invert-growth", large.invert / small.invert);
    PrintRatio("delete-growth", large.deleteEverySecond / small.deleteEverySecond);
    std::printf("  list at 100,000: tick all %.4f s, invert %.4f s, delete every second %.4f s\n", large.tickAll,
                large.invert, large.deleteEverySecond);

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const double few = TimeAccessibleLastLine(10), many = TimeAccessibleLastLine(100000);
    PrintRatio("accessible100k-vs-empty", many / few);
    std::printf("  last line's name and state: %.6f s at 100,000 lines, %.6f s at 10\n", many, few);
    CoUninitialize();
    return 0;
}
