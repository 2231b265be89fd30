// File → Save: the system's save dialog driven by keys from a second thread
// while the program waits in it, then the file on disk byte for byte, and
// the failures as the user meets them.

#include "support/MainWindowFixture.h"
#include "support/ScopedSeam.h"

#include "sys/FileStream.h"
#include "sys/TextConversion.h"
#include "sys/DeviceContext.h"
#include "sys/Handles.h"

#include <commdlg.h>

#include <optional>

namespace {

using Texts = std::vector<std::string>;

// Explorer-style save dialog controls.
constexpr int fileNameBox = 0x47c, fileTypeBox = 0x470;

// A folder of its own under the temporary folder, emptied and removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"tavrel-save-" + std::to_wstring(GetCurrentProcessId());
        Clear();
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~ScratchFolder() { Clear(); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }
    // A folder inside it, made now. Under Wine a name the Unix locale cannot
    // spell cannot be made at all, which says more than the save's error.
    std::wstring Folder(const std::wstring& name) const
    {
        if (!CreateDirectoryW(File(name).c_str(), nullptr)) {
            const DWORD error = GetLastError();
            if (error != ERROR_ALREADY_EXISTS)
                ADD_FAILURE() << "cannot make the folder " << WideToUtf8(name) << " (error " << error
                              << "); is the Unix locale of this run UTF-8?";
        }
        return File(name);
    }

private:
    void Clear() const { Remove(path_); }
    static void Remove(const std::wstring& folder)
    {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName, path = folder + L"\\" + name;
                if (name == L"." || name == L"..")
                    continue;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    Remove(path);
                } else {
                    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileW(path.c_str());
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring path_;
};

std::optional<std::string> FileBytes(const std::wstring& path)
{
    const KernelHandle file = KernelHandleFrom(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    const KernelHandle file = KernelHandleFrom(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string SavedForm(const Texts& lines)
{
    std::string bytes;
    for (const auto& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// What the save dialog offers when it opens.
struct DialogOffer {
    std::wstring path;  // the folder and the file name shown
    int filterIndex = -1;  // 0 for the first entry
};

DialogOffer ReadOffer(HWND dialog)
{
    DialogOffer offer;
    wchar_t path[MAX_PATH] = L"";
    SendMessageW(dialog, CDM_GETFILEPATH, MAX_PATH, reinterpret_cast<LPARAM>(path));
    wchar_t name[MAX_PATH] = L"";
    GetDlgItemTextW(dialog, fileNameBox, name, MAX_PATH);
    offer.path = name[0] ? path : L"";
    offer.filterIndex = static_cast<int>(SendDlgItemMessageW(dialog, fileTypeBox, CB_GETCURSEL, 0, 0));
    return offer;
}

// The top-left 32 × 32 pixels, where an image control draws its icon.
const RECT iconArea{0, 0, 32, 32};

// A system icon as an image control of ours draws it, on the button face.
std::vector<std::uint32_t> DrawnIcon(const wchar_t* icon)
{
    const WindowDC screen(nullptr);
    const MemoryDC memory(screen.get());
    const Bitmap bitmap(CreateCompatibleBitmap(screen.get(), 32, 32));
    const Selection selected(memory.get(), bitmap.get());
    FillRect(memory.get(), &iconArea, GetSysColorBrush(COLOR_BTNFACE));
    DrawIconEx(memory.get(), 0, 0, LoadIconW(nullptr, icon), 0, 0, 0, nullptr, DI_NORMAL);
    return PixelsOf(memory.get(), iconArea);
}

std::wstring IconShownBy(HWND image)
{
    const std::vector<std::uint32_t> shown = PixelsOf(WindowDC(image).get(), iconArea);
    if (shown == DrawnIcon(IDI_HAND))
        return L"error";
    return shown == DrawnIcon(IDI_WARNING) ? L"warning" : L"another";
}

// The child windows of a dialog of ours, read from another thread.
struct FormSeen {
    std::wstring caption;
    std::vector<std::wstring> texts;
    std::vector<LONG> buttonStyles;
    // The same when the focus has left the button, as it does when the user
    // turns to another window: a default button keeps its look.
    std::vector<LONG> buttonStylesWithoutFocus;
    std::wstring icon;
    RECT frame{};
    std::wstring fontFace;
    bool mainWindowEnabled = true;
};

BOOL CALLBACK CollectText(HWND child, LPARAM context)
{
    auto* seen = reinterpret_cast<FormSeen*>(context);
    if (ClassOf(child) == L"Button") {
        seen->buttonStyles.push_back(GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK);
        SendMessageW(child, WM_KILLFOCUS, 0, 0);
        seen->buttonStylesWithoutFocus.push_back(GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK);
        SendMessageW(child, WM_SETFOCUS, 0, 0);
    }
    if (ClassOf(child) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_OWNERDRAW)
        seen->icon = IconShownBy(child);
    if (!WindowText(child).empty())
        seen->texts.push_back(WindowText(child));
    return TRUE;
}

FormSeen ReadForm(HWND form, HWND mainWindow)
{
    FormSeen seen;
    seen.caption = WindowText(form);
    EnumChildWindows(form, CollectText, reinterpret_cast<LPARAM>(&seen));
    GetWindowRect(form, &seen.frame);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(GetWindow(form, GW_CHILD), WM_GETFONT, 0, 0)), sizeof font, &font);
    seen.fontFace = font.lfFaceName;
    seen.mainWindowEnabled = IsWindowEnabled(mainWindow) != FALSE;
    return seen;
}

class SaveTest : public MainWindowTest {
protected:
    // Presses Ctrl+S; `act` runs on a second thread with the save dialog as
    // soon as it is up, and must close it. Returns once the command is done.
    void SaveWith(const std::function<void(HWND dialog)>& act)
    {
        WindowWatcher watcher(L"#32770", act, 8000);
        PressKeys({VK_CONTROL, 'S'});
        ASSERT_TRUE(PumpUntil([&] { return watcher.Finished(); }, 10000)) << "the save dialog did not run";
        // The dialog ran inside the command, on this thread: the command has returned.
        ProcessMessages();
    }

    // Types the name into the dialog and presses Enter.
    static void Submit(const std::wstring& name)
    {
        SendText(name);
        Sleep(100);
        SendKeys({VK_RETURN});
    }

    // The same, for a name that the dialog takes at once.
    static void Choose(HWND dialog, const std::wstring& name)
    {
        Submit(name);
        WaitUntil([&] { return !IsWindowVisible(dialog); });
    }

    // The same, for an existing file: returns the dialog's replace prompt.
    HWND ChooseExisting(HWND dialog, const std::wstring& name) const
    {
        Submit(name);
        return Awaited(L"#32770", dialog);
    }

    static void Cancel(HWND dialog)
    {
        SendKeys({VK_ESCAPE});
        WaitUntil([&] { return !IsWindowVisible(dialog); });
    }

    // A window of the program's thread that comes up after the dialog.
    HWND Awaited(const wchar_t* className, HWND except = nullptr) const
    {
        HWND found = nullptr;
        WaitUntil([&] { return (found = FindVisibleWindow(uiThread_, className, except)) != nullptr; });
        return found;
    }

    const DWORD uiThread_ = GetCurrentThreadId();
    ScratchFolder folder_;
};

// --- the file ----------------------------------------------------------------

TEST_F(SaveTest, SavesEveryLineWithCrLfInListOrder)
{
    Start({"a", "b", "c"});
    Tick({1});
    const std::wstring file = folder_.File(L"list.txt");
    SaveWith([&](HWND dialog) { Choose(dialog, file); });
    EXPECT_EQ(FileBytes(file), std::string("a\r\nb\r\nc\r\n"));
    const DWORD attributes = GetFileAttributesW(file.c_str());
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u);
}

// A value may hold CR and LF bytes: it stays one line of the list, survives
// the deletion of the lines around it, and is saved as it is.
TEST_F(SaveTest, ALineHoldingCrOrLfStaysOneLineAndIsSavedAsItIs)
{
    Start({"x", "a\r\nb", "y", "c\nd\r", "z"});
    EXPECT_EQ(Lines(), (Texts{"x", "a\r\nb", "y", "c\nd\r", "z"}));
    Tick({0, 2});
    PressKeys({VK_DELETE});
    EXPECT_EQ(Lines(), (Texts{"a\r\nb", "c\nd\r", "z"}));
    EXPECT_EQ(ReadKey(typedUrlsPath), TypedUrlRun({"a\r\nb", "c\nd\r", "z"}));
    const std::wstring file = folder_.File(L"crlf.txt");
    SaveWith([&](HWND dialog) { Choose(dialog, file); });
    EXPECT_EQ(FileBytes(file), std::string("a\r\nb\r\nc\nd\r\r\nz\r\n"));
}

TEST_F(SaveTest, EmptyListGivesAnEmptyFile)
{
    Start({});
    const std::wstring file = folder_.File(L"empty.txt");
    SaveWith([&](HWND dialog) { Choose(dialog, file); });
    EXPECT_EQ(FileBytes(file), std::string());
}

TEST_F(SaveTest, NameWithoutExtensionGetsTheFirstFilterOnesAndReplacesTheFile)
{
    Start({"http://x.example/"});
    WriteFileBytes(folder_.File(L"list.txt"), std::string(100, 'o'));
    SaveWith([&](HWND dialog) {
        // The file exists: the dialog asks first.
        HWND prompt = ChooseExisting(dialog, folder_.File(L"list"));
        ASSERT_NE(prompt, nullptr);
        SendKeys({'Y'});
        WaitUntil([&] { return !IsWindowVisible(dialog); });
    });
    EXPECT_EQ(FileBytes(folder_.File(L"list.txt")), std::string("http://x.example/\r\n"));
    EXPECT_EQ(FileBytes(folder_.File(L"list")), std::nullopt);
}

TEST_F(SaveTest, DecliningToReplaceReturnsToTheDialog)
{
    Start({"new"});
    const std::wstring file = folder_.File(L"old.txt");
    WriteFileBytes(file, "old\r\n");
    bool backInDialog = false;
    SaveWith([&](HWND dialog) {
        HWND prompt = ChooseExisting(dialog, file);
        ASSERT_NE(prompt, nullptr);
        SendKeys({'N'});
        WaitUntil([&] { return !IsWindowVisible(prompt); });
        Sleep(200);
        backInDialog = IsWindowVisible(dialog) && !FindVisibleWindow(uiThread_, L"#32770", dialog);
        Cancel(dialog);
    });
    EXPECT_TRUE(backInDialog);
    EXPECT_EQ(FileBytes(file), std::string("old\r\n"));
}

TEST_F(SaveTest, NameAndFilterAreOfferedAgainAfterASaveNotAfterACancel)
{
    Start({"a"});
    const std::wstring file = folder_.File(L"chosen.log");
    DialogOffer first, second, third;
    SaveWith([&](HWND dialog) {
        first = ReadOffer(dialog);
        SendKeys({VK_MENU, 'T'});  // 文件类型(&T) / Save as &type
        SendKeys({VK_DOWN});
        Sleep(200);
        SendKeys({VK_MENU, 'N'});  // back to the file name
        Sleep(100);
        Choose(dialog, file);
    });
    EXPECT_EQ(FileBytes(file), std::string("a\r\n"));
    SaveWith([&](HWND dialog) {
        second = ReadOffer(dialog);
        SendKeys({VK_MENU, 'T'});
        SendKeys({VK_UP});
        Sleep(200);
        SendKeys({VK_MENU, 'N'});
        SendText(folder_.File(L"other"));
        Sleep(100);
        Cancel(dialog);
    });
    SaveWith([&](HWND dialog) {
        third = ReadOffer(dialog);
        Cancel(dialog);
    });
    EXPECT_EQ(first.path, L"");
    EXPECT_EQ(first.filterIndex, 0);
    EXPECT_EQ(second.path, file);
    EXPECT_EQ(second.filterIndex, 1);
    EXPECT_EQ(third.path, file) << "a cancelled dialog changes neither";
    EXPECT_EQ(third.filterIndex, 1);
    EXPECT_EQ(FileBytes(folder_.File(L"other.txt")), std::nullopt);
}

TEST_F(SaveTest, BytesComeOutAsTheyWereReadFromTheRegistry)
{
    // GBK for 中文网址, bytes that are no character in code page 936, and
    // every high byte in one line.
    std::string everyHighByte;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        everyHighByte += static_cast<char>(byte);
    const Texts seeded{"http://\xd6\xd0\xce\xc4.example/\xcd\xf8\xd6\xb7", "a\x80z\xff", everyHighByte};
    Start(seeded);
    if (GetACP() == 1252) {
        EXPECT_EQ(Lines(), seeded);
    }
    EXPECT_EQ(Lines()[0], seeded[0]);
    const std::wstring file = folder_.File(L"bytes.txt");
    SaveWith([&](HWND dialog) { Choose(dialog, file); });
    EXPECT_EQ(FileBytes(file), SavedForm(Lines()));
}

// Where people on a Chinese Windows save: the desktop of a user with a
// Chinese account name, and folders named in scripts that the running code
// page lacks (Korean and Greek under 936, Chinese under 1252).
TEST_F(SaveTest, SavesIntoFoldersNamedInAnyScript)
{
    Start({"a", "http://\xd6\xd0\xce\xc4.example/"});
    const std::wstring outside = GetACP() == 936 ? L"한국어 Ελληνικά" : L"张三的文件";
    for (const std::wstring& name : {std::wstring(L"张三"), std::wstring(L"桌面"), outside}) {
        const std::wstring file = folder_.Folder(name) + L"\\list.txt";
        std::wstring error;
        SaveWith([&](HWND dialog) {
            Choose(dialog, file);
            HWND box = nullptr;
            WaitUntil([&] { return (box = FindVisibleWindow(uiThread_, L"#32770", dialog)) != nullptr; }, 700);
            if (box)
                error = ReadAndClose(box, Main()).text;
        });
        EXPECT_EQ(error, L"") << WideToUtf8(name);
        EXPECT_EQ(FileBytes(file), SavedForm(Lines())) << WideToUtf8(name);
    }
}

// --- failures ------------------------------------------------------------------

TEST_F(SaveTest, MissingFolderShowsCannotCreateFileWithAPeriod)
{
    Start({"a"});
    const std::wstring file = folder_.File(L"missing\\list.txt");
    MessageBoxSeen seen;
    SaveWith([&](HWND dialog) {
        Choose(dialog, file);
        HWND box = Awaited(L"#32770", dialog);
        ASSERT_NE(box, nullptr);
        seen = ReadAndClose(box, Main());
    });
    EXPECT_EQ(seen.text, L"Cannot create file " + file + L".");
    EXPECT_EQ(seen.title, L"Tavrel");
    EXPECT_TRUE(seen.hasErrorIcon);
    EXPECT_FALSE(seen.mainWindowEnabled);
    // The name chosen is kept, although it could not be written.
    EXPECT_EQ(MainForm->SaveDialog1.FileName(), file);
}

TEST_F(SaveTest, FileHeldWithoutSharingCannotBeCreatedAndStaysAsItWas)
{
    Start({"a"});
    const std::wstring file = folder_.File(L"held.txt");
    WriteFileBytes(file, "held\r\n");
    KernelHandle held = KernelHandleFrom(
        CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    MessageBoxSeen seen;
    SaveWith([&](HWND dialog) {
        HWND prompt = ChooseExisting(dialog, file);
        ASSERT_NE(prompt, nullptr);
        SendKeys({'Y'});
        WaitUntil([&] { return !IsWindowVisible(dialog); });
        HWND box = Awaited(L"#32770", prompt);
        ASSERT_NE(box, nullptr);
        seen = ReadAndClose(box, Main());
    });
    held.reset();
    EXPECT_EQ(seen.text, L"Cannot create file " + file + L".");
    EXPECT_EQ(FileBytes(file), std::string("held\r\n"));
}

// A write that fails shows the message dialog of the save command.
class FailedWriteTest : public SaveTest {
protected:
    // Saves to `file` (which exists), reads the message dialog and closes it
    // by `close`, after checking that Esc leaves it open.
    FormSeen SaveAndReadMessage(const std::wstring& file, const std::function<void(HWND)>& close)
    {
        FormSeen seen;
        bool escLeftItOpen = false, closed = false;
        SaveWith([&](HWND dialog) {
            Submit(file);
            // An existing file is replaced once the dialog has asked.
            HWND prompt = nullptr, message = nullptr;
            WaitUntil([&] {
                prompt = FindVisibleWindow(uiThread_, L"#32770", dialog);
                message = FindVisibleWindow(uiThread_, L"TavrelForm", Main());
                return prompt || message;
            });
            if (prompt) {
                SendKeys({'Y'});
                message = Awaited(L"TavrelForm", Main());
            }
            ASSERT_NE(message, nullptr);
            Sleep(200);
            seen = ReadForm(message, Main());
            {
                KeysTaken taken(uiThread_);
                SendKeys({VK_ESCAPE});
                EXPECT_TRUE(taken.Handled(VK_ESCAPE, Main())) << "the program never had the Esc";
            }
            escLeftItOpen = IsWindowVisible(message) != FALSE;
            close(message);
            closed = WaitUntil([&] { return !IsWindowVisible(message); });
            if (!closed)
                PostMessageW(message, WM_CLOSE, 0, 0);
        });
        EXPECT_TRUE(escLeftItOpen) << "Esc does nothing";
        EXPECT_TRUE(closed);
        EXPECT_TRUE(IsWindowEnabled(Main()));
        return seen;
    }
};

void ExpectTheMessageDialog(const FormSeen& seen)
{
    EXPECT_EQ(seen.caption, L"Error");
    EXPECT_EQ(seen.texts, (std::vector<std::wstring>{L"保存文件时出错!", L"&Yes"}));
    EXPECT_EQ(seen.buttonStyles, std::vector<LONG>{BS_DEFPUSHBUTTON});
    EXPECT_EQ(seen.buttonStylesWithoutFocus, std::vector<LONG>{BS_DEFPUSHBUTTON}) << "&Yes is the default button";
    EXPECT_EQ(seen.icon, L"error");
    EXPECT_FALSE(seen.mainWindowEnabled);
    const int width = seen.frame.right - seen.frame.left, height = seen.frame.bottom - seen.frame.top;
    EXPECT_EQ(seen.frame.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(seen.frame.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    EXPECT_EQ(seen.fontFace, metrics.lfMessageFont.lfFaceName);
}

TEST_F(FailedWriteTest, FullDiskShowsTheMessageDialog)
{
    Start({"a", "b"});
    // The device that is always full, through the drive that maps the root;
    // the trailing dot keeps the dialog from adding an extension.
    const FormSeen seen = SaveAndReadMessage(L"Z:\\dev\\full.", [](HWND) { SendKeys({VK_RETURN}); });
    ExpectTheMessageDialog(seen);
    EXPECT_TRUE(IsWindowVisible(Main()));
}

// Writes half of what it is asked to and reports that.
BOOL WINAPI ShortWrite(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    return WriteFile(file, data, size / 2, written, overlapped);
}

TEST_F(FailedWriteTest, ShortWriteKeepsWhatWasWritten)
{
    Start({"abc", "def"});
    const std::wstring file = folder_.File(L"short.txt");
    WriteFileBytes(file, "previous contents\r\n");
    FormSeen seen;
    {
        ScopedSeam shortWrites(TFileStream::writeFile, ShortWrite);
        seen = SaveAndReadMessage(file, [](HWND) { SendKeys({VK_MENU, VK_F4}); });
    }
    ExpectTheMessageDialog(seen);
    EXPECT_EQ(FileBytes(file), std::string("abc\r\n"));
}

TEST_F(FailedWriteTest, MessageDialogClosesByItsCloseBox)
{
    Start({"abc"});
    const std::wstring file = folder_.File(L"short.txt");
    WriteFileBytes(file, "x");
    ScopedSeam shortWrites(TFileStream::writeFile, ShortWrite);
    SaveAndReadMessage(file, [](HWND message) { ClickAt(message, CloseBoxOf(message)); });
}

}  // namespace
