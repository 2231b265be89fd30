// Following the history: one refresh of a 100,000-line run, marks carried
// over, against a load of the same run, in the same run; a storm of the
// browser's writes over a 20,000-line run, during which the window must
// answer, and after which the list must soon show the last run; a Del
// until the program is idle against the same Del not followed; and a
// minute with nothing written, in which the program's thread must take no
// timer. The storm is played over 100,000 lines too.

#include "BenchSupport.h"
#include "app/Main.h"
#include "app/Startup.h"
#include "forms/Application.h"
#include "store/TypedUrlStore.h"
#include "support/ScratchRegistry.h"
#include "sys/Handles.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace {

RegistryKey TypedUrls()
{
    HKEY created = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, TypedUrlStore::TypedUrlsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &created, nullptr);
    return RegistryKey(created);
}

void SetAddress(HKEY key, int index, const std::string& address)
{
    RegSetValueExA(key, TypedUrlStore::TypedUrlValueName(index).c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(address.c_str()), static_cast<DWORD>(address.size() + 1));
}

void SeedHistory(int count)
{
    RegDeleteTreeA(HKEY_CURRENT_USER, TypedUrlStore::TypedUrlsKeyPath);
    const RegistryKey key = TypedUrls();
    for (int index = 1; index <= count; ++index)
        SetAddress(key.get(), index, BenchAddress(index));
}

// A form of the forms layer with a list, as the main window's, never shown.
struct LoadedList {
    TForm form{FormSettings{}};
    TCheckListBox list{form, Bounds(0, 0, 300, 200), 12};
};

void MeasureFollow100k(TApplication& application)
{
    SeedHistory(100000);
    CreateForms(application);
    TCheckListBox& list = MainForm->UrlListCheckListBox;
    for (size_t index = 0; index < list.Count(); index += 2)
        list.SetChecked(index, true);
    const RegistryKey key = TypedUrls();
    PairedRatios pairs;
    for (int round = 0; round < 7; ++round) {
        SetAddress(key.get(), 1, "http://changed.example/" + std::to_string(round));
        pairs.Measure([&] { MainForm->History().Follow(); },
                      [&] {
                          LoadedList loaded;
                          ListedHistory(loaded.list).Load();
                      });
    }
    PrintRatio("follow100k-vs-load", pairs);
    std::printf("  refresh of 100,000 lines with marks: %.2f s; load %.2f s\n", pairs.Work(), pairs.Floor());
    application.ProcessMessages();
}

// Until the main window's list has heard of every write and followed it.
void SettleMainList(TApplication& application)
{
    const TEventWatch& writes = *MainForm->History().Writes();
    application.RunUntil([&] { return !writes.Unheard() && !writes.Settling(); });
}

// A Del of the first line of a 100,000-line run, which moves every value,
// until the program is idle again: the main window's list, which then hears
// of its own writes, against a list that does not follow the keys. Each
// side has the run seeded and its list filled anew before it is timed.
void MeasureDeleteWithFollow(TApplication& application)
{
    SeedHistory(100000);
    CreateForms(application);
    application.ProcessMessages();  // idle, and so following
    TCheckListBox& following = MainForm->UrlListCheckListBox;
    PairedRatios pairs;
    for (int round = 0; round < 5; ++round) {
        double work = 0, floor = 0;
        InTurn(
            pairs.Rounds(),
            [&] {
                SeedHistory(100000);
                LoadedList loaded;
                ListedHistory unfollowed(loaded.list);
                unfollowed.Follow();  // fills the list, and watches nothing
                loaded.list.SetChecked(0, true);
                floor = TimeOf([&] { unfollowed.DeleteTicked(); });
            },
            [&] {
                SeedHistory(100000);
                SettleMainList(application);
                following.SetChecked(0, true);
                work = TimeOf([&] {
                    MainForm->History().DeleteTicked();
                    SettleMainList(application);
                });
            });
        pairs.Add(work, floor);
    }
    PrintRatio("delete100k-with-follow-vs-delete100k", pairs);
    std::printf("  Del of the first of 100,000 lines until idle: %.2f s following, %.2f s not\n", pairs.Work(),
                pairs.Floor());
}

// An undo of a Del of the first of 100,000 lines, which moves every value
// back, against that Del, by a list that does not follow the keys: each round
// seeds the run, fills the list, times the Del and then its undo.
void MeasureUndo()
{
    PairedRatios pairs;
    for (int round = 0; round < 5; ++round) {
        SeedHistory(100000);
        LoadedList loaded;
        ListedHistory unfollowed(loaded.list);
        unfollowed.Follow();  // fills the list, and watches nothing
        loaded.list.SetChecked(0, true);
        const double deleting = TimeOf([&] { unfollowed.DeleteTicked(); });
        const double undoing = TimeOf([&] { unfollowed.UndoDelete(); });
        pairs.Add(undoing, deleting);
    }
    PrintRatio("undo100k-vs-delete100k", pairs);
    std::printf("  undo of a Del of the first of 100,000 lines: %.2f s; the Del %.2f s\n", pairs.Work(),
                pairs.Floor());
}

