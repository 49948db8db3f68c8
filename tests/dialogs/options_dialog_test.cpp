// The Options dialog as a whole: its skin and geometry from VetchDraw, its
// own buttons, the first start's check, the open-dialog list, and OK, Apply
// and Cancel with what they save, restart and keep.

#include <sys/stat.h>

#include <QTimer>

#include <filesystem>

#include "app/skin/program_icon.h"
#include "app/skin/skin_messages.h"
#include "platform/autostart.h"
#include "server/sha1_hex.h"
#include "tests/dialogs/options_fixture.h"
#include "tests/skin/recording_plugin.h"

namespace corvane::options_test {
namespace {

using skin_test::drawRecord;
using testing::readBytes;

// Measures from the outer corner of the ancestor's window, so the skin's border and title bar are
// part of the numbers: the sheet starts at (4, 23), not at (0, 0).
RECT rectIn(Hwnd control, Hwnd ancestor) {
    const RECT rect = getWindowRect(control);
    const RECT outer = getWindowRect(ancestor);
    return RECT{rect.left - outer.left, rect.top - outer.top, rect.right - outer.left, rect.bottom - outer.top};
}

// The last paint of the button with this caption.
const skin_test::ButtonCall* lastButton(const std::string& caption) {
    // The record keeps earlier paints as well, hence the search from the end. A button that was
    // never painted gives nullptr, which callers check before they read it.
    const auto& buttons = drawRecord().buttons;
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        if (it->caption == caption) return &*it;
    }
    return nullptr;
}

// A main window with a password for its single user, so that no first-start message comes.
void givePassword(ServerSideHost& host) { host.singleUser().PasswordDigest = sha1Hex("solo"); }

using OptionsDialog = OptionsTest;

TEST_F(OptionsDialog, IsSkinnedAndPlacedByTheGraphicsPlugin) {
    givePassword(host_);
    COptionsDlg& dialog = open();
    EXPECT_EQ(getWindowText(dialog.hwnd()), "Corvane Options");
    ASSERT_NE(getDlgItem(dialog.hwnd(), kTitleBarId), 0u) << "the skin's title bar";
    // Paints the title bar now; without this the record could still be empty when it is read
    // below.
    updateWindow(getDlgItem(dialog.hwnd(), kTitleBarId));
    ASSERT_FALSE(drawRecord().titleBars.empty());
    EXPECT_EQ(drawRecord().titleBars.back().title, "Corvane Options");

    // VetchDraw: border height 27 (title bar 19, borders 4).
    const RECT outer = getWindowRect(dialog.hwnd());
    // The sheet is 280 high (23 to 303) and the button strip 35, which makes 315. With 27 for the
    // skin the window is 342 high, its last 4 pixels being the lower border.
    EXPECT_EQ(outer.bottom - outer.top, 27 + 315);
    EXPECT_EQ(outer.right - outer.left, COptionsDlg::kWidth);
    EXPECT_EQ(rectIn(dialog.sheet().hwnd(), dialog.hwnd()), (RECT{4, 23, 394, 303}));
    // The sheet must not have buttons of its own, because the dialog places its own set with the
    // same ids below the sheet.
    EXPECT_EQ(getDlgItem(dialog.sheet().hwnd(), IDOK), 0u) << "the sheet's own buttons are gone";
    EXPECT_EQ(getDlgItem(dialog.sheet().hwnd(), IDCANCEL), 0u);
    EXPECT_EQ(getDlgItem(dialog.sheet().hwnd(), COptionsDlg::kApplyId), 0u);

    // Layout 7 on the 35-pixel strip (4, 303, 394, 338): OK a third, Cancel and Apply half the rest.
    EXPECT_EQ(rectIn(button(IDOK), dialog.hwnd()), (RECT{4, 303, 134, 338}));
    // The strip is 390 wide. A third is 130, so OK ends at 134; half of the remaining 260 is 130
    // again, which puts the next edges at 264 and 394.
    EXPECT_EQ(rectIn(button(IDCANCEL), dialog.hwnd()), (RECT{134, 303, 264, 338}));
    EXPECT_EQ(rectIn(button(COptionsDlg::kApplyId), dialog.hwnd()), (RECT{264, 303, 394, 338}));
}

TEST_F(OptionsDialog, DrawsItsButtonsInTheirColoursAndHotUnderTheMouse) {
    givePassword(host_);
    COptionsDlg& dialog = open();
    // Paints all three while the pointer is on none of them, so that the loop finds an idle paint
    // for each button before the mouse reaches it.
    for (const int id : {IDOK, IDCANCEL, COptionsDlg::kApplyId}) updateWindow(button(id));
    // Red is the lowest byte of these colours, as in a Win32 COLORREF, so Apply's 0xFFCCCC is a
    // light blue and Cancel's 0xCCCCFF a light red.
    struct Expected {
        const char* caption;
        uint32_t light;
        uint32_t hot;
        int id;
    };
    for (const Expected& expected : {Expected{"&OK", 0xCCFFCC, 0x33FF33, IDOK},
                                     Expected{"&Cancel", 0xCCCCFF, 0x3333FF, IDCANCEL},
                                     Expected{"&Apply", 0xFFCCCC, 0xFF3333, COptionsDlg::kApplyId}}) {
        const skin_test::ButtonCall* call = lastButton(expected.caption);
        ASSERT_NE(call, nullptr) << expected.caption;
        EXPECT_EQ(call->style, CV_BUTTON_TEXT);
        EXPECT_EQ(call->colours, (std::vector<uint32_t>{expected.light})) << expected.caption;

        gui_input::Mouse(dialog.hwnd()).move(centreOf(button(expected.id)));
        pump();
        updateWindow(button(expected.id));
        // Looked up again because the move caused a new paint. That one has the hot flag set and
        // lists two colours, the light one and then the hot one.
        call = lastButton(expected.caption);
        EXPECT_EQ(call->hot, 1) << expected.caption;
        EXPECT_EQ(call->colours, (std::vector<uint32_t>{expected.light, expected.hot})) << expected.caption;
    }
}

TEST_F(OptionsDialog, JoinsTheOpenDialogListAndBorrowsTheMainWindowsSmallIcon) {
    givePassword(host_);
    // Must be set before the dialog opens, so that there is an icon to borrow.
    host_.smallIcon = programIcon();
    COptionsDlg& dialog = open();
    // The list knows a dialog by its address, sent as the message's WPARAM. The same value has to
    // come back on closing, or the entry could not be matched.
    const auto self = reinterpret_cast<WPARAM>(&dialog);
    EXPECT_EQ(host_.opened, (std::vector<WPARAM>{self}));
    EXPECT_TRUE(host_.closed.empty());
    // A WPARAM of 0 is ICON_SMALL.
    EXPECT_EQ(static_cast<Hicon>(sendMessage(dialog.hwnd(), WM_GETICON, 0, 0)), programIcon());
    close();
    EXPECT_EQ(host_.closed, (std::vector<WPARAM>{self}));
}

TEST_F(OptionsDialog, RunIsModalAndLeavesTheOpenDialogListWhenItEnds) {
    givePassword(host_);
    COptionsDlg dialog(host_);
    bool ranInside = false;
    // Run() does not return until the dialog ends, so the click is queued beforehand and fires
    // inside the modal loop. The lambda holds references to locals of this test, which stay alive
    // while Run() is on the stack.
    QTimer::singleShot(0, [&] {
        ranInside = dialog.hwnd() != 0 && isWindowVisible(dialog.hwnd());
        gui_input::Mouse mouse(dialog.hwnd());
        mouse.move(centreOf(getDlgItem(dialog.hwnd(), IDCANCEL)));
        mouse.click(centreOf(getDlgItem(dialog.hwnd(), IDCANCEL)));
    });
    EXPECT_EQ(dialog.Run(), IDCANCEL);
    // Shows that the queued step really ran while the dialog was visible, and not that Run() came
    // back by itself.
    EXPECT_TRUE(ranInside);
    // Run() has destroyed the window by the time it returns. The object remains, so its address
    // can still be compared below.
    EXPECT_EQ(dialog.hwnd(), 0u);
    const auto self = reinterpret_cast<WPARAM>(&dialog);
    EXPECT_EQ(host_.opened, (std::vector<WPARAM>{self}));
    EXPECT_EQ(host_.closed, (std::vector<WPARAM>{self}));
    EXPECT_EQ(host_.saves, 0);
}

// The first start's check: nobody could log in from a phone yet.
struct FirstStartCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // characters GoogleTest allows there.
    const char* name;
    std::optional<bool> singleUser;  // the preference; nothing: absent
    // Goes into PasswordDigest unchanged. A real one is the 40 hex digits of a SHA-1; an empty one
    // stands for no password.
    std::string singleDigest;
    // How many users are put in the host's list before the dialog opens.
    int users;
    bool told;
};

