// A fault of the program's own that a 32-bit run shows as a jump to a
// wrong address, as the emulator's crashes under qemu-user do too: a
// stdcall function called as cdecl. It pops its arguments, the caller pops
// them again, and the return goes to what lies past them.
// tools/wine-run.sh must let this fail, and not run it again.

#include <windows.h>

#include <cstdio>

namespace {

BOOL WINAPI BothTrue(BOOL first, BOOL second) { return first && second; }

// The call as a cdecl caller makes it, written out: nothing but the stack
// pointer says where it returns to.
__attribute__((naked, noinline)) void CallAsCdecl(void*)
{
    asm("movl 4(%esp), %eax\n\t"
        "pushl $1\n\t"
        "pushl $1\n\t"
        "call *%eax\n\t"
        "addl $8, %esp\n\t"
        "ret");
}

}  // namespace

int main()
{
    std::puts("calling a stdcall function as cdecl");
    std::fflush(stdout);
    CallAsCdecl(reinterpret_cast<void*>(&BothTrue));
    std::puts("the stack held");
    return 0;
}
