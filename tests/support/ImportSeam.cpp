#include "support/ImportSeam.h"

#include <stdexcept>
#include <string>

namespace {

template <typename T>
T* At(HMODULE module, DWORD offset)
{
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + offset);
}

// The program's import table entry of `function` from `dll`, found by name.
void** ImportEntry(const char* dll, const char* function)
{
    const HMODULE module = GetModuleHandleW(nullptr);
    const auto* headers = At<IMAGE_NT_HEADERS>(module, static_cast<DWORD>(At<IMAGE_DOS_HEADER>(module, 0)->e_lfanew));
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* library = At<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); library->Name; ++library) {
        if (lstrcmpiA(At<char>(module, library->Name), dll) != 0)
            continue;
        // These tables run in parallel: the first keeps the names, the second the addresses the
        // loader filled in, so both must step together.
        auto* name = At<IMAGE_THUNK_DATA>(module, library->OriginalFirstThunk);
        auto* bound = At<IMAGE_THUNK_DATA>(module, library->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++bound) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal))
                continue;
            const auto* byName = At<IMAGE_IMPORT_BY_NAME>(module, static_cast<DWORD>(name->u1.AddressOfData));
            if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&bound->u1.Function);
        }
    }
    throw std::logic_error(std::string("the program does not import ") + function + " from " + dll);
}

}  // namespace

// entry_ is declared before original_, so it is already set when read here.
ImportSeam::ImportSeam(const char* dll, const char* function, const void* replacement)
    : entry_(ImportEntry(dll, function)), original_(*entry_)
{
    Write(replacement);
}

ImportSeam::~ImportSeam() { Write(original_); }

void ImportSeam::Write(const void* target)
{
    DWORD protection = 0;
    VirtualProtect(entry_, sizeof *entry_, PAGE_READWRITE, &protection);
    InterlockedExchangePointer(entry_, const_cast<void*>(target));  // whole, for a thread calling through it
    VirtualProtect(entry_, sizeof *entry_, protection, &protection);
}