class FirstStart : public OptionsTest, public ::testing::WithParamInterface<FirstStartCase> {};

TEST_P(FirstStart, TellsWhenNobodyCouldLogInAndShowsTheUsersPage) {
    const FirstStartCase& c = GetParam();
    // Written only when the case has a value, since an absent preference is a state of its own
    // that two of the cases test.
    if (c.singleUser) host_.programGroup().setBool("Single user", *c.singleUser);
    host_.singleUser().PasswordDigest = c.singleDigest;
    for (int i = 0; i < c.users; ++i) {
        UserRecord user;
        user.Name = "user" + std::to_string(i);
        host_.users().push_back(user);
    }
    COptionsDlg& dialog = open();
    if (c.told) {
        // ASSERT, because the lines below read boxes_[0].
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, "You need to set a password or create a user.");
        EXPECT_EQ(boxes_[0].caption, "No Users");
        EXPECT_EQ(boxes_[0].type, MB_OK);
        EXPECT_EQ(boxes_[0].owner, dialog.hwnd());
        // The message alone is not enough: the dialog also has to turn to the page where the user
        // can act on it.
        EXPECT_EQ(dialog.sheet().activeIndex(), COptionsDlg::UsersPage);
        EXPECT_TRUE(isWindowVisible(dialog.usersPage().hwnd()));
    } else {
        EXPECT_TRUE(boxes_.empty());
        EXPECT_EQ(dialog.sheet().activeIndex(), COptionsDlg::MainPage);
    }
}

