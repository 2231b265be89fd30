// The stack protector's guard, drawn from the system's random numbers
// before the runtime's own start-up code would draw it through a crypto
// provider: CryptAcquireContext loads the provider's DLL and reads its
// settings, a few milliseconds of every start. The runtime keeps a guard
// that is set already, and draws its own where this one could not be drawn.
// Only the program links it: a constructor that no one calls.

#include <windows.h>
#include <ntsecapi.h>

extern "C" void* __stack_chk_guard;

namespace {

// Before the constructors of the runtime's priority, and with no guard of
// its own, as it changes the guard.
__attribute__((constructor(101), no_stack_protector)) void DrawTheStackGuard()
{
    if (!RtlGenRandom(&__stack_chk_guard, sizeof __stack_chk_guard))
        __stack_chk_guard = nullptr;  // the runtime draws its own
}

}  // namespace
