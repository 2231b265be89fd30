// The watch's thread and the handover between two threads, on their own:
// kernel events signalled by the test, the program's thread pumping its
// messages as the message loop does.

#include "support/ImportSeam.h"
#include "support/Ui.h"
#include "sys/EventWatch.h"
#include "sys/HandOver.h"
#include "sys/Handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

namespace {

// A writer that never pauses keeps an event signalled: the watch's own
// events (the settled step asked for, the stop) still get through.
TEST(EventWatchTest, AnEventSignalledWithoutPauseStarvesNeitherTheSettledStepNorTheStop)
{
    const KernelHandle always(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        while (writing)
            SetEvent(always.get());  // as soon as the watch's thread has cleared it
    });
    std::atomic<int> settledSteps{0};
    TEventWatch::InThread inThread;
    inThread.atSignal = [](size_t) -> DWORD { return 0; };
    inThread.onceSettled = [&] { ++settledSteps; };
    int settled = 0;
    {
        TEventWatch watch({always.get()}, std::move(inThread), 10, 50);
        watch.OnSettled = [&] { ++settled; };
        // The burst is settled by its longest wait, while the loop runs.
        EXPECT_TRUE(PumpUntil([&] { return settled >= 1; }, 3000)) << "the settled step was never run";
        EXPECT_GE(settledSteps, 1);
    }  // and the thread stops
    writing = false;
    writer.join();
}

// A signal that comes while the watch's thread is busy (its settled step
// runs) waits for it in the event. The program's thread looking at it there
// (a command asking whether a write is unheard) leaves it for the thread to
// take: otherwise the thread never wakes for that write.
TEST(EventWatchTest, ASignalThatTheProgramLooksAtIsStillTheThreadsToTake)
{
    const KernelHandle written(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const KernelHandle settling(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const KernelHandle goOn(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    TEventWatch::InThread inThread;
    inThread.atSignal = [](size_t) -> DWORD { return 0; };
    inThread.onceSettled = [&] {
        SetEvent(settling.get());
        WaitForSingleObject(goOn.get(), 5000);
    };
    TEventWatch watch({written.get()}, std::move(inThread), 10, 50);
    SetEvent(written.get());
    ASSERT_TRUE(PumpUntil([&] { return WaitForSingleObject(settling.get(), 0) == WAIT_OBJECT_0; }, 3000))
        << "the first signal never settled";
    ASSERT_EQ(watch.Signals(), 1u);
    SetEvent(written.get());  // while the thread is in its settled step
    EXPECT_TRUE(watch.Unheard());
    SetEvent(goOn.get());
    EXPECT_TRUE(PumpUntil([&] { return watch.Signals() == 2; }, 3000)) << "the signal looked at was lost";
}

// A writer faster than the quiet pause, heard again only once the program's
// thread was held past the longest wait: the burst settles at once then, the
// timer set before not put off by the later signals.
TEST(EventWatchTest, ABurstHeardPastItsLongestWaitSettlesWhileTheWriterGoesOn)
{
    const KernelHandle written(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    TEventWatch::InThread inThread;
    inThread.atSignal = [](size_t) -> DWORD { return 0; };
    constexpr unsigned quietMs = 100, longestMs = 200;
    TEventWatch watch({written.get()}, std::move(inThread), quietMs, longestMs);
    bool settled = false;
    watch.OnSettled = [&] { settled = true; };
    SetEvent(written.get());
    ASSERT_TRUE(PumpUntil([&] { return watch.Signals() == 1; }, 3000));
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        while (writing) {
            SetEvent(written.get());
            Sleep(10);
        }
    });
    Sleep(2 * longestMs);  // the program's thread busy past the longest wait
    EXPECT_TRUE(PumpUntil([&] { return settled; }, 3000)) << "the writer put the settle off";
    writing = false;
    writer.join();
}

// The program's clock, held still but for a step at each reading.
std::atomic<DWORD> clockNow{0};
DWORD WINAPI SteppingClock() { return clockNow += 10; }

// A command waits for a burst's quiet pause, not for its longest wait: on a
// clock that moves only as it is read, the burst settles long before the
// longest wait's end.
TEST(EventWatchTest, ACommandWaitsForTheQuietPauseOnly)
{
    const ImportSeam clock("kernel32.dll", "GetTickCount", reinterpret_cast<const void*>(&SteppingClock));
    const KernelHandle written(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    constexpr unsigned quietMs = 100, longestMs = 10000;
    TEventWatch::InThread inThread;
    inThread.atSignal = [](size_t) -> DWORD { return 0; };
    TEventWatch watch({written.get()}, std::move(inThread), quietMs, longestMs);
    DWORD settledAt = 0;
    watch.OnSettled = [&] { settledAt = clockNow; };
    SetEvent(written.get());
    // Heard first: the thread takes the signal a moment after the event has it.
    ASSERT_TRUE(PumpUntil([&] { return watch.Settling(); }, 3000)) << "the signal was never heard";
    const DWORD signalled = clockNow;
    watch.SettleNow();
    ASSERT_NE(settledAt, 0u) << "the burst was never settled";
    EXPECT_LT(settledAt - signalled, longestMs / 2);
}

// Two reads handed over before the other thread takes either: it gets the
// newer, and the older goes.
TEST(HandOverTest, TheObjectPutLastIsTakenAndTheOneBeforeItGoes)
{
    struct Counted {
        int value;
        int* alive;
        Counted(int v, int* a) : value(v), alive(a) { ++*alive; }
        ~Counted() { --*alive; }
    };
    int alive = 0;
    {
        HandOver<Counted> handOver;
        handOver.Put(std::make_unique<Counted>(1, &alive));
        handOver.Put(std::make_unique<Counted>(2, &alive));
        EXPECT_EQ(alive, 1) << "the older object was kept";
        const std::unique_ptr<Counted> taken = handOver.Take();
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->value, 2);
        EXPECT_FALSE(handOver.Take());
        handOver.Put(std::make_unique<Counted>(3, &alive));
    }
    EXPECT_EQ(alive, 0) << "an object left in the handover outlived it";
}

}  // namespace
