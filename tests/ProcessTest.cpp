// Tavrel.exe as its own process, driven from outside. It reads the real
// HKEY_CURRENT_USER, so these run only in the tests' private Wine prefix,
// whose http and https handlers record what they are given.

#include "support/BuildFolder.h"
#include "support/RegistryContents.h"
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

    // As the recorder names it.
    static std::wstring RecorderLog()
    {
        wchar_t lane[64] = L"";
        const bool inLane = GetEnvironmentVariableW(L"TAVREL_LANE", lane, 64) > 0;
        return BuildFolder() + L"\\tools\\" +
               (inLane ? L"shell-opened-" + std::wstring(lane) + L".txt" : L"shell-opened.txt");
    }
    static std::string Recorded()
    {
        const KernelHandle file = KernelHandleFrom(CreateFileW(
            RecorderLog().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file)
            return {};
        char buffer[4096];
        DWORD read = 0;
        ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr);
        return std::string(buffer, read);
    }
};

TEST_F(ProcessTest, ListsTheHistoryOpensALineAndClosesCleanly)
{
    SeedKey(typedUrlsPath, {{"url1", Sz("http://first.example/")}, {"url2", Sz("www.second.example")}});
    TavrelProcess tavrel(SW_SHOWNORMAL);
    ASSERT_NE(tavrel.Window(), nullptr);
    EXPECT_EQ(SendMessageW(tavrel.List(), LB_GETCOUNT, 0, 0), 2);
    EXPECT_FALSE(IsZoomed(tavrel.Window()));

    SetForegroundWindow(tavrel.Window());
    RECT item{};
    SendMessageW(tavrel.List(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    DoubleClickAt(tavrel.List(), {item.left + 60, (item.top + item.bottom) / 2});
    for (int wait = 0; wait < 100 && Recorded().empty(); ++wait)
        Sleep(50);
    EXPECT_EQ(Recorded(), "http://first.example/\n");

    PostMessageW(tavrel.Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(tavrel.WaitForExit(5000), 0u);
    EXPECT_EQ(ReadKey(typedUrlsPath), (KeyContents{{"url1", Sz("http://first.example/")}, {"url2", Sz("www.second.example")}}));
}

TEST_F(ProcessTest, OpensInTheWindowStateItWasStartedWith)
{
    SeedKey(typedUrlsPath, {});
    {
        TavrelProcess maximised(SW_SHOWMAXIMIZED);
        ASSERT_NE(maximised.Window(), nullptr);
        EXPECT_TRUE(IsZoomed(maximised.Window()));
        PostMessageW(maximised.Window(), WM_CLOSE, 0, 0);
        EXPECT_EQ(maximised.WaitForExit(5000), 0u);
    }
    {
        TavrelProcess minimised(SW_SHOWMINIMIZED);
        ASSERT_NE(minimised.Window(), nullptr);
        EXPECT_TRUE(IsIconic(GetWindow(minimised.Window(), GW_OWNER)));
        EXPECT_FALSE(IsWindowVisible(minimised.Window()));
        PostMessageW(minimised.Window(), WM_CLOSE, 0, 0);
        EXPECT_EQ(minimised.WaitForExit(5000), 0u);
    }
}

}  // namespace
