// The main window's commands, its Help menu, the notification icon's mouse
// events and menu, and the list of open dialogs they use.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/dialogs/dialog_messages.h"
#include "app/help_menu.h"
#include "app/skin/skin_messages.h"
#include "app/tray_icon.h"
#include "platform/dialog.h"
#include "tests/app/main_window_fixture.h"

namespace corvane::app_test {
namespace {

using Commands = MainWindowTest;

// Returns once the window has handled the command. The id fills wParam alone, so the high word,
// which holds the notification code, is zero for the ids used here.
void command(Hwnd window, int id) { sendMessage(window, WM_COMMAND, static_cast<WPARAM>(id), 0); }

TEST_F(Commands, OkDoesNothingAndCancelEndsTheWindow) {
    start({Plugin::VetchDraw, Plugin::Alpha});
    // The handle is copied because it is still asked about after the window has gone.
    const Hwnd self = hwnd();
    command(self, IDOK);
    // Lets a close that was only posted take effect before the window is checked.
    pump();
    ASSERT_TRUE(isWindow(self)) << "IDOK closed the window";
    EXPECT_TRUE(onTaskbar());
    command(self, IDCANCEL);
    EXPECT_TRUE(pumpUntil([self] { return !isWindow(self); }));
}

// The minimize command keeps the taskbar button: only the title bar's and
// the system menu's minimize go to the notification area.
TEST_F(Commands, TheMinimizeCommandMinimizesOnTheTaskbar) {
    start({Plugin::VetchDraw});
    command(hwnd(), SC_MINIMIZE);
    pump();
    EXPECT_TRUE(isIconic(hwnd()));
    EXPECT_TRUE(isWindowVisible(hwnd()));
    // WS_EX_APPWINDOW is the style that gives a window its taskbar button. Being iconic alone
    // would not tell this state from a window put in the notification area.
    EXPECT_TRUE(getWindowLong(hwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
}

// SC_CLOSE comes as WM_COMMAND here, not as the WM_SYSCOMMAND that a system menu sends.
TEST_F(Commands, TheCloseCommandEndsTheWindow) {
    start({Plugin::VetchDraw});
    const Hwnd self = hwnd();
    command(self, SC_CLOSE);
    EXPECT_TRUE(pumpUntil([self] { return !isWindow(self); }));
}

TEST_F(Commands, TheSwitchCommandOfARowTurnsItsPlugInOffAndOn) {
    start({Plugin::VetchDraw, Plugin::Alpha, Plugin::Bravo});
    // Three plug-ins are started but only two get a row, as VetchDraw is not a menu. The row's
    // index is added to 4000, so 4001 below is the second row, menus()[1].
    ASSERT_EQ(window().menus().size(), 2u);
    command(hwnd(), 4001);
    EXPECT_TRUE(window().menus()[0]->Active);
    EXPECT_FALSE(window().menus()[1]->Active);
    command(hwnd(), 4001);
    EXPECT_TRUE(window().menus()[1]->Active);
    // Beyond the rows nothing happens.
    for (const int id : {4002, 3002, 5000}) command(hwnd(), id);
    pump();
    EXPECT_TRUE(isWindow(hwnd()));
    EXPECT_TRUE(window().menus()[0]->Active && window().menus()[1]->Active);
}

// A self-update leaves its installer's path in the settings; once the
// program has settled, timer 116 removes the file and the preference.
TEST_F(Commands, TheInstallerASelfUpdateLeftGoesWhenItsTimerFires) {
    // The file has to exist before the start, or its absence later would prove nothing about the
    // timer.
    const std::string installer = file("CorvaneSetup.exe");
    std::ofstream(installer) << "installer";
    start({Plugin::VetchDraw},
          settingsText("\t\t<Preference ID=\"Delete Temp File\" Type=\"2\">" + installer + "</Preference>\r\n"));
    // Stops the test if start-up itself removed the file, since the check after the timer would
    // then pass for the wrong reason.
    ASSERT_TRUE(std::filesystem::exists(installer)) << "removed before its time";
    // The timer message is sent by hand, so the test does not wait for the interval.
    sendMessage(hwnd(), WM_TIMER, kRemoveInstallerTimer, 0);
    EXPECT_FALSE(std::filesystem::exists(installer));
    EXPECT_FALSE(window().programGroup().contains("Delete Temp File"));
    // Closing the main window writes the settings, so the file read next shows whether the
    // preference is gone for good and not just from memory.
    close();
    std::ifstream saved(file("Preferences.xml"));
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("Delete Temp File"), std::string::npos) << text;
}

// Removed as a file is deleted: a folder of that name stays.
TEST_F(Commands, TheInstallerTimerRemovesNoFolder) {
    const std::string folderNamed = file("not an installer");
    // The folder is empty on purpose: std::filesystem::remove would delete an empty folder as
    // readily as a file, so only a removal limited to files passes.
    std::filesystem::create_directories(folderNamed);
    start({Plugin::VetchDraw},
          settingsText("\t\t<Preference ID=\"Delete Temp File\" Type=\"2\">" + folderNamed + "</Preference>\r\n"));
    sendMessage(hwnd(), WM_TIMER, kRemoveInstallerTimer, 0);
    EXPECT_TRUE(std::filesystem::is_directory(folderNamed));
    // The preference goes even though nothing was deleted, so the path is not tried again at the
    // next start.
    EXPECT_FALSE(window().programGroup().contains("Delete Temp File"));
}

// A program that opens what it is given: the stand-in for the desktop's opener.
class HelpMenu : public MainWindowTest {
protected:
    // Writes a small shell script named xdg-open that stores its first argument in the file
    // "opened", and puts its folder at the front of PATH so that it is found before a real one.
    // The script's printf adds no line feed, which lets the tests compare the text exactly.
    void SetUp() override {
        const std::string bin = file("bin");
        std::filesystem::create_directories(bin);
        std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << file("opened") << "'\n";
        // Without the execute permission the search through PATH would pass over the script.
        chmod((bin + "/xdg-open").c_str(), 0755);
        const char* path = std::getenv("PATH");
        // Copied at once, because setenv may invalidate the pointer that getenv returned.
        savedPath_ = path != nullptr ? path : "";
        setenv("PATH", (bin + ":" + savedPath_).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }

    // What the stand-in was asked to open, waiting for it.
    std::string opened() {
        // The opener is a process of its own, so its result is polled for. When the time runs out
        // the text is still empty and the caller's comparison fails.
        std::string text;
        pumpUntil(
            [&] {
                std::ifstream in(file("opened"));
                text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                // The shell creates the file empty before printf fills it, so the file merely
                // being there is not enough.
                return !text.empty();
            },
            5000);
        return text;
    }

    std::string savedPath_;
};

TEST_F(HelpMenu, TheHelpButtonShowsTheEntriesInOrderAtTheMouse) {
    start({Plugin::VetchDraw});
    // The answer has to be in place before the click that brings up the menu.
    answerMenus("");
    const POINT at = centreOf(control(Command::Help));
    mouse().click(at);
    pump();
    ASSERT_EQ(menusShown.size(), 1u);
    const PopupMenuRequest& shown = menusShown.front();
    EXPECT_EQ(shown.at, at);
    // TPM_RETURNCMD makes the menu return the chosen id instead of sending a command. Only this
    // flag is checked, so others may be set as well.
    EXPECT_TRUE(shown.flags & TPM_RETURNCMD);
    std::vector<std::pair<std::uintptr_t, std::string>> entries;
    // A separator's id is turned into 0, so the comparison does not depend on what id it carries.
    for (const MenuItemView& item : shown.items) entries.emplace_back(item.separator ? 0 : item.id, item.text);
    // The order is that of the menu, not of the ids: 1001 stands before 1000, and 1004 does not
    // occur.
    const std::vector<std::pair<std::uintptr_t, std::string>> expected = {
        {1001, "Send a question/comment/bug report"},
        {1000, "Go to www.example.com"},
        {0, ""},
        {1002, "Download User Guide (pdf)"},
        {1003, "Download Developer's Guide (pdf)"},
        {0, ""},
        {1005, "View Quick Start Page"},
        {1006, "View What's New"},
    };
    EXPECT_EQ(entries, expected);
}

TEST_F(HelpMenu, FromTheKeyboardTheMenuOpensUnderTheButtonWhereverTheMouseIs) {
    start({Plugin::VetchDraw});
    answerMenus("");
    mouse().move(POINT{1, 1});
    pump();
    postMessage(hwnd(), WM_COMMAND, Command::Help, 0);  // Alt+H, or Space on the focused button
    pump();
    ASSERT_EQ(menusShown.size(), 1u);
    const RECT button = getWindowRect(control(Command::Help));
    EXPECT_EQ(menusShown.front().at, (POINT{button.left, button.bottom}));
}

struct HelpCase {
    const char* name;
    const char* entry;
    // Without a setting the preference is left out of the file altogether, so the default host
    // applies.
    const char* hostSetting;  // nullptr: none
    const char* localPage;    // written beside the program when set
    std::string expected;     // "@FOLDER@" stands for the program folder
};

// GoogleTest finds this function by its name and prints the case's name with a failure, not the
// bytes of the struct.
void PrintTo(const HelpCase& param, std::ostream* out) { *out << param.name; }

// HelpMenu is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class HelpEntries : public HelpMenu, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpEntries, OpenWhatTheyName) {
    const HelpCase& param = GetParam();
    // The page is written before the click, as its presence decides between the local file and the
    // vendor's address.
    if (param.localPage != nullptr) std::ofstream(file(param.localPage)) << "<html></html>\n";
    const std::string preference =
        param.hostSetting == nullptr
            ? ""
            : std::string("\t\t<Preference ID=\"Vendor host\" Type=\"2\">") + param.hostSetting + "</Preference>\r\n";
    start({Plugin::VetchDraw}, settingsText(preference));
    answerMenus(param.entry);
    mouse().click(centreOf(control(Command::Help)));
    std::string expected = param.expected;
    // The 8 is the length of "@FOLDER@". The cases are built before a fixture exists, so the
    // program folder can only be filled in here.
    if (const auto at = expected.find("@FOLDER@"); at != std::string::npos) expected.replace(at, 8, folder());
    EXPECT_EQ(opened(), expected);
}

// The Quick Start and What's New entries each come with and without a local page, which covers
// both outcomes of the lookup. With a host set, the menu text of the home entry changes too, so
// that case has to choose "Go to help.corvane.test". The names become part of the test names and
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Entries, HelpEntries,
    ::testing::Values(
        HelpCase{"Home", "Go to www.example.com", nullptr, nullptr, "https://www.example.com/"},
        HelpCase{"HomeOnTheSetHost", "Go to help.corvane.test", "help.corvane.test", nullptr,
                 "https://help.corvane.test/"},
        HelpCase{"UserGuide", "Download User Guide (pdf)", nullptr, nullptr,
                 "https://www.example.com/r.aspx?a=GuideMain"},
        HelpCase{"DeveloperGuide", "Download Developer's Guide (pdf)", "help.corvane.test", nullptr,
                 "https://help.corvane.test/r.aspx?a=GuideDeveloper"},
        HelpCase{"QuickStartBesideTheProgram", "View Quick Start Page", nullptr, "QuickStart.htm",
                 "@FOLDER@/QuickStart.htm"},
        HelpCase{"QuickStartFromTheVendor", "View Quick Start Page", nullptr, nullptr,
                 "https://www.example.com/r.aspx?a=QuickStart"},
        HelpCase{"WhatsNewBesideTheProgram", "View What's New", nullptr, "WhatsNew.htm", "@FOLDER@/WhatsNew.htm"},
        HelpCase{"WhatsNewFromTheVendor", "View What's New", "help.corvane.test", nullptr,
                 "https://help.corvane.test/r.aspx?a=WhatsNew"}),
    [](const auto& info) { return std::string(info.param.name); });

// The pages the build lays out beside the program are what the menu opens there.
TEST(HelpPages, TheShippedPagesLieInTheProgramFolder) {
    const std::string programFolder = std::string(CORVANE_PLUGIN_DIR) + "/..";
    // Needs no window: helpTarget is asked directly. If the build had not put the page there, the
    // vendor's address would come back and the comparison would fail.
    EXPECT_EQ(helpTarget(HelpCommand::QuickStart, programFolder, kDefaultVendorHost), programFolder + "/QuickStart.htm");
    EXPECT_EQ(helpTarget(HelpCommand::WhatsNew, programFolder, kDefaultVendorHost), programFolder + "/WhatsNew.htm");
    // The message sender is a dialog, not a page.
    EXPECT_EQ(helpTarget(HelpCommand::SendMessage, programFolder, kDefaultVendorHost), "");
}

// A dialog of the program as the configuration dialogs will be: it tells
// the main window when it opens and when it goes, and logs its WM_CLOSE.
class OpenDialog : public Dialog {
public:
    // Keeps a reference to the caller's list, so the list must outlive the dialog; the tests
    // declare it first for that reason. The window is created in the body, after the members are
    // set, because OnInitDialog already uses mainWindow_.
    OpenDialog(Hwnd mainWindow, std::vector<const OpenDialog*>& closes)
        : Dialog(dialogTemplate()), mainWindow_(mainWindow), closes_(closes) {
        create(mainWindow);
    }
    static WindowSpec dialogTemplate() {
        WindowSpec params = defaultTemplate();
        params.style = WS_POPUP | WS_VISIBLE;
        params.x = 40;
        params.y = 40;
        params.width = 200;
        params.height = 120;
        return params;
    }
    // The window is destroyed here and not left to a base destructor: by then handleMessage would
    // no longer be this class's, and the main window would not hear that the dialog has gone.
    ~OpenDialog() override {
        if (hwnd() != 0) destroy();
    }
    bool OnInitDialog() override {
        // The cast to Window* comes first because the main window lists its dialogs as Window
        // pointers, and the address must be that of this base when wParam is turned back.
        sendMessage(mainWindow_, WM_DIALOG_OPENED, reinterpret_cast<WPARAM>(static_cast<Window*>(this)), 0);
        return true;
    }
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CLOSE) {
            closes_.push_back(this);
            // Only the window goes; the object still belongs to the test, so the pointers in the
            // log stay valid for comparison.
            destroy();
            return 0;
        }
        // Reached both from WM_CLOSE and from the destructor, so the main window is told either
        // way. The message then goes on to Dialog for its own handling.
        if (message == WM_DESTROY) {
            sendMessage(mainWindow_, WM_DIALOG_CLOSED, reinterpret_cast<WPARAM>(static_cast<Window*>(this)), 0);
        }
        return Dialog::handleMessage(message, wParam, lParam);
    }

private:
    Hwnd mainWindow_;
    std::vector<const OpenDialog*>& closes_;
};

