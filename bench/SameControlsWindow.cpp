// The start-up floor that counts: a program with Tavrel's resources (its
// manifest among them), its static runtime, and the windows Tavrel opens: an
// application window that carries the taskbar button and owns a main window
// like Tavrel's, of the same size, menu bar and font, with an owner-drawn
// list box of no lines filling the client area.
#include <windows.h>
#include <commctrl.h>

#include <initializer_list>

namespace {

// Builds the menu bar, an owner window and the main window with its list, then pumps messages
// until the main window is destroyed. The list's handle is shared through one variable: wWinMain
// sets it, and WindowProc reads it to stretch the list over the client area at each WM_SIZE. The
// list is created before the main window is first shown, so the sizing that comes with showing
// finds it.
struct DropDown {
    const wchar_t* caption;
    std::initializer_list<const wchar_t*> entries;  // null: a separator
};

HMENU MenuBar()
{
    const DropDown dropDowns[] = {
        {L"文件(&F)", {L"保存(&S)...\tCtrl+S", nullptr, L"退出(&X)\tAlt+F4"}},
        {L"编辑(&E)", {L"删除(&D)\tDel", L"添加(&A)...", nullptr, L"全选(&A)\tCtrl+A", L"全部不选(&N)", L"反选"}},
        {L"帮助(&H)", {L"关于(&A)...\tF1"}},
    };
    HMENU bar = CreateMenu();
    // Numbers run on through all the drop-downs and separators take none: 保存 is 1, 退出 2, 删除 3, and
    // 关于 ends at 8.
    UINT command = 1;
    for (const DropDown& dropDown : dropDowns) {
        HMENU menu = CreatePopupMenu();
        for (const wchar_t* entry : dropDown.entries) {
            if (entry)
                AppendMenuW(menu, MF_STRING, command++, entry);
            else
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        }
        // With MF_POPUP the id argument carries the submenu's handle, and destroying the bar then
        // destroys the submenu too.
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), dropDown.caption);
    }
    return bar;
}

HWND list = nullptr;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        MoveWindow(list, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"SameControlsWindow";
    RegisterClassW(&windowClass);
    WNDCLASSW applicationClass = windowClass;
    // Default handling posts no WM_QUIT, so the loop's end hangs on the main window alone.
    applicationClass.lpfnWndProc = DefWindowProcW;
    applicationClass.lpszClassName = L"SameControlsApplication";
    RegisterClassW(&applicationClass);
    const int centreX = GetSystemMetrics(SM_CXSCREEN) / 2, centreY = GetSystemMetrics(SM_CYSCREEN) / 2;
    HWND application = CreateWindowW(applicationClass.lpszClassName, L"SameControls",
                                     WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS, centreX,
                                     centreY, 0, 0, nullptr, nullptr, instance, nullptr);
    // For an overlapped window the parent argument names its owner. The menu bar now belongs to
    // the window and is destroyed with it.
    HWND window = CreateWindowW(windowClass.lpszClassName, L"SameControls", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                CW_USEDEFAULT, CW_USEDEFAULT, 315, 266, application, MenuBar(), instance, nullptr);
    LOGFONTW description{};
    // A negative height asks for 12-pixel characters; a positive one would measure the whole cell.
    description.lfHeight = -12;
    description.lfCharSet = GB2312_CHARSET;
    lstrcpynW(description.lfFaceName, L"宋体", LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&description);
    // LBS_NODATA needs a fixed-height owner-drawn list without strings or sorting.
    // LBS_NOINTEGRALHEIGHT stops the list from shrinking to whole rows.
    list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED |
                               LBS_NODATA | LBS_NOINTEGRALHEIGHT,
                           0, 0, 307, 212, window, nullptr, instance, nullptr);
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(list, LB_SETITEMHEIGHT, 0, 12);
    // Shown without activation, which is left to the main window.
    ShowWindow(application, SW_SHOWNOACTIVATE);
    ShowWindow(window, show);
    UpdateWindow(window);
    SetFocus(list);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // WM_SETFONT hands over no ownership, so the font is deleted only after the loop.
    DeleteObject(font);
    return 0;
}