// Which login counts depends on the mode. A single user needs a full digest, so 39 characters are
// as good as none, and two listed users do not help while the absent preference means single user.
// In list mode the digest is ignored and one user is enough.
INSTANTIATE_TEST_SUITE_P(
    OptionsDialog, FirstStart,
    ::testing::Values(FirstStartCase{"NoSettingsFileAtAll", std::nullopt, "", 0, true},
                      FirstStartCase{"SingleUserWithoutPassword", true, "", 0, true},
                      FirstStartCase{"SingleUserWithAShortDigest", true, std::string(39, 'a'), 0, true},
                      FirstStartCase{"SingleUserWithPassword", true, sha1Hex("solo"), 0, false},
                      FirstStartCase{"AbsentPreferenceCountsAsSingleUser", std::nullopt, "", 2, true},
                      FirstStartCase{"ListWithUsers", false, "", 1, false},
                      FirstStartCase{"ListWithoutUsers", false, sha1Hex("solo"), 0, true}),
    [](const ::testing::TestParamInfo<FirstStartCase>& info) { return info.param.name; });

TEST_F(OptionsDialog, CancelAppliesAndSavesNothing) {
    givePassword(host_);
    host_.programGroup().setInteger("Port", 8080);
    // A copy, not a reference, so that a preference added by mistake shows up as a difference in
    // size.
    const PreferenceGroup before = host_.programGroup();
    COptionsDlg& dialog = open();
    typeInto(mainControl(COptionsMain::kPortId), "9090");
    click(mainControl(COptionsMain::kAutorunId));
    showPage(COptionsDlg::UsersPage);
    // The preference is absent and so counts as single user; this click switches to the list
    // before a user is added to it.
    click(usersControl(COptionsUsers::kSingleUserId));
    typeInto(usersControl(COptionsUsers::kNameId), "dave");
    typeInto(usersControl(COptionsUsers::kPasswordId), "secret");
    typeInto(usersControl(COptionsUsers::kVerifyId), "secret");
    click(usersControl(COptionsUsers::kAddUpdateId));
    // The page edits a list of its own. dave is in it here, while the host's list is still empty
    // after Cancel.
    ASSERT_EQ(dialog.usersPage().users().size(), 1u);

    click(button(IDCANCEL));
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(host_.programGroup().Preferences.size(), before.Preferences.size());
    EXPECT_EQ(host_.programGroup().lookup("Port").Integer, 8080);
    // Both boxes were clicked, so a key present here would mean that Cancel had applied a page.
    EXPECT_FALSE(host_.programGroup().contains("Autorun"));
    EXPECT_FALSE(host_.programGroup().contains("Single user"));
    EXPECT_TRUE(host_.users().empty());
    EXPECT_EQ(host_.saves, 0);
    // No file existed before, so its absence shows that nothing was written, not even unchanged
    // values.
    EXPECT_FALSE(std::filesystem::exists(host_.settingsPath()));
    EXPECT_FALSE(platform::readAutostart(kAutostartEntryName).has_value());
}