using NotificationIcon = MainWindowTest;

TEST_F(NotificationIcon, OpenDialogsRegisterAndGoInTheOrderTheyOpened) {
    start({Plugin::VetchDraw});
    std::vector<const OpenDialog*> closes;
    auto first = std::make_unique<OpenDialog>(hwnd(), closes);
    auto second = std::make_unique<OpenDialog>(hwnd(), closes);
    EXPECT_EQ(window().openDialogs(), (std::vector<Window*>{first.get(), second.get()}));
    // A dialog that tells twice is taken out wholly when it goes.
    sendMessage(hwnd(), WM_DIALOG_OPENED, reinterpret_cast<WPARAM>(static_cast<Window*>(first.get())), 0);
    // The first dialog is listed twice by now. Taking out just one entry would leave a pointer to
    // a deleted object in the list.
    first.reset();
    EXPECT_EQ(window().openDialogs(), (std::vector<Window*>{second.get()}));
}

TEST_F(NotificationIcon, CloseCorvaneClosesTheOpenDialogsNewestFirstThenTheWindow) {
    start({Plugin::VetchDraw});
    std::vector<const OpenDialog*> closes;
    auto older = std::make_unique<OpenDialog>(hwnd(), closes);
    auto newer = std::make_unique<OpenDialog>(hwnd(), closes);
    const Hwnd self = hwnd();
    // The menu is answered with this entry as soon as the right click below shows it.
    answerMenus("Close Corvane");
    ASSERT_TRUE(simulateNotifyIconActivation(self, TrayIcon::kId, NotifyIconActivation::Context, POINT{600, 4}));
    ASSERT_TRUE(pumpUntil([self] { return !isWindow(self); })) << "the window did not close";
    // The log is filled in the order the WM_CLOSE messages came, so the newer dialog has to stand
    // first.
    EXPECT_EQ(closes, (std::vector<const OpenDialog*>{newer.get(), older.get()}));
}

