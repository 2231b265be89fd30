#pragma once
// Replacements for the registry accessor's seams (TRegistry::setValue,
// TRegistry::deleteValue) that refuse every write or delete, as a key the
// user may not change does.

#include <windows.h>

inline LSTATUS APIENTRY RefuseWrite(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD) { return ERROR_ACCESS_DENIED; }
inline LSTATUS APIENTRY RefuseDelete(HKEY, LPCWSTR) { return ERROR_ACCESS_DENIED; }
