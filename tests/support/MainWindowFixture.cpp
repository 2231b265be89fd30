/*
 * Runs the program's own application object and forms inside the test over whatever the scratch
 * registry holds. StartOver seeds the key before the forms exist, StartWithoutKey leaves it out,
 * and both end in Launch, which waits until the window can take input and its keys are watched.
 * The other members reach the list through the global MainForm, so they need a launch before them.
 */
#include "support/MainWindowFixture.h"

#include "app/About.h"
#include "app/Add.h"
#include "app/Startup.h"

// Numbering starts at 1: {"a", "b"} gives url1 = a and url2 = b. No texts give no values, though
// StartOver still creates the key.
KeyContents TypedUrlRun(const std::vector<std::string>& texts)
{
    KeyContents values;
    for (size_t index = 0; index < texts.size(); ++index)
        values["url" + std::to_string(index + 1)] = Sz(texts[index]);
    return values;
}

bool WaitUntilTheKeysAreWatched()
{
    return PumpUntil([] {
        const TEventWatch* writes = MainForm->History().Writes();
        return !writes || writes->Started();
    });
}

// Take `signals` before the write. Comparing with != rather than > still works once the unsigned
// count wraps. Writes() is dereferenced unchecked, so the window must be following its keys.
bool FollowedSince(unsigned signals, DWORD withinMs)
{
    const TEventWatch& writes = *MainForm->History().Writes();
    return PumpUntil([&] { return writes.Signals() != signals && !writes.Unheard() && !writes.Settling(); },
                     withinMs);
}

MainWindowTest::~MainWindowTest()
{
    // scratch_ is a member and outlives this body, so registry calls made while the application
    // goes still land in the scratch key.
    application_.reset();
    MainForm = nullptr;
    AboutForm = nullptr;
    AddForm = nullptr;
    ShellOpened().clear();
}

void MainWindowTest::StartOver(const KeyContents& values)
{
    SeedKey(typedUrlsPath, values);
    Launch();
}

void MainWindowTest::StartWithoutKey() { Launch(); }

void MainWindowTest::Launch()
{
    ShellOpened().clear();
    application_ = std::make_unique<TApplication>();
    application_->Initialize();
    application_->SetTitle(L"Tavrel");
    CreateForms(*application_);
    application_->ShowMainForm();
    // Keys and clicks go to it once it is the foreground window, with the
    // focus in it, and has handled what its showing posted.
    if (foreground_) {
        // IsChild is false for the main window itself, so the focus must have reached a control
        // inside it.
        SetForegroundWindow(Main());
        if (!PumpUntil([this] { return GetForegroundWindow() == Main() && IsChild(Main(), GetFocus()); }))
            ADD_FAILURE() << "the main window never came to the foreground with the focus";
    }
    ProcessMessages();
    // The keys are watched before the test goes on (following starts once
    // the window is idle), so that no seam the test puts in later changes
    // under the watch's thread while it first watches them.
    if (waitForTheWatch_ && !WaitUntilTheKeysAreWatched())
        ADD_FAILURE() << "the keys were never watched";
}

std::vector<std::string> MainWindowTest::Lines() const
{
    std::vector<std::string> lines;
    for (size_t index = 0; index < List().Count(); ++index)
        lines.emplace_back(List().LineText(index).ansiBytes);
    return lines;
}

std::vector<bool> MainWindowTest::Marks() const
{
    std::vector<bool> marks;
    for (size_t index = 0; index < List().Count(); ++index)
        marks.push_back(List().Checked(index));
    return marks;
}

// In the list's client coordinates: an item from top 16 to bottom 32 gives y = 24.
POINT MainWindowTest::CheckBoxOf(int index) const
{
    RECT item{};
    SendMessageW(ListWindow(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    return {item.left + 7, (item.top + item.bottom) / 2};
}

POINT MainWindowTest::TextOf(int index) const
{
    RECT item{};
    SendMessageW(ListWindow(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    return {item.left + 60, (item.top + item.bottom) / 2};
}

void MainWindowTest::Tick(std::initializer_list<int> lines)
{
    for (int line : lines)
        ClickAt(ListWindow(), CheckBoxOf(line));
}

bool MainWindowTest::InModal(HWND (*dialog)(), const std::function<void()>& open, const std::function<void()>& script)
{
    // Set up before open(), because opening a modal dialog returns only after it has closed.
    ModalScript modal(dialog, script);
    open();
    EXPECT_TRUE(modal.Ran()) << "the dialog did not open";
    Pump(100);
    return modal.ClosedByItself();
}
