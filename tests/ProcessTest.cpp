// Tavrel.exe as its own process, driven from outside. It reads the real
// HKEY_CURRENT_USER, so these run only in the tests' private Wine prefix,
// whose http and https handlers record what they are given.

#include "support/BuildFolder.h"
#include "support/Lane.h"
#include "support/RegistryContents.h"
#include "support/RegistryLinks.h"
#include "support/TavrelProcess.h"
#include "support/Ui.h"
#include "sys/TextConversion.h"
#include "sys/Handles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ProcessTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!InPrivatePrefix())
            GTEST_SKIP() << "needs the tests' private Wine prefix";
        RegDeleteTreeA(HKEY_CURRENT_USER, typedUrlsPath);
        DeleteFileW(RecorderLog().c_str());
    }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, typedUrlsPath); }

    // A file of this lane's in a folder of the build.
    static std::wstring LaneFile(const std::wstring& folder, const std::wstring& name)
    {
        return BuildFolder() + L"\\" + folder + L"\\" + LaneFileName(name);
    }
    // As the recorder names it.
    static std::wstring RecorderLog() { return LaneFile(L"tools", L"shell-opened"); }
    static std::string Recorded() { return FileBytes(RecorderLog()); }
    static std::string FileBytes(const std::wstring& path)
    {
        const KernelHandle file = KernelHandleFrom(
            CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file)
            return {};
        char buffer[4096];
        DWORD read = 0;
        ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr);
        return std::string(buffer, read);
    }
    // Edit → 添加 by keys; the add dialog once it shows, or null.
    static HWND OpenAddDialog(const TavrelProcess& tavrel)
    {
        SendKeys({VK_MENU, 'E'});
        SendKeys({'A'});
        HWND dialog = nullptr;
        WaitUntil([&] { return (dialog = FindVisibleWindow(tavrel.Thread(), L"TavrelForm", tavrel.Window())); }, 20000);
        return dialog;
    }
    // The width of the program that this lane runs: 32 in the 32-bit lanes (x86-*).
    static int ExpectedBits() { return CurrentLane().rfind(L"x86-", 0) == 0 ? 32 : 64; }
};