// The browser writes url1 anew 1,000 times in a row, as fast as it can, over
// a run of `lines`; a prober asks the window for an answer every few
// milliseconds meanwhile, and until the list shows the last run.
void MeasureStorm(TApplication& application, int lines, const char* name)
{
    SeedHistory(lines);
    CreateForms(application);
    application.ShowMainForm();
    application.ProcessMessages();  // idle, and so following
    HWND listWindow = MainForm->UrlListCheckListBox.Handle();
    std::atomic<bool> stormOver{false}, done{false}, proberGone{false};
    std::atomic<double> slowest{0}, stormEnd{0};
    const std::string last = "http://storm.example/999";
    std::thread browser([&] {
        const RegistryKey key = TypedUrls();
        for (int write = 0; write < 1000; ++write)
            SetAddress(key.get(), 1, "http://storm.example/" + std::to_string(write));
        stormEnd = Seconds();
        stormOver = true;
    });
    std::thread prober([&] {
        while (!done) {
            const double start = Seconds();
            DWORD_PTR result = 0;
            SendMessageTimeoutW(listWindow, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
            slowest = std::max(slowest.load(), Seconds() - start);
            Sleep(5);
        }
        proberGone = true;
        PostMessageW(listWindow, WM_NULL, 0, 0);  // wakes the loop to see it
    });
    application.RunUntil([&] {
        return stormOver && MainForm->UrlListCheckListBox.Count() > 0 &&
               MainForm->UrlListCheckListBox.LineText(0).ansiBytes == last;
    });
    const double caughtUp = Seconds() - stormEnd;
    done = true;
    application.RunUntil([&] { return proberGone.load(); });  // its last question is answered too
    browser.join();
    prober.join();
    PrintRatio((name + std::string("-slowest-answer-s")).c_str(), slowest);
    PrintRatio((name + std::string("-caught-up-s")).c_str(), caughtUp);
    std::printf("  1,000 writes of url1 over %d lines: the window answered within %.3f s at the slowest, and "
                "showed the last run %.3f s after the storm\n",
                lines, slowest.load(), caughtUp);
}

// Counts the messages that the thread's loops take, from outside the
// program's code.
std::map<UINT, unsigned>* messagesTaken = nullptr;

LRESULT CALLBACK CountTaken(int code, WPARAM removed, LPARAM message)
{
    if (code == HC_ACTION && removed == PM_REMOVE)
        ++(*messagesTaken)[reinterpret_cast<const MSG*>(message)->message];
    return CallNextHookEx(nullptr, code, removed, message);
}

struct MessageHook {
    explicit MessageHook(std::map<UINT, unsigned>& messages)
        : hook(SetWindowsHookExW(WH_GETMESSAGE, CountTaken, nullptr, GetCurrentThreadId()))
    {
        messagesTaken = &messages;
    }
    ~MessageHook() { UnhookWindowsHookEx(hook); }
    HHOOK hook;
};

void MeasureIdle(TApplication& application)
{
    constexpr DWORD idleMs = 60000;
    SeedHistory(20000);
    CreateForms(application);
    application.ShowMainForm();
    application.ProcessMessages();
    std::map<UINT, unsigned> messages;
    std::atomic<bool> over{false};
    {
        const MessageHook hook(messages);
        HWND main = MainForm->Handle();
        std::thread clock([&] {
            Sleep(idleMs);
            over = true;
            PostMessageW(main, WM_NULL, 0, 0);  // wakes the loop to see it
        });
        application.RunUntil([&] { return over.load(); });
        clock.join();
    }
    const auto timers = messages.find(WM_TIMER);
    PrintRatio("idle-timer-messages", timers == messages.end() ? 0 : timers->second);
    std::printf("  messages the program's thread took in %lu s with 20,000 lines and nothing written:", idleMs / 1000);
    for (const auto& [message, count] : messages)
        std::printf(" 0x%04X x %u%s", message, count, message == WM_NULL ? " (the bench's own wake)" : "");
    std::printf("%s\n", messages.empty() ? " none" : "");
}

}  // namespace

int main()
{
    ScratchRegistry scratch;
    {
        TApplication application;
        application.Initialize();
        MeasureFollow100k(application);
    }
    MainForm = nullptr;
    {
        TApplication application;
        application.Initialize();
        MeasureDeleteWithFollow(application);
    }
    MainForm = nullptr;
    {
        TApplication application;
        application.Initialize();
        MeasureUndo();
    }
    for (const auto& [lines, name] : {std::pair{20000, "storm"}, {100000, "storm100k"}}) {
        TApplication application;
        application.Initialize();
        MeasureStorm(application, lines, name);
        MainForm = nullptr;
    }
    {
        TApplication application;
        application.Initialize();
        MeasureIdle(application);
    }
    MainForm = nullptr;
    RegDeleteTreeA(HKEY_CURRENT_USER, TypedUrlStore::TypedUrlsKeyPath);
    return 0;
}
