// Saving the list: File → Save's writing of 100,000 lines against one plain
// write of the same bytes to the same folder, in the same run.

#include "BenchSupport.h"
#include "app/Main.h"
#include "app/Startup.h"
#include "forms/Application.h"
#include "support/ScratchRegistry.h"
#include "sys/Handles.h"

#include <algorithm>
#include <string>

namespace {

std::wstring BenchFile(const wchar_t* name)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + name;
}

void PlainWrite(const std::wstring& path, const std::string& bytes)
{
    const KernelHandle file = KernelHandleFrom(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

int main()
{
    ScratchRegistry scratch;  // the main window reads an empty history
    TApplication application;
    application.Initialize();
    CreateForms(application);

    constexpr int count = 100000;
    std::string bytes;
    {
        TCheckListBox::Update update(MainForm->UrlListCheckListBox);
        for (int index = 0; index < count; ++index) {
            MainForm->UrlListCheckListBox.Add(AnsiTextView(BenchAddress(index)));
            bytes += BenchAddress(index) + "\r\n";
        }
    }
    const std::wstring saved = BenchFile(L"tavrel-bench-save.txt"), plain = BenchFile(L"tavrel-bench-plain.txt");
    // A save takes a few milliseconds: each round saves and writes several
    // times, so that a scheduling hiccup is a small part of a round.
    constexpr int perRound = 8;
    PairedRatios pairs;
    for (int round = 0; round < 41; ++round)
        pairs.Measure(
            [&] {
                for (int time = 0; time < perRound; ++time)
                    MainForm->SaveList(saved);
            },
            [&] {
                for (int time = 0; time < perRound; ++time)
                    PlainWrite(plain, bytes);
            });
    PrintRatio("save-vs-write", pairs);
    std::printf("  save of %d lines (%zu bytes): %.4f s; plain write %.4f s\n", count, bytes.size(),
                pairs.Work() / perRound, pairs.Floor() / perRound);
    DeleteFileW(saved.c_str());
    DeleteFileW(plain.c_str());
    return 0;
}
