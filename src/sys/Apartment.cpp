/*
 * Joins and leaves through functions looked up in ole32.dll; without CoInitializeEx nothing is
 * joined.
 */
#include "sys/Apartment.h"

#include "sys/SystemLibrary.h"

#include <objbase.h>

SingleThreadedApartment::SingleThreadedApartment(DWORD flags)
{
    static auto* const coInitializeEx = SystemFunctionAs<decltype(CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    // S_FALSE, for a thread already in such an apartment, counts as success and needs its own
    // CoUninitialize.
    joined_ = coInitializeEx && SUCCEEDED(coInitializeEx(nullptr, COINIT_APARTMENTTHREADED | flags));
}

SingleThreadedApartment::~SingleThreadedApartment()
{
    static auto* const coUninitialize = SystemFunctionAs<decltype(CoUninitialize)>(L"ole32.dll", "CoUninitialize");
    if (joined_ && coUninitialize)
        coUninitialize();
}