TEST_F(NotificationIcon, TheRightButtonShowsTheMenuAtTheMouseAndOpenCorvaneBringsTheWindowBack) {
    start({Plugin::VetchDraw});
    mouse().click(centreOf(getDlgItem(control(kTitleBarId), kMinimizeButtonId)));
    ASSERT_TRUE(pumpUntil([this] { return inNotificationArea(); }));
    answerMenus("Open Corvane");
    const POINT click{612, 7};
    ASSERT_TRUE(simulateNotifyIconActivation(hwnd(), TrayIcon::kId, NotifyIconActivation::Context, click));
    pump();
    ASSERT_EQ(menusShown.size(), 1u);
    const PopupMenuRequest& shown = menusShown.front();
    EXPECT_EQ(shown.at, click);
    EXPECT_EQ(shown.flags, TPM_RIGHTBUTTON | TPM_RETURNCMD);
    ASSERT_EQ(shown.items.size(), 4u);
    EXPECT_EQ(shown.items[0].id, static_cast<std::uintptr_t>(TrayCommand::Open));
    EXPECT_EQ(shown.items[0].text, "Open Corvane");
    EXPECT_EQ(shown.items[1].id, static_cast<std::uintptr_t>(TrayCommand::ConnectPhone));
    EXPECT_EQ(shown.items[1].text, "Connect a phone…");
    EXPECT_TRUE(shown.items[2].separator);
    EXPECT_EQ(shown.items[3].id, static_cast<std::uintptr_t>(TrayCommand::Close));
    EXPECT_EQ(shown.items[3].text, "Close Corvane");
    EXPECT_TRUE(onTaskbar());
    EXPECT_FALSE(isIconic(hwnd()));
}

