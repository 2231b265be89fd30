#pragma once
// Move-only owners of the program's handles: registry keys, files, windows,
// menus, accelerator tables, icons and GDI objects. Each releases its handle when
// it goes; nothing else closes, destroys or deletes one.

#include <windows.h>

#include <utility>

template <typename Handle, typename Release>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Gives the handle up without releasing it: someone else owns it now, or it is gone.
    Handle release() { return std::exchange(handle_, nullptr); }
    void reset(Handle handle = nullptr)
    {
        if (handle_)
            Release{}(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = nullptr;
};

struct CloseRegistryKey {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
struct CloseKernelHandle {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
struct DestroyWindowHandle {
    void operator()(HWND window) const { DestroyWindow(window); }
};
struct DestroyMenuHandle {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
struct DestroyAcceleratorHandle {
    void operator()(HACCEL table) const { DestroyAcceleratorTable(table); }
};
struct DestroyIconHandle {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct DeleteGdiObject {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};

using RegistryKey = UniqueHandle<HKEY, CloseRegistryKey>;
// A file or other kernel object; "none" is null, so a failed CreateFileW
// (INVALID_HANDLE_VALUE) is taken in through KernelHandleFrom.
using KernelHandle = UniqueHandle<HANDLE, CloseKernelHandle>;
inline KernelHandle KernelHandleFrom(HANDLE handle)
{
    return KernelHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}
using WindowHandle = UniqueHandle<HWND, DestroyWindowHandle>;
using MenuHandle = UniqueHandle<HMENU, DestroyMenuHandle>;
using AcceleratorTable = UniqueHandle<HACCEL, DestroyAcceleratorHandle>;
using IconHandle = UniqueHandle<HICON, DestroyIconHandle>;
using Font = UniqueHandle<HFONT, DeleteGdiObject>;
using Bitmap = UniqueHandle<HBITMAP, DeleteGdiObject>;