TEST_F(OptionsDialog, ClosingByTheTitleBarIsCancel) {
    givePassword(host_);
    COptionsDlg& dialog = open();
    typeInto(mainControl(COptionsMain::kPortId), "9090");
    // The close button is a child of the title bar, which is a child of the dialog, hence the two
    // lookups.
    click(getDlgItem(getDlgItem(dialog.hwnd(), kTitleBarId), kCloseButtonId));
    pump();
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(host_.saves, 0);
    EXPECT_FALSE(host_.programGroup().contains("Port"));
}

TEST_F(OptionsDialog, OkAppliesSavesAndEnds) {
    givePassword(host_);
    COptionsDlg& dialog = open();
    typeInto(mainControl(COptionsMain::kPortId), "8181");
    click(button(IDOK));
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(host_.programGroup().lookup("Port").Integer, 8181);
    EXPECT_EQ(host_.saves, 1);
    // Reads the file itself, as the value in memory would look right even if the save had written
    // something else.
    EXPECT_NE(readBytes(host_.settingsPath()).find("<Preference ID=\"Port\" Type=\"1\">8181</Preference>"),
              std::string::npos);
    EXPECT_EQ(host_.restarts, 0) << "a stopped server is not started";
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(OptionsDialog, ReturnIsOkAndEscapeIsCancel) {
    givePassword(host_);
    {
        // The inner scope ends this reference before open() is called again for the second half,
        // which starts from a fresh dialog.
        COptionsDlg& dialog = open();
        typeInto(mainControl(COptionsMain::kPortId), "8282");
        key(Qt::Key_Escape);
        EXPECT_FALSE(dialogOpen());
        EXPECT_EQ(dialog.result(), IDCANCEL);
        EXPECT_EQ(host_.saves, 0);
        close();
    }
    COptionsDlg& dialog = open();
    // Typed again because Escape threw the first entry away.
    typeInto(mainControl(COptionsMain::kPortId), "8282");
    key(Qt::Key_Return);
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(host_.programGroup().lookup("Port").Integer, 8282);
    EXPECT_EQ(host_.saves, 1);
}

TEST_F(OptionsDialog, ApplyThenCancelKeepsWhatApplySavedAndApplyAgainSavesAgain) {
    givePassword(host_);
    COptionsDlg& dialog = open();
    typeInto(mainControl(COptionsMain::kPortId), "8383");
    click(button(COptionsDlg::kApplyId));
    EXPECT_TRUE(dialogOpen()) << "Apply leaves the dialog open";
    EXPECT_EQ(host_.programGroup().lookup("Port").Integer, 8383);
    EXPECT_EQ(host_.saves, 1);
    // Nothing was edited since the first Apply, yet the count goes from 1 to 2.
    click(button(COptionsDlg::kApplyId));
    EXPECT_EQ(host_.saves, 2) << "every Apply saves, changed or not";

    click(button(IDCANCEL));
    EXPECT_EQ(dialog.result(), IDCANCEL);
    // Cancel drops only what was entered after the last Apply, so the port stays 8383 in memory
    // and in the file.
    EXPECT_EQ(host_.programGroup().lookup("Port").Integer, 8383);
    EXPECT_NE(readBytes(host_.settingsPath()).find(">8383<"), std::string::npos);
}

// OK and Apply with the server running restart it, after the save, also
// when nothing changed; a server whose start failed (its port taken) starts
// on the port now typed; a server never started or switched off stays off.
enum class ServerBefore { Running, NeverStarted, SwitchedOff, StartFailed };

struct RestartCase {
    const char* name;
    ServerBefore server;
    int buttonId;
    // The expected count, and also the length of the list of file checks, which gets one entry per
    // restart.
    int restarts;
    bool endsAtOnce;  // with no restart to wait for
};

void PrintTo(const RestartCase& param, std::ostream* out) { *out << param.name; }

class Restart : public OptionsTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(Restart, FollowsTheServerState) {
    const RestartCase& c = GetParam();
    givePassword(host_);
    const int port = freePort();
    const TakenPort taken;
    host_.programGroup().setInteger("Port", c.server == ServerBefore::StartFailed ? taken.port() : port);
    if (c.server == ServerBefore::Running || c.server == ServerBefore::SwitchedOff) {
        ASSERT_TRUE(host_.startServer());
    }
    if (c.server == ServerBefore::SwitchedOff) host_.toggleServer();
    if (c.server == ServerBefore::StartFailed) {
        ASSERT_FALSE(host_.startServer());
        ASSERT_TRUE(host_.serverStartFailed());
    }
    const bool running = c.server == ServerBefore::Running || c.server == ServerBefore::StartFailed;
    const std::size_t reportsBefore = host_.reports.size();
    COptionsDlg& dialog = open();
    if (c.server == ServerBefore::StartFailed) typeInto(mainControl(COptionsMain::kPortId), std::to_string(port));
    click(button(c.buttonId));
    EXPECT_EQ(host_.restarts, c.restarts);
    EXPECT_EQ(host_.fileThereAtRestart, std::vector<bool>(static_cast<std::size_t>(c.restarts), true))
        << "the server restarts only once the settings are saved";
    if (!running) {
        EXPECT_EQ(dialogOpen(), !c.endsAtOnce);
        EXPECT_FALSE(host_.serverActive());
    } else {
        ASSERT_TRUE(host_.waitForReports(reportsBefore + 1));
        pump();
        EXPECT_TRUE(host_.serverActive());
        EXPECT_EQ(host_.reports.back().Port, port);
        EXPECT_EQ(dialogOpen(), c.buttonId == COptionsDlg::kApplyId) << "OK ends once the server listens again";
        EXPECT_FALSE(dialog.awaitingServer());
    }
    EXPECT_TRUE(boxes_.empty());
}

INSTANTIATE_TEST_SUITE_P(OptionsDialog, Restart,
                         ::testing::Values(
                             RestartCase{"OkWhileRunning", ServerBefore::Running, IDOK, 1, false},
                             RestartCase{"ApplyWhileRunning", ServerBefore::Running, COptionsDlg::kApplyId, 1, false},
                             RestartCase{"OkWhileStopped", ServerBefore::NeverStarted, IDOK, 0, true},
                             RestartCase{"ApplyWhileStopped", ServerBefore::NeverStarted, COptionsDlg::kApplyId, 0,
                                         false},
                             RestartCase{"OkWhileSwitchedOff", ServerBefore::SwitchedOff, IDOK, 0, true},
                             RestartCase{"ApplyWhileSwitchedOff", ServerBefore::SwitchedOff, COptionsDlg::kApplyId, 0,
                                         false},
                             RestartCase{"OkAfterAFailedStart", ServerBefore::StartFailed, IDOK, 1, false},
                             RestartCase{"ApplyAfterAFailedStart", ServerBefore::StartFailed, COptionsDlg::kApplyId, 1,
                                         false}),
                         [](const ::testing::TestParamInfo<RestartCase>& info) { return info.param.name; });

// A host whose connection plug-in never reports after a restart.
class SilentRestartHost : public ServerSideHost {
public:
    // Claims to be active at all times, so that OK takes the path that restarts the server and
    // waits.
    bool serverActive() const override { return true; }
    // Counts the call and does nothing else, so no report can end the wait.
    void restartServer() override { ++restarts; }
};

// A plain TEST, because it needs this host in place of the fixture's; it therefore creates and
// destroys the dialog itself.
TEST(OptionsDialogWaiting, OkWaitsForTheRestartedServerAndEndsWhenNoReportComes) {
    SilentRestartHost host;
    host.singleUser().PasswordDigest = sha1Hex("solo");
    COptionsDlg dialog(host);
    ASSERT_NE(dialog.create(0), 0u);
    sendMessage(dialog.hwnd(), WM_COMMAND, IDOK, 0);
    pump();
    EXPECT_EQ(host.restarts, 1);
    EXPECT_TRUE(isWindowVisible(dialog.hwnd())) << "OK waits to tell the user when the server cannot start";
    EXPECT_TRUE(dialog.awaitingServer());
    // The wait's timer runs out.
    sendMessage(dialog.hwnd(), WM_TIMER, COptionsDlg::kServerReportTimer, 0);
    // The timer message is sent by hand, which spares the test the real delay. The dialog gives up
    // waiting and still ends with IDOK, since the settings were saved before the restart.
    EXPECT_FALSE(dialog.awaitingServer());
    EXPECT_FALSE(isWindowVisible(dialog.hwnd()));
    EXPECT_EQ(dialog.result(), IDOK);
    // Destroys the window while the dialog object and its host still exist; they go out of scope
    // in that order, the dialog first.
    dialog.destroy();
}

TEST_F(OptionsDialog, AReadOnlySettingsFileIsToldAndNothingIsAppliedOrLost) {
    givePassword(host_);
    const int port = freePort();
    host_.programGroup().setInteger("Port", port);
    // Saves once so that there is a file to make read-only and known contents to compare with
    // later.
    ASSERT_TRUE(host_.trySaveSettings().Written);
    const std::string before = readBytes(host_.settingsPath());
    ASSERT_EQ(::chmod(host_.settingsPath().c_str(), 0444), 0);
    // The server has to be running, or a restart count of 0 after the refused save would prove
    // nothing.
    ASSERT_TRUE(host_.startServer());

    COptionsDlg& dialog = open();
    const std::string newPort = std::to_string(freePort());
    typeInto(mainControl(COptionsMain::kPortId), newPort);
    showPage(COptionsDlg::UsersPage);
    click(usersControl(COptionsUsers::kSingleUserId));
    typeInto(usersControl(COptionsUsers::kNameId), "erin");
    typeInto(usersControl(COptionsUsers::kPasswordId), "secret");
    typeInto(usersControl(COptionsUsers::kVerifyId), "secret");
    click(usersControl(COptionsUsers::kAddUpdateId));
    // The save fails, so the new port, the new user and the switch to the list must all stay in
    // the dialog and not reach the host.
    click(button(IDOK));

    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find(host_.settingsPath() + " is read-only"), std::string::npos) << boxes_[0].text;
    EXPECT_EQ(boxes_[0].owner, dialog.hwnd());
    EXPECT_TRUE(dialogOpen()) << "the dialog stays open with the values";
    // The entries survive the failure, so the user can press OK again without typing them a second
    // time.
    EXPECT_EQ(getWindowText(mainControl(COptionsMain::kPortId)), newPort);
    EXPECT_EQ(dialog.usersPage().users().size(), 1u);
    // The main window's state is as it was: nothing half-applied, the server not restarted.
    EXPECT_EQ(host_.programGroup().lookup("Port").Integer, port);
    EXPECT_TRUE(host_.users().empty());
    EXPECT_FALSE(host_.programGroup().contains("Single user"));
    EXPECT_EQ(host_.restarts, 0);
    // Compares the whole file, so a partial write would be noticed too.
    EXPECT_EQ(readBytes(host_.settingsPath()), before);

    // Once the file may be written, the same OK goes through.
    ASSERT_EQ(::chmod(host_.settingsPath().c_str(), 0644), 0);
    // Taken anew just before the second OK, so that the wait below is for the restart this click
    // causes.
    const std::size_t reportsBefore = host_.reports.size();
    click(button(IDOK));
    EXPECT_EQ(std::to_string(host_.programGroup().lookup("Port").Integer), newPort);
    ASSERT_EQ(host_.users().size(), 1u);
    EXPECT_EQ(host_.users()[0].Name, "erin");
    EXPECT_NE(readBytes(host_.settingsPath()).find(">" + newPort + "<"), std::string::npos);
    // 1 in total over both clicks: the refused attempt added none.
    EXPECT_EQ(host_.restarts, 1);
    ASSERT_TRUE(host_.waitForReports(reportsBefore + 1));
    pump();
    EXPECT_FALSE(dialogOpen());
}