TEST_F(NotificationIcon, AReleaseWithoutAPressOnTheIconShowsNoMenu) {
    start({Plugin::VetchDraw});
    answerMenus("");
    // In these messages wParam carries the icon's id and lParam the mouse message. No press came
    // before this release, so it must not count as a click.
    sendMessage(hwnd(), WM_TRAY_NOTIFY, TrayIcon::kId, WM_RBUTTONUP);
    // Another icon's id is not ours.
    sendMessage(hwnd(), WM_TRAY_NOTIFY, TrayIcon::kId + 1, WM_RBUTTONDOWN);
    // The press before this went to another id, so this release still has no press of its own.
    sendMessage(hwnd(), WM_TRAY_NOTIFY, TrayIcon::kId, WM_RBUTTONUP);
    pump();
    EXPECT_TRUE(menusShown.empty());
    // A press and its release on the icon do show it, once.
    sendMessage(hwnd(), WM_TRAY_NOTIFY, TrayIcon::kId, WM_RBUTTONDOWN);
    sendMessage(hwnd(), WM_TRAY_NOTIFY, TrayIcon::kId, WM_RBUTTONUP);
    // The release before this one used up the press, so a second one must not show the menu again.
    sendMessage(hwnd(), WM_TRAY_NOTIFY, TrayIcon::kId, WM_RBUTTONUP);
    EXPECT_EQ(menusShown.size(), 1u);
}

