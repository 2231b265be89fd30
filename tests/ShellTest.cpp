// The shell's open verb as the program calls it, with the shell's function
// replaced by one that notes the thread's apartment while it runs.

#include "support/ImportSeam.h"
#include "sys/Shell.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct ShellCall {
    std::wstring verb, target;
    HRESULT apartment;  // CoGetApartmentType's answer during the call
    APTTYPE type;
};
std::vector<ShellCall> calls;

HINSTANCE WINAPI RecordingShellExecute(HWND, LPCWSTR verb, LPCWSTR target, LPCWSTR, LPCWSTR, INT)
{
    ShellCall call{verb, target, E_FAIL, APTTYPE_CURRENT};
    APTTYPEQUALIFIER qualifier{};
    call.apartment = CoGetApartmentType(&call.type, &qualifier);
    calls.push_back(call);
    return reinterpret_cast<HINSTANCE>(42);
}

const ImportSeam* procedures = nullptr;

FARPROC WINAPI ShellExecuteRecorded(HMODULE module, LPCSTR name)
{
    if (!IS_INTRESOURCE(name) && std::strcmp(name, "ShellExecuteW") == 0)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(RecordingShellExecute));
    return procedures->Original<decltype(GetProcAddress)>()(module, name);
}

// Whether the thread is in an apartment: joining it then only counts.
bool InAnApartment()
{
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    return CoGetApartmentType(&type, &qualifier) == S_OK;
}

class ShellTest : public testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    static void SetUpTestSuite()
    {
        seam = new ImportSeam("kernel32.dll", "GetProcAddress", reinterpret_cast<const void*>(ShellExecuteRecorded));
        procedures = seam;
    }
    static void TearDownTestSuite()
    {
        procedures = nullptr;
        delete seam;
    }
    static inline ImportSeam* seam = nullptr;
};

TEST_F(ShellTest, OpensTheTextInASingleThreadedApartmentAndLeavesItAfterwards)
{
    ASSERT_FALSE(InAnApartment());
    ShellOpen(L"http://\x4E2D.example/");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, L"open");
    EXPECT_EQ(calls[0].target, L"http://\x4E2D.example/");
    EXPECT_EQ(calls[0].apartment, S_OK);
    EXPECT_EQ(calls[0].type, APTTYPE_MAINSTA);
    EXPECT_FALSE(InAnApartment());
}

// A thread in an apartment already stays in it as often as it joined it.
TEST_F(ShellTest, AThreadInAnApartmentStaysInItAsOftenAsBefore)
{
    for (const DWORD model : {COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED}) {
        calls.clear();
        ASSERT_EQ(CoInitializeEx(nullptr, model), S_OK);
        ShellOpen(L"a");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].apartment, S_OK) << model;
        EXPECT_EQ(calls[0].type, model == COINIT_MULTITHREADED ? APTTYPE_MTA : APTTYPE_MAINSTA) << model;
        CoUninitialize();
        EXPECT_FALSE(InAnApartment()) << model;
    }
}

}  // namespace
