/*
 * Puts checking functions in front of the registry calls the program makes, both in its import
 * table and in TRegistry's own seams. Opening or creating a key stores its rights in rightsOf,
 * closing it removes them, and the other calls look them up in Allowed before going on to the
 * saved original. The originals, the map and the refusal count are globals, because a replacement
 * is a plain function with no object to reach; so only one RegistryRights may live at a time.
 */
#include "support/RegistryRights.h"

#include "support/ImportSeam.h"
#include "support/ScopedSeam.h"
#include "sys/Registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace {

// Guards rightsOf, as keys may be opened and closed on more than one thread. The refusal count is
// atomic and needs no lock.
std::mutex rightsLock;
std::map<HKEY, REGSAM> rightsOf;  // the keys opened while the check lives
std::atomic<unsigned> refusals{0};

// The rights a mask grants a key, with its generic rights mapped as the
// registry maps them.
REGSAM Granted(REGSAM access)
{
    // Generic bits are widened to the specific ones that Allowed tests: GENERIC_READ becomes
    // KEY_READ, which holds KEY_QUERY_VALUE and KEY_NOTIFY but not KEY_SET_VALUE.
    if (access & (MAXIMUM_ALLOWED | GENERIC_ALL))
        access |= KEY_ALL_ACCESS;
    if (access & GENERIC_READ)
        access |= KEY_READ;
    if (access & GENERIC_WRITE)
        access |= KEY_WRITE;
    if (access & GENERIC_EXECUTE)
        access |= KEY_EXECUTE;
    // The WOW64 flags choose a registry view and grant nothing, so they are left out of the
    // rights.
    return access & ~static_cast<REGSAM>(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
}

void Record(LSTATUS status, REGSAM access, const HKEY* key)
{
    // A failed open yields no handle to record.
    if (status != ERROR_SUCCESS || !key || !*key)
        return;
    const std::lock_guard<std::mutex> hold(rightsLock);
    // Assigning rather than inserting matters when the system reuses a handle value: the new key's
    // rights replace any left under it.
    rightsOf[*key] = Granted(access);
}

// Whether `key` has `right`; a call without it fails the test.
bool Allowed(HKEY key, REGSAM right, const char* call, const char* rightName)
{
    // Empty means the key was never recorded, which is different from a key recorded with no
    // rights. The value is copied out so that the lock is free before the failure is reported.
    std::optional<REGSAM> granted;
    {
        const std::lock_guard<std::mutex> hold(rightsLock);
        const auto found = rightsOf.find(key);
        if (found != rightsOf.end())
            granted = found->second;
    }
    // Every bit of `right` must be there. A key opened with KEY_READ (0x20019) passes for
    // KEY_QUERY_VALUE (0x1), but for KEY_SET_VALUE (0x2) the result is 0 and the call is refused.
    if (!granted || (*granted & right) == right)
        return true;
    ++refusals;
    std::ostringstream rights;
    rights << std::hex << "0x" << *granted;
    // ADD_FAILURE does not stop the test, so the caller goes on and has to handle the refusal it
    // gets.
    ADD_FAILURE() << call << " on a key opened with the rights " << rights.str() << ", without " << rightName
                  << ": Windows refuses it with ERROR_ACCESS_DENIED";
    return false;
}

// The system's functions, and what the accessor's seams held, behind the
// replacements.
decltype(&RegOpenKeyExA) openA;
decltype(&RegOpenKeyExW) openW;
decltype(&RegCreateKeyExA) createA;
decltype(&RegCreateKeyExW) createW;
decltype(&RegCloseKey) closeKey;
decltype(&RegQueryInfoKeyW) queryInfo;
decltype(&RegNotifyChangeKeyValue) notify;
decltype(&RegEnumValueA) enumA;
decltype(&RegEnumValueW) enumW;
decltype(&RegQueryValueExW) queryW;
decltype(&RegSetValueExA) setA;
decltype(&RegSetValueExW) setW;
decltype(&RegDeleteValueW) deleteW;
TRegistry::QueryValueFunction accessorQuery;
TRegistry::SetValueFunction accessorSet;
TRegistry::DeleteValueFunction accessorDelete;

// A call on a key that needs `Right`, handed on to the function in `Slot`
// when the key has it.
template <typename Function>
struct Checked;
// Splits the key off from the other parameters, so one template fits every function that takes an
// HKEY first and returns LSTATUS.
template <typename... Args>
struct Checked<LSTATUS(APIENTRY*)(HKEY, Args...)> {
    // Slot is the address of the global, read at each call, so the original can be filled in at
    // run time. Each set of arguments makes its own static function with the exact signature of
    // the one it replaces.
    template <LSTATUS(APIENTRY** Slot)(HKEY, Args...), REGSAM Right, const char* Name, const char* RightName>
    static LSTATUS APIENTRY Call(HKEY key, Args... args)
    {
        if (!Allowed(key, Right, Name, RightName))
            return ERROR_ACCESS_DENIED;
        return (*Slot)(key, args...);
    }
};

// Named arrays, because a string literal cannot be a template argument.
constexpr char queryValue[] = "KEY_QUERY_VALUE", setValue[] = "KEY_SET_VALUE", notifyRight[] = "KEY_NOTIFY";
constexpr char queryInfoName[] = "RegQueryInfoKeyW", notifyName[] = "RegNotifyChangeKeyValue",
               enumAName[] = "RegEnumValueA", enumWName[] = "RegEnumValueW", queryWName[] = "RegQueryValueExW",
               setAName[] = "RegSetValueExA", setWName[] = "RegSetValueExW", deleteWName[] = "RegDeleteValueW";

// Opening a key records the rights it was given; closing it forgets them.
LSTATUS Recorded(LSTATUS status, REGSAM access, const HKEY* key)
{
    // The system's call has already run as this function's argument, so `key` is filled in by now.
    Record(status, access, key);
    return status;
}

LSTATUS APIENTRY OpenA(HKEY parent, LPCSTR path, DWORD options, REGSAM access, PHKEY key)
{
    return Recorded(openA(parent, path, options, access, key), access, key);
}

LSTATUS APIENTRY OpenW(HKEY parent, LPCWSTR path, DWORD options, REGSAM access, PHKEY key)
{
    return Recorded(openW(parent, path, options, access, key), access, key);
}

LSTATUS APIENTRY CreateA(HKEY parent, LPCSTR path, DWORD reserved, LPSTR kind, DWORD options, REGSAM access,
                         const LPSECURITY_ATTRIBUTES security, PHKEY key, LPDWORD disposition)
{
    return Recorded(createA(parent, path, reserved, kind, options, access, security, key, disposition), access, key);
}

LSTATUS APIENTRY CreateW(HKEY parent, LPCWSTR path, DWORD reserved, LPWSTR kind, DWORD options, REGSAM access,
                         const LPSECURITY_ATTRIBUTES security, PHKEY key, LPDWORD disposition)
{
    return Recorded(createW(parent, path, reserved, kind, options, access, security, key, disposition), access, key);
}

LSTATUS APIENTRY Close(HKEY key)
{
    {
        // Forgotten before the close: once closed, the same handle value may go to a key opened on
        // another thread, and erasing then would drop the new key's rights and let its calls
        // through unchecked.
        const std::lock_guard<std::mutex> hold(rightsLock);
        rightsOf.erase(key);
    }
    return closeKey(key);
}

// The seam of an import the program has; none where it has not.
template <typename Function>
std::unique_ptr<ImportSeam> SeamOf(const char* function, Function& originalOut, Function replacement)
{
    try {
        auto seam = std::make_unique<ImportSeam>("advapi32.dll", function, reinterpret_cast<const void*>(replacement));
        originalOut = seam->Original<std::remove_pointer_t<Function>>();
        return seam;
    } catch (const std::logic_error&) {
        // The slot then stays null, which does no harm as no replacement is in place to call
        // through it.
        return nullptr;
    }
}

}  // namespace

