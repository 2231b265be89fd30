#pragma once
// Starts the program's application and main window inside the test process,
// over a scratch registry seeded with the given TypedURLs values.

#include "app/Main.h"
#include "forms/Application.h"
#include "support/RecordingShell.h"
#include "support/RegistryContents.h"
#include "support/ScratchRegistry.h"
#include "support/TypedUrlsKey.h"
#include "support/Ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// url1 … urlN holding the given texts.
KeyContents TypedUrlRun(const std::vector<std::string>& texts);

// Until the main window's keys are watched (following starts once the window
// is idle), or it follows none; whether that came.
bool WaitUntilTheKeysAreWatched();

// Until the main window has heard of a write of the keys since it had heard
// of `signals` of them (TEventWatch::Signals) and followed it, within
// `withinMs`; whether it did.
bool FollowedSince(unsigned signals, DWORD withinMs = 5000);

class MainWindowTest : public testing::Test {
protected:
    ~MainWindowTest() override;

    void Start(const std::vector<std::string>& texts) { StartOver(TypedUrlRun(texts)); }
    void StartOver(const KeyContents& values);
    void StartWithoutKey();
    // Over the registry as the test left it.
    void Launch();

    TCheckListBox& List() const { return MainForm->UrlListCheckListBox; }
    HWND ListWindow() const { return List().Handle(); }
    HWND Main() const { return MainForm->Handle(); }
    std::vector<std::string> Lines() const;
    std::vector<bool> Marks() const;
    // The middle of line `index`'s check box, or of its text.
    POINT CheckBoxOf(int index) const;
    POINT TextOf(int index) const;
    void Tick(std::initializer_list<int> lines);
    // Opens `dialog` by `open` and runs `script` in it; returns whether the
    // dialog closed by what the script did.
    static bool InModal(HWND (*dialog)(), const std::function<void()>& open, const std::function<void()>& script);

    // Whether the main window must come to the foreground with the focus, as
    // keys and clicks need; a test that drives none runs beside others
    // without it.
    bool foreground_ = true;
    // Whether Launch waits until the watch's thread has first watched the keys.
    bool waitForTheWatch_ = true;
    ScratchRegistry scratch_;
    std::unique_ptr<TApplication> application_;
};
