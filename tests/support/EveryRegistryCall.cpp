#include "support/EveryRegistryCall.h"

#include "support/ImportSeam.h"
#include "support/ScopedSeam.h"
#include "sys/Registry.h"

#include <atomic>
#include <stdexcept>
#include <utility>

namespace {

// Read by every thread that calls the registry; the rest only by the one counted.
std::atomic<DWORD> countedThread{0};

struct Counting {
    int at = 0;
    int calls = 0;
    bool programWrote = false;
    bool inTheWrite = false;  // the write's own calls, inside one of the program's
    bool wrote = false;
    bool wroteAfterTheProgram = false;
    std::function<void()> write;
};
Counting counting;

bool Counted() { return GetCurrentThreadId() == countedThread && !counting.inTheWrite; }

void AtACall(bool programWrites)
{
    if (!Counted())
        return;
    if (programWrites)
        counting.programWrote = true;  // a write just before its first is among its writes
    if (++counting.calls == counting.at) {
        counting.inTheWrite = true;
        counting.write();
        counting.inTheWrite = false;
        counting.wrote = true;
        counting.wroteAfterTheProgram = counting.programWrote;
    }
}

struct Seams;
Seams* seams = nullptr;

LSTATUS APIENTRY Query(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS APIENTRY Set(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS APIENTRY Delete(HKEY key, LPCWSTR name);
LSTATUS APIENTRY Open(HKEY parent, LPCSTR path, DWORD options, REGSAM access, PHKEY key);
LSTATUS APIENTRY Info(HKEY key, LPWSTR className, LPDWORD classSize, LPDWORD reserved, LPDWORD subkeys,
                      LPDWORD longestSubkey, LPDWORD longestClass, LPDWORD values, LPDWORD longestValueName,
                      LPDWORD longestValueData, LPDWORD securityDescriptor, PFILETIME lastWrite);
LSTATUS APIENTRY Notify(HKEY key, BOOL subtree, DWORD filter, HANDLE event, BOOL async);
LSTATUS APIENTRY Close(HKEY key);

struct Seams {
    ScopedSeam<TRegistry::QueryValueFunction> query{TRegistry::queryValue, Query};
    ScopedSeam<TRegistry::SetValueFunction> set{TRegistry::setValue, Set};
    ScopedSeam<TRegistry::DeleteValueFunction> erase{TRegistry::deleteValue, Delete};
    ImportSeam open{"advapi32.dll", "RegOpenKeyExA", reinterpret_cast<const void*>(&Open)};
    ImportSeam info{"advapi32.dll", "RegQueryInfoKeyW", reinterpret_cast<const void*>(&Info)};
    ImportSeam notify{"advapi32.dll", "RegNotifyChangeKeyValue", reinterpret_cast<const void*>(&Notify)};
    ImportSeam close{"advapi32.dll", "RegCloseKey", reinterpret_cast<const void*>(&Close)};
};

LSTATUS APIENTRY Query(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    AtACall(false);
    return seams->query.Original()(key, name, reserved, type, data, size);
}
LSTATUS APIENTRY Set(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    AtACall(true);
    return seams->set.Original()(key, name, reserved, type, data, size);
}
LSTATUS APIENTRY Delete(HKEY key, LPCWSTR name)
{
    AtACall(true);
    return seams->erase.Original()(key, name);
}
LSTATUS APIENTRY Open(HKEY parent, LPCSTR path, DWORD options, REGSAM access, PHKEY key)
{
    AtACall(false);
    return seams->open.Original<decltype(RegOpenKeyExA)>()(parent, path, options, access, key);
}
LSTATUS APIENTRY Info(HKEY key, LPWSTR className, LPDWORD classSize, LPDWORD reserved, LPDWORD subkeys,
                      LPDWORD longestSubkey, LPDWORD longestClass, LPDWORD values, LPDWORD longestValueName,
                      LPDWORD longestValueData, LPDWORD securityDescriptor, PFILETIME lastWrite)
{
    AtACall(false);
    return seams->info.Original<decltype(RegQueryInfoKeyW)>()(key, className, classSize, reserved, subkeys,
                                                               longestSubkey, longestClass, values, longestValueName,
                                                               longestValueData, securityDescriptor, lastWrite);
}
LSTATUS APIENTRY Notify(HKEY key, BOOL subtree, DWORD filter, HANDLE event, BOOL async)
{
    AtACall(false);
    return seams->notify.Original<decltype(RegNotifyChangeKeyValue)>()(key, subtree, filter, event, async);
}
LSTATUS APIENTRY Close(HKEY key)
{
    AtACall(false);
    return seams->close.Original<decltype(RegCloseKey)>()(key);
}

}  // namespace

EveryRegistryCall::EveryRegistryCall()
{
    if (seams)
        throw std::logic_error("one EveryRegistryCall at a time");
    counting = {};
    seams = new Seams;
}

EveryRegistryCall::~EveryRegistryCall()
{
    Stop();
    delete std::exchange(seams, nullptr);
    counting = {};
}

// The thread is named last: until then nothing is counted.
void EveryRegistryCall::Count(int at, std::function<void()> write)
{
    countedThread = 0;
    counting = {};
    counting.at = at;
    counting.write = std::move(write);
    countedThread = GetCurrentThreadId();
}

void EveryRegistryCall::Stop() { countedThread = 0; }

bool EveryRegistryCall::Wrote() const { return counting.wrote; }

bool EveryRegistryCall::AmongTheProgramsWrites() const { return counting.wroteAfterTheProgram; }