// The accessor seams are optional because a ScopedSeam can be neither default-constructed nor
// copied; each is built in place once its original is saved.
struct RegistryRights::Seams {
    std::vector<std::unique_ptr<ImportSeam>> imports;
    std::optional<ScopedSeam<TRegistry::QueryValueFunction>> query;
    std::optional<ScopedSeam<TRegistry::SetValueFunction>> set;
    std::optional<ScopedSeam<TRegistry::DeleteValueFunction>> erase;
};

RegistryRights::RegistryRights() : seams_(std::make_unique<Seams>())
{
    const auto add = [this](std::unique_ptr<ImportSeam> seam) { seams_->imports.push_back(std::move(seam)); };
    add(SeamOf("RegOpenKeyExA", openA, &OpenA));
    add(SeamOf("RegOpenKeyExW", openW, &OpenW));
    add(SeamOf("RegCreateKeyExA", createA, &CreateA));
    add(SeamOf("RegCreateKeyExW", createW, &CreateW));
    add(SeamOf("RegCloseKey", closeKey, &Close));
    add(SeamOf("RegQueryInfoKeyW", queryInfo,
               &Checked<decltype(queryInfo)>::Call<&queryInfo, KEY_QUERY_VALUE, queryInfoName, queryValue>));
    add(SeamOf("RegNotifyChangeKeyValue", notify,
               &Checked<decltype(notify)>::Call<&notify, KEY_NOTIFY, notifyName, notifyRight>));
    add(SeamOf("RegEnumValueA", enumA, &Checked<decltype(enumA)>::Call<&enumA, KEY_QUERY_VALUE, enumAName, queryValue>));
    add(SeamOf("RegEnumValueW", enumW, &Checked<decltype(enumW)>::Call<&enumW, KEY_QUERY_VALUE, enumWName, queryValue>));
    add(SeamOf("RegQueryValueExW", queryW,
               &Checked<decltype(queryW)>::Call<&queryW, KEY_QUERY_VALUE, queryWName, queryValue>));
    add(SeamOf("RegSetValueExA", setA, &Checked<decltype(setA)>::Call<&setA, KEY_SET_VALUE, setAName, setValue>));
    add(SeamOf("RegSetValueExW", setW, &Checked<decltype(setW)>::Call<&setW, KEY_SET_VALUE, setWName, setValue>));
    // Deleting a value has no right of its own; it needs KEY_SET_VALUE, as setting one does.
    add(SeamOf("RegDeleteValueW", deleteW,
               &Checked<decltype(deleteW)>::Call<&deleteW, KEY_SET_VALUE, deleteWName, setValue>));
    // The accessor's seams hand on to what they held, which a test may set
    // to refuse some calls itself.
    accessorQuery = TRegistry::queryValue;
    accessorSet = TRegistry::setValue;
    accessorDelete = TRegistry::deleteValue;
    // Replaced only after the held functions are saved. The other way round, a slot would hold its
    // own check, and an allowed call would call itself without end.
    seams_->query.emplace(TRegistry::queryValue, &Checked<decltype(accessorQuery)>::Call<&accessorQuery, KEY_QUERY_VALUE,
                                                                                         queryWName, queryValue>);
    seams_->set.emplace(TRegistry::setValue,
                        &Checked<decltype(accessorSet)>::Call<&accessorSet, KEY_SET_VALUE, setWName, setValue>);
    seams_->erase.emplace(TRegistry::deleteValue, &Checked<decltype(accessorDelete)>::Call<&accessorDelete, KEY_SET_VALUE,
                                                                                          deleteWName, setValue>);
}

RegistryRights::~RegistryRights()
{
    // The seams come out before the map is emptied, so that no later open adds to it. Entries left
    // behind could be matched to reused handle values under the next check.
    seams_.reset();
    const std::lock_guard<std::mutex> hold(rightsLock);
    rightsOf.clear();
}

// A total for the whole process that is not reset between checks; compare it before and after the
// calls in question.
unsigned RegistryRights::Refusals() { return refusals; }
