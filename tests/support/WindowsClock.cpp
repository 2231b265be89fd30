/*
 * Passes registry key queries through a wrapper that rounds the last-write time down to a whole
 * tick. The constructor makes the seam, then keeps the real function in a file-wide pointer, which
 * the wrapper calls first.
 */
#include "support/WindowsClock.h"

#include "support/ImportSeam.h"

#include <type_traits>

namespace {

// At file scope because the replacement is a plain function with no object to read it from.
decltype(&RegQueryInfoKeyW) queryInfo = nullptr;

// The time of the tick that the write fell in.
void ToTick(FILETIME& time)
{
    ULARGE_INTEGER value{};
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    // 400000 % 156250 is 87500, so 400000 becomes 312500; a whole multiple stays as it is.
    value.QuadPart -= value.QuadPart % WindowsClock::tick;
    time.dwLowDateTime = value.LowPart;
    time.dwHighDateTime = value.HighPart;
}

LSTATUS APIENTRY QueryInfoAtTheTick(HKEY key, LPWSTR className, LPDWORD classSize, LPDWORD reserved, LPDWORD subkeys,
                                     LPDWORD longestSubkey, LPDWORD longestClass, LPDWORD values,
                                     LPDWORD longestValueName, LPDWORD longestValueData, LPDWORD securityDescriptor,
                                     PFILETIME lastWrite)
{
    const LSTATUS status = queryInfo(key, className, classSize, reserved, subkeys, longestSubkey, longestClass, values,
                                     longestValueName, longestValueData, securityDescriptor, lastWrite);
    // Callers may pass null for a time they don't want, and a failed query has none to round.
    if (status == ERROR_SUCCESS && lastWrite)
        ToTick(*lastWrite);
    return status;
}

}  // namespace

struct WindowsClock::Seam {
    ImportSeam queryInfo{"advapi32.dll", "RegQueryInfoKeyW", reinterpret_cast<const void*>(&QueryInfoAtTheTick)};
};

WindowsClock::WindowsClock() : seam_(std::make_unique<Seam>())
{
    queryInfo = seam_->queryInfo.Original<std::remove_pointer_t<decltype(queryInfo)>>();
}

WindowsClock::~WindowsClock() { seam_.reset(); }
