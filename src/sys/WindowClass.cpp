#include "sys/WindowClass.h"

#include "sys/Exceptions.h"

void RegisterWindowClassOnce(WNDCLASSEXW description)
{
    description.cbSize = sizeof description;
    description.hInstance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(description.hInstance, description.lpszClassName, &existing))
        return;
    if (!RegisterClassExW(&description))
        RaiseLastOSError();
}