TEST_F(ProcessTest, ListsTheHistoryOpensALineAndClosesCleanly)
{
    SeedKey(typedUrlsPath, {{"url1", Sz("http://first.example/")}, {"url2", Sz("www.second.example")}});
    TavrelProcess tavrel(SW_SHOWNORMAL);
    ASSERT_NE(tavrel.Window(), nullptr);
    EXPECT_EQ(tavrel.Bits(), ExpectedBits()) << "the lane's own program";
    EXPECT_EQ(SendMessageW(tavrel.List(), LB_GETCOUNT, 0, 0), 2);
    EXPECT_FALSE(IsZoomed(tavrel.Window()));

    SetForegroundWindow(tavrel.Window());
    RECT item{};
    SendMessageW(tavrel.List(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    DoubleClickAt(tavrel.List(), {item.left + 60, (item.top + item.bottom) / 2});
    WaitUntil([&] { return !Recorded().empty(); }, 20000);
    EXPECT_EQ(Recorded(), "http://first.example/\n");

    PostMessageW(tavrel.Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(tavrel.WaitForExit(30000), 0u);
    EXPECT_EQ(ReadKey(typedUrlsPath), (KeyContents{{"url1", Sz("http://first.example/")}, {"url2", Sz("www.second.example")}}));
}

// A person at the program: ticks a line and presses Del, adds an address
// through the add dialog.
TEST_F(ProcessTest, DeletesAndAddsByKeysAndClicks)
{
    SeedKey(typedUrlsPath, {{"url1", Sz("a.example")}, {"url2", Sz("b.example")}, {"url3", Sz("c.example")}});
    TavrelProcess tavrel(SW_SHOWNORMAL);
    ASSERT_NE(tavrel.Window(), nullptr);
    SetForegroundWindow(tavrel.Window());

    RECT item{};
    SendMessageW(tavrel.List(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    ClickAt(tavrel.List(), {item.left + 7, (item.top + item.bottom) / 2});
    Sleep(300);
    SendKeys({VK_DELETE});
    const KeyContents deleted{{"url1", Sz("a.example")}, {"url2", Sz("c.example")}};
    EXPECT_TRUE(WaitUntil([&] { return ReadKey(typedUrlsPath) == deleted; }, 20000)) << "Del of the ticked line";
    EXPECT_EQ(SendMessageW(tavrel.List(), LB_GETCOUNT, 0, 0), 2);

    const HWND dialog = OpenAddDialog(tavrel);
    ASSERT_TRUE(dialog) << "the add dialog";
    SendText(L"www.added.example");  // over the whole "http://", which the dialog selects
    Sleep(300);
    SendKeys({VK_MENU, 'A'});
    const KeyContents added{{"url1", Sz("a.example")}, {"url2", Sz("c.example")}, {"url3", Sz("www.added.example")}};
    EXPECT_TRUE(WaitUntil([&] { return ReadKey(typedUrlsPath) == added; }, 20000)) << "the added address";
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }, 20000));
    EXPECT_EQ(SendMessageW(tavrel.List(), LB_GETCOUNT, 0, 0), 3);

    PostMessageW(tavrel.Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(tavrel.WaitForExit(30000), 0u);
}

// The history's key left as a link to a key that is not there: no history,
// and a Del (then the add dialog, which shows that the Del was taken) leaves
// the program running.
TEST_F(ProcessTest, ADelOverALinkToAMissingKeyIsSurvived)
{
    const RegistryLink link(typedUrlsPath, "Software\\Microsoft\\Internet Explorer\\TypedURLsElsewhere");
    ASSERT_TRUE(link.Made());
    TavrelProcess tavrel(SW_SHOWNORMAL);
    ASSERT_NE(tavrel.Window(), nullptr);
    EXPECT_EQ(SendMessageW(tavrel.List(), LB_GETCOUNT, 0, 0), 0);
    SetForegroundWindow(tavrel.Window());
    SendKeys({VK_DELETE});
    const HWND dialog = OpenAddDialog(tavrel);
    EXPECT_TRUE(dialog) << "the add dialog, after the Del";
    EXPECT_EQ(tavrel.WaitForExit(0), STILL_ACTIVE);
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    PostMessageW(tavrel.Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(tavrel.WaitForExit(30000), 0u);
}

TEST_F(ProcessTest, SavesTheListThroughTheSaveDialog)
{
    if (const std::string reason = LeftOutUnderTheEmulator(); !reason.empty())
        GTEST_SKIP() << reason;
    SeedKey(typedUrlsPath, {{"url1", Sz("a.example")}, {"url2", Sz("http://b.example/")}});
    TavrelProcess tavrel(SW_SHOWNORMAL);
    ASSERT_NE(tavrel.Window(), nullptr);
    SetForegroundWindow(tavrel.Window());
    const std::wstring saved = LaneFile(L"tests", L"process-saved");
    DeleteFileW(saved.c_str());

    SendKeys({VK_CONTROL, 'S'});
    const auto shownDialog = [&] { return FindVisibleWindow(tavrel.Thread(), L"#32770"); };
    ASSERT_TRUE(WaitUntil([&] { return shownDialog() != nullptr; }, 20000)) << "the save dialog";
    // Typed once the dialog's file name box has the focus, and Enter once it
    // holds the whole name: under load the dialog takes a while to get ready.
    HWND nameBox = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        GUITHREADINFO focus{};
        focus.cbSize = sizeof focus;
        nameBox = GetGUIThreadInfo(tavrel.Thread(), &focus) ? focus.hwndFocus : nullptr;
        return nameBox && ClassOf(nameBox) == L"Edit" && IsChild(shownDialog(), nameBox);
    }, 20000)) << "the file name box";
    SendText(saved);
    const auto typed = [&] {
        wchar_t text[MAX_PATH] = L"";
        SendMessageTimeoutW(nameBox, WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                            nullptr);
        return std::wstring(text);
    };
    ASSERT_TRUE(WaitUntil([&] { return typed() == saved; }, 20000)) << WideToUtf8(typed());
    SendKeys({VK_RETURN});
    // The program writes the file once the dialog has returned: what is
    // awaited is that no dialog of its thread is up any more, whichever
    // window the system made for it, and the file as written.
    EXPECT_TRUE(WaitUntil([&] { return shownDialog() == nullptr; }, 20000))
        << "still up: \"" << WideToUtf8(WindowText(shownDialog())) << '"';
    EXPECT_TRUE(WaitUntil([&] { return FileBytes(saved) == "a.example\r\nhttp://b.example/\r\n"; }, 20000))
        << FileBytes(saved);
    DeleteFileW(saved.c_str());

    PostMessageW(tavrel.Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(tavrel.WaitForExit(30000), 0u);
}

TEST_F(ProcessTest, OpensInTheWindowStateItWasStartedWith)
{
    SeedKey(typedUrlsPath, {});
    {
        TavrelProcess maximised(SW_SHOWMAXIMIZED);
        ASSERT_NE(maximised.Window(), nullptr);
        EXPECT_TRUE(IsZoomed(maximised.Window()));
        PostMessageW(maximised.Window(), WM_CLOSE, 0, 0);
        EXPECT_EQ(maximised.WaitForExit(30000), 0u);
    }
    {
        TavrelProcess minimised(SW_SHOWMINIMIZED);
        ASSERT_NE(minimised.Window(), nullptr);
        EXPECT_TRUE(IsIconic(GetWindow(minimised.Window(), GW_OWNER)));
        EXPECT_FALSE(IsWindowVisible(minimised.Window()));
        PostMessageW(minimised.Window(), WM_CLOSE, 0, 0);
        EXPECT_EQ(minimised.WaitForExit(30000), 0u);
    }
}


// The add dialog up while the browser writes the run again and again (a
// longer or a shorter part of it, some writes close on one another): the program
// keeps running, the address is added after the run as it stands, and it
// ends cleanly. (Once, from outside, the 32-bit program under qemu-user was
// seen to end so.)
TEST_F(ProcessTest, TheAddDialogStaysUpWhileTheBrowserWrites)
{
    SeedKey(typedUrlsPath, {{"url1", Sz("a.example")}});
    TavrelProcess tavrel(SW_SHOWNORMAL);
    ASSERT_NE(tavrel.Window(), nullptr);
    SetForegroundWindow(tavrel.Window());
    const HWND dialog = OpenAddDialog(tavrel);
    ASSERT_TRUE(dialog) << "the add dialog";
    const auto run = [](int write) {
        KeyContents values;
        for (int n = 1; n <= 1 + write % 7; ++n)
            values["url" + std::to_string(n)] = Sz("w" + std::to_string(write) + "." + std::to_string(n));
        return values;
    };
    KeyContents added = ReadKey(typedUrlsPath).value_or(KeyContents{});  // what the run holds at the end
    for (int write = 0; write < 150; ++write) {
        const KeyContents values = run(write);
        SeedKey(typedUrlsPath, values);
        for (const auto& [name, value] : values)
            added[name] = value;
        Sleep(write % 3 == 0 ? 5 : 40);
        ASSERT_EQ(tavrel.WaitForExit(0), STILL_ACTIVE) << "the program ended at write " << write;
    }
    SendText(L"www.added.example");
    Sleep(300);
    SendKeys({VK_MENU, 'A'});
    added["url" + std::to_string(added.size() + 1)] = Sz("www.added.example");
    EXPECT_TRUE(WaitUntil([&] { return ReadKey(typedUrlsPath) == added; }, 20000)) << "the added address";
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }, 20000));
    PostMessageW(tavrel.Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(tavrel.WaitForExit(30000), 0u);
}

}  // namespace
