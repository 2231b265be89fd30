// The supports that hold the program to rules of Windows that Wine keeps
// only in part, each checked on its own: the rights of registry handles and
// the clock of a key's last write.

#include "support/RegistryContents.h"
#include "support/RegistryRights.h"
#include "support/ScratchRegistry.h"
#include "support/WindowsClock.h"
#include "sys/Handles.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

const char* const keyPath = "Software\\TavrelRules";

struct RightsCase {
    const char* name;
    REGSAM opened;
    std::function<LSTATUS(HKEY)> call;
    bool allowed;
};

void PrintTo(const RightsCase& rightsCase, std::ostream* out) { *out << rightsCase.name; }

LSTATUS QueryInfo(HKEY key)
{
    DWORD values = 0;
    return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                            nullptr, nullptr);
}

LSTATUS Notify(HKEY key)
{
    const KernelHandle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    return RegNotifyChangeKeyValue(key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, event.get(), TRUE);
}

LSTATUS QueryValue(HKEY key)
{
    DWORD size = 0;
    return RegQueryValueExW(key, L"v", nullptr, nullptr, nullptr, &size);
}

LSTATUS SetValue(HKEY key)
{
    const DWORD one = 1;
    return RegSetValueExW(key, L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
}

const RightsCase rightsCases[] = {
    {"QueryingTheKeyNeedsTheQueryRight", KEY_NOTIFY, QueryInfo, false},
    {"QueryingTheKeyWithIt", KEY_QUERY_VALUE, QueryInfo, true},
    {"WatchingNeedsTheNotifyRight", KEY_QUERY_VALUE, Notify, false},
    {"WatchingWithIt", KEY_NOTIFY, Notify, true},
    {"ReadingAValueNeedsTheQueryRight", KEY_NOTIFY | KEY_SET_VALUE, QueryValue, false},
    {"WritingNeedsTheSetRight", KEY_QUERY_VALUE | KEY_NOTIFY, SetValue, false},
    {"WritingWithIt", KEY_SET_VALUE, SetValue, true},
};

class RightsTest : public testing::TestWithParam<RightsCase> {
protected:
    ScratchRegistry scratch_;
};

// A call without the right Windows requires is refused as Windows refuses
// it, and fails the test that made it; one with the right goes through.
TEST_P(RightsTest, ACallIsRefusedExactlyWhenWindowsWouldRefuseIt)
{
    const RightsCase& rightsCase = GetParam();
    SeedKey(keyPath, {{"v", Sz("x")}});
    const RegistryKey key = OpenKey(keyPath, rightsCase.opened);
    ASSERT_TRUE(key);
    LSTATUS status = ERROR_SUCCESS;
    if (rightsCase.allowed) {
        status = rightsCase.call(key.get());
        EXPECT_EQ(status, ERROR_SUCCESS);
    } else {
        EXPECT_NONFATAL_FAILURE(status = rightsCase.call(key.get()), "Windows refuses it with ERROR_ACCESS_DENIED");
        EXPECT_EQ(status, ERROR_ACCESS_DENIED);
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, RightsTest, testing::ValuesIn(rightsCases),
                         [](const auto& test) { return std::string(test.param.name); });

ULONGLONG LastWrite(const char* path)
{
    const RegistryKey key = OpenKey(path, KEY_QUERY_VALUE);
    FILETIME time{};
    RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, &time);
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Writes back to back share the time of the tick they fell in: no more
// times than ticks went by, each at a tick.
TEST(WindowsClockTest, AKeysLastWriteMovesOnceATick)
{
    const ScratchRegistry scratch;
    SeedKey(keyPath, {});
    const RegistryKey key = OpenKey(keyPath, KEY_SET_VALUE);
    std::set<ULONGLONG> times;
    // The ticks that the writes fell in, on the clock the registry stamps them by.
    const auto now = [] {
        FILETIME time{};
        GetSystemTimeAsFileTime(&time);
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    const ULONGLONG start = now();
    for (DWORD write = 0; write < 200; ++write) {
        RegSetValueExW(key.get(), L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&write), sizeof write);
        times.insert(LastWrite(keyPath));
    }
    const ULONGLONG ticks = now() / WindowsClock::tick - start / WindowsClock::tick + 1;
    EXPECT_LE(times.size(), ticks) << "200 writes in " << ticks << " ticks";
    for (const ULONGLONG time : times)
        EXPECT_EQ(time % WindowsClock::tick, 0u);
}

}  // namespace