TEST_F(NotificationIcon, LeftAndMiddleClicksDoNothing) {
    start({Plugin::VetchDraw});
    mouse().click(centreOf(getDlgItem(control(kTitleBarId), kMinimizeButtonId)));
    ASSERT_TRUE(pumpUntil([this] { return inNotificationArea(); }));
    answerMenus("");
    // Both clicks must leave the window in the notification area and show no menu, which the two
    // checks after the pump establish.
    simulateNotifyIconActivation(hwnd(), TrayIcon::kId, NotifyIconActivation::Trigger, POINT{600, 4});
    simulateNotifyIconActivation(hwnd(), TrayIcon::kId, NotifyIconActivation::MiddleClick, POINT{600, 4});
    pump();
    EXPECT_TRUE(inNotificationArea());
    EXPECT_TRUE(menusShown.empty());
}

TEST_F(NotificationIcon, ADoubleClickBringsTheNewestOpenDialogToTheFrontAndLeavesTheWindow) {
    start({Plugin::VetchDraw});
    std::vector<const OpenDialog*> closes;
    auto older = std::make_unique<OpenDialog>(hwnd(), closes);
    auto newer = std::make_unique<OpenDialog>(hwnd(), closes);
    // The newest dialog is hidden and the older one made active, so the double click has to both
    // show and activate the right one. Otherwise the checks could pass without anything having
    // happened.
    showWindow(newer->hwnd(), SW_HIDE);
    setActiveWindow(older->hwnd());
    // Hides the main window first, so that the last check can tell whether the double click
    // brought it back.
    mouse().click(centreOf(getDlgItem(control(kTitleBarId), kMinimizeButtonId)));
    pump();
    ASSERT_TRUE(simulateNotifyIconActivation(hwnd(), TrayIcon::kId, NotifyIconActivation::DoubleClick, POINT{600, 4}));
    pump();
    EXPECT_TRUE(isWindowVisible(newer->hwnd()));
    EXPECT_EQ(getActiveWindow(), newer->hwnd());
    EXPECT_FALSE(isWindowVisible(hwnd())) << "the main window stays where it was";
}

}  // namespace
}  // namespace corvane::app_test