TEST_F(OptionsDialog, AutorunMakesAndRemovesTheAutostartEntry) {
    givePassword(host_);
    open();
    // No entry exists yet, so the box starts out clear and the click below sets it.
    EXPECT_FALSE(isChecked(mainControl(COptionsMain::kAutorunId)));
    click(mainControl(COptionsMain::kAutorunId));
    click(button(IDOK));
    // The entry must hold the path of the host's executable; an absent entry would compare
    // unequal.
    EXPECT_EQ(platform::readAutostart(kAutostartEntryName), host_.executablePath());
    // The setting lives in the autostart entry alone and is not repeated in the settings file, so
    // the two cannot disagree.
    EXPECT_EQ(readBytes(host_.settingsPath()).find("Autorun"), std::string::npos);
    close();

    open();
    // The new dialog finds the entry made by the first one and shows the box as set, so the next
    // click clears it.
    EXPECT_TRUE(isChecked(mainControl(COptionsMain::kAutorunId)));
    click(mainControl(COptionsMain::kAutorunId));
    click(button(IDOK));
    EXPECT_FALSE(platform::readAutostart(kAutostartEntryName).has_value());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(OptionsDialog, AnAutostartEntryThatCannotBeWrittenIsToldAfterTheSave) {
    givePassword(host_);
    // The autostart folder's place is taken by a file.
    const std::string autostartFolder = std::filesystem::path(autostartEntryPath(kAutostartEntryName)).parent_path();
    // Creates only the folder's parents, which leaves its own name free for the plain file written
    // next. No entry can be created beneath a file, so writing it fails.
    std::filesystem::create_directories(std::filesystem::path(autostartFolder).parent_path());
    testing::writeBytes(autostartFolder, "not a folder");
    open();
    click(mainControl(COptionsMain::kAutorunId));
    click(button(IDOK));
    ASSERT_EQ(boxes_.size(), 1u);
    // The box says that the settings are saved and names the entry's path, so the user can tell
    // which half failed.
    EXPECT_EQ(boxes_[0].text, "The settings are saved, but the autostart entry " +
                                  autostartEntryPath(kAutostartEntryName) + " could not be written.");
    // Unlike a settings file that cannot be written, this failure does not keep the dialog open:
    // the save has already gone through.
    EXPECT_FALSE(dialogOpen());
    EXPECT_TRUE(std::filesystem::exists(host_.settingsPath()));
}

}  // namespace
}  // namespace corvane::options_test
