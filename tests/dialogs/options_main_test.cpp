// The main page: what it shows for the stored settings, what it stores,
// its enabled states, "&Browse", and the values it refuses.

#include <sys/stat.h>

#include <filesystem>

#include "server/sha1_hex.h"
#include "tests/dialogs/options_fixture.h"
#include "tests/skin/recording_plugin.h"

namespace corvane::options_test {
namespace {

using testing::readBytes;

// The accessors look their control up at each call through dialog_, so they can be used only after
// open().
class OptionsMainPage : public OptionsTest {
protected:
    // Runs before the test body, so the dialog finds the single user with a password digest
    // already stored.
    OptionsMainPage() { host_.singleUser().PasswordDigest = sha1Hex("solo"); }

    Hwnd port() const { return mainControl(COptionsMain::kPortId); }
    Hwnd maxItems() const { return mainControl(COptionsMain::kMaxItemsId); }
    Hwnd limit() const { return mainControl(COptionsMain::kLimitId); }
    Hwnd logEnable() const { return mainControl(COptionsMain::kLogEnableId); }
    Hwnd logFile() const { return mainControl(COptionsMain::kLogFileId); }
    Hwnd browse() const { return mainControl(COptionsMain::kBrowseId); }
};

// Turns screen coordinates into ones relative to the parent's top left corner. With the page at
// (100, 50), a control from (155, 78) to (254, 101) gives {55, 28, 154, 51}.
RECT rectInPage(Hwnd control) {
    const RECT rect = getWindowRect(control);
    const RECT page = getWindowRect(getParent(control));
    return RECT{rect.left - page.left, rect.top - page.top, rect.right - page.left, rect.bottom - page.top};
}

// The group is left without any of these keys, so each value shown here comes from the page's own
// defaults.
TEST_F(OptionsMainPage, ShowsDefaultsForWhatTheGroupDoesNotHold) {
    open();
    EXPECT_EQ(getWindowText(mainControl(COptionsMain::kAutorunId)), "Run Corvane on startup");
    EXPECT_EQ(getWindowText(mainControl(COptionsMain::kPortLabelId)), "Port:");
    EXPECT_EQ(getWindowText(limit()), "Limit the amount of items on a page");
    EXPECT_EQ(getWindowText(logEnable()), "Enable logfile");
    EXPECT_FALSE(isChecked(mainControl(COptionsMain::kAutorunId)));
    EXPECT_EQ(getWindowText(port()), "80");
    EXPECT_EQ(getWindowText(maxItems()), "20");
    EXPECT_FALSE(isChecked(limit()));
    EXPECT_FALSE(isChecked(logEnable()));
    EXPECT_EQ(getWindowText(logFile()), host_.programFolder() + "/logfile.txt");
}

// Without a stored port the field shows the one the server listens on, 80
// or, for a process that may not listen there, 8080; OK stores it.
class DefaultPort : public OptionsMainPage, public ::testing::WithParamInterface<int32_t> {};

TEST_P(DefaultPort, IsShownAndStoredOnOk) {
    host_.defaultPortNumber = GetParam();
    open();
    EXPECT_EQ(getWindowText(port()), std::to_string(GetParam()));
    EXPECT_FALSE(host_.programGroup().contains("Port"));
    click(button(IDOK));
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(host_.programGroup().lookup("Port").Integer, GetParam());
    EXPECT_NE(readBytes(host_.settingsPath()).find(">" + std::to_string(GetParam()) + "</Preference>"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(OptionsMainPage, DefaultPort, ::testing::Values(80, 8080));

TEST_F(OptionsMainPage, ShowsAndStoresTheStoredSettings) {
    // The four settings shown on the page differ from their defaults, so the checks after open()
    // cannot pass on a page that ignores the group.
    host_.programGroup().setBool("Autorun", true);
    host_.programGroup().setInteger("Port", 8080);
    host_.programGroup().setBool("Log enable", true);
    host_.programGroup().setText("Log file", host_.programFolder() + "/access.log");
    host_.programGroup().setText("Delete Temp File", "/tmp/old-installer");
    open();
    EXPECT_TRUE(isChecked(mainControl(COptionsMain::kAutorunId)));
    EXPECT_EQ(getWindowText(port()), "8080");
    EXPECT_TRUE(isChecked(logEnable()));
    EXPECT_EQ(getWindowText(logFile()), host_.programFolder() + "/access.log");

    // No field was touched, so Apply has to write back what was loaded, keep the port an integer,
    // and leave keys it does not own alone.
    click(button(COptionsDlg::kApplyId));
    const PreferenceGroup& group = host_.programGroup();
    EXPECT_EQ(group.lookup("Port").Type, PreferenceType::Integer);
    EXPECT_EQ(group.lookup("Port").Integer, 8080);
    EXPECT_TRUE(group.lookup("Autorun").Bool);
    EXPECT_TRUE(group.lookup("Log enable").Bool);
    EXPECT_EQ(group.lookup("Log file").Text, host_.programFolder() + "/access.log");
    EXPECT_EQ(group.lookup("Max items").Integer, -20) << "the default 20, unlimited";
    EXPECT_EQ(group.lookup("Delete Temp File").Text, "/tmp/old-installer") << "the rest of the group stays";
}

TEST_F(OptionsMainPage, IsLaidOutByTheGraphicsPlugin) {
    open();
    // Layout 101 on the page's client area; the page is 382 pixels wide.
    const int R = getClientRect(dialog_->mainPage().hwnd()).right;
    EXPECT_EQ(rectInPage(mainControl(COptionsMain::kAutorunId)), (RECT{2, 2, R, 27}));
    EXPECT_EQ(rectInPage(mainControl(COptionsMain::kPortLabelId)), (RECT{3, 30, 55, 52}));
    EXPECT_EQ(rectInPage(port()), (RECT{55, 28, 154, 51}));
    EXPECT_EQ(rectInPage(limit()), (RECT{0, 52, 293, 77}));
    EXPECT_EQ(rectInPage(maxItems()), (RECT{293, 52, R, 77}));
    EXPECT_EQ(rectInPage(browse()), (RECT{R - 25, 77, R, 102}));
    EXPECT_EQ(rectInPage(logFile()), (RECT{123, 77, R - 25, 102}));
    EXPECT_EQ(rectInPage(logEnable()), (RECT{0, 79, 123, 102}));
}

// "Max items": |v| in the field, the limit checked for v >= 0; what Apply stores.
struct MaxItemsCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    // Without a value the key is left out of the group altogether, which is a different case from
    // a stored 0.
    std::optional<int32_t> stored;
    const char* shown;
    // The check box as the dialog opens, before any click.
    bool limited;
    const char* typed;   // the user types this (nullptr: nothing)
    bool clickLimit;     // and then clicks the check box
    int32_t applied;
};

class MaxItems : public OptionsMainPage, public ::testing::WithParamInterface<MaxItemsCase> {};

// One integer carries two settings: its magnitude is the number in the field and its sign says
// whether the limit is on. The test checks the split on loading and the joining on Apply.
TEST_P(MaxItems, ShowsTheMagnitudeAndStoresTheSign) {
    const MaxItemsCase& c = GetParam();
    if (c.stored) host_.programGroup().setInteger("Max items", *c.stored);
    open();
    EXPECT_EQ(getWindowText(maxItems()), c.shown);
    EXPECT_EQ(isChecked(limit()), c.limited);
    // Typing has to come before the click. In the case that unchecks the limit, the click disables
    // the field, and input after it would not arrive.
    if (c.typed != nullptr) typeInto(maxItems(), c.typed);
    if (c.clickLimit) click(limit());
    click(button(COptionsDlg::kApplyId));
    EXPECT_EQ(host_.programGroup().lookup("Max items").Integer, c.applied);
}

// In the unchecking case 10 is stored, so "10" is shown with the limit on; 20 is typed, the click
// takes the limit off, and Apply stores -20. Zero has no negative form, so it is shown as limited.
// "many" is read as 0 while the box stays checked, which stores 0 and shows no sign of the earlier
// 5.
INSTANTIATE_TEST_SUITE_P(
    OptionsMainPage, MaxItems,
    ::testing::Values(MaxItemsCase{"NegativeIsUnlimited", -15, "15", false, nullptr, false, -15},
                      MaxItemsCase{"CheckingTheLimitStoresItPositive", -15, "15", false, nullptr, true, 15},
                      MaxItemsCase{"UncheckingStoresItNegative", 10, "10", true, "20", true, -20},
                      MaxItemsCase{"ZeroIsShownLimited", 0, "0", true, nullptr, false, 0},
                      MaxItemsCase{"AbsentIsTwentyUnlimited", std::nullopt, "20", false, nullptr, false, -20},
                      MaxItemsCase{"TextThatIsNoNumberIsZero", 5, "5", true, "many", false, 0}),
    [](const ::testing::TestParamInfo<MaxItemsCase>& info) { return info.param.name; });

TEST_F(OptionsMainPage, FieldsAreEnabledExactlyWhileTheirCheckBoxIs) {
    open();
    EXPECT_FALSE(isWindowEnabled(maxItems()));
    EXPECT_FALSE(isWindowEnabled(logFile()));
    EXPECT_FALSE(isWindowEnabled(browse()));
    // The two check boxes are independent: this one frees the item count alone, while the log's
    // box governs both the path and its Browse button. Clicking both again proves that the fields
    // are also disabled on the way back.
    click(limit());
    EXPECT_TRUE(isWindowEnabled(maxItems()));
    EXPECT_FALSE(isWindowEnabled(logFile()));
    click(logEnable());
    EXPECT_TRUE(isWindowEnabled(logFile()));
    EXPECT_TRUE(isWindowEnabled(browse()));
    click(limit());
    click(logEnable());
    EXPECT_FALSE(isWindowEnabled(maxItems()));
    EXPECT_FALSE(isWindowEnabled(logFile()));
    EXPECT_FALSE(isWindowEnabled(browse()));
}

TEST_F(OptionsMainPage, BrowseIsDrawnAsAFolderInGreenOrGreyWhenDisabled) {
    open();
    // Forces any pending paint to happen now, so that the draw record holds the button's present
    // look before it is searched.
    updateWindow(browse());
    // Each repaint adds another call to the record, so the search runs from the end to find the
    // newest drawing of this button. If it was never drawn, an empty call comes back.
    auto last = [] {
        const auto& buttons = skin_test::drawRecord().buttons;
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
            if (it->caption == "&Browse") return *it;
        }
        return skin_test::ButtonCall{};
    };
    EXPECT_EQ(last().style, CV_BUTTON_FOLDER);
    EXPECT_EQ(last().disabled, 1);
    EXPECT_EQ(last().colours, (std::vector<uint32_t>{getSysColor(COLOR_BTNFACE)}));
    click(logEnable());
    updateWindow(browse());
    EXPECT_EQ(last().disabled, 0);
    // Red and blue are equal in this value, so it reads the same in either byte order.
    EXPECT_EQ(last().colours, (std::vector<uint32_t>{0xCCFFCC}));
}

TEST_F(OptionsMainPage, BrowseAsksWhereToSaveTheLogAndTakesTheChoice) {
    open();
    click(logEnable());
    const std::string chosen = host_.programFolder() + "/chosen.log";
    chooseNextFile(chosen);
    click(browse());
    ASSERT_EQ(fileDialogs_.size(), 1u);
    const FileDialogRequest& asked = fileDialogs_[0];
    EXPECT_TRUE(asked.save) << "the save form: the log may not be there yet";
    EXPECT_EQ(asked.initialFile, host_.programFolder() + "/logfile.txt");
    EXPECT_EQ(asked.flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    EXPECT_EQ(asked.defaultExtension, "");
    EXPECT_EQ(asked.filter, "");
    EXPECT_EQ(asked.owner, getTopLevel(logFile())) << "owned by the Options dialog it runs over";
    EXPECT_EQ(getWindowText(logFile()), chosen);
    // The list holds the Options dialog alone while the file dialog runs:
    // the main window raises and closes what is in it as windows.
    ASSERT_EQ(host_.opened.size(), 1u);
    EXPECT_EQ(openedCountAtFileDialog_[0], 1u);
    EXPECT_TRUE(host_.closed.empty());

    // Cancel leaves the path as it was.
    chooseNextFile(std::nullopt);
    click(browse());
    EXPECT_EQ(fileDialogs_.size(), 2u);
    EXPECT_EQ(fileDialogs_[1].initialFile, chosen);
    EXPECT_EQ(getWindowText(logFile()), chosen);
}

// A port the server could not use is refused with a message, and nothing is applied.
struct PortCase {
    const char* name;
    const char* typed;
    std::optional<int32_t> stored;  // nothing: refused
};

class Port : public OptionsMainPage, public ::testing::WithParamInterface<PortCase> {};

// Both pages get a pending change before OK, so a refused port also shows whether the pages are
// applied all together or not at all.
TEST_P(Port, IsAWholeNumberFromOneTo65535) {
    const PortCase& c = GetParam();
    // A stored port other than the default makes it visible that a refusal keeps the old value and
    // does not fall back to 80.
    host_.programGroup().setInteger("Port", 8080);
    open();
    typeInto(port(), c.typed);
    // Leaves the users page in front, so that the later check of the active page proves the dialog
    // went back to the page that refused.
    showPage(COptionsDlg::UsersPage);
    click(usersControl(COptionsUsers::kAutoLoginId));
    click(usersControl(COptionsUsers::kAddUpdateId));  // the single user's auto-login changes on the page
    click(button(IDOK));
    if (c.stored) {
        EXPECT_TRUE(boxes_.empty());
        EXPECT_FALSE(dialogOpen());
        EXPECT_EQ(host_.programGroup().lookup("Port").Integer, *c.stored);
        return;
    }
    // ASSERT here, since the lines below index the first box and would read past the end of an
    // empty list.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "\"" + std::string(c.typed) +
                                  "\" is not a port. The port must be a whole number from 1 to 65535.");
    EXPECT_EQ(boxes_[0].owner, dialog_->hwnd());
    EXPECT_TRUE(dialogOpen());
    EXPECT_EQ(dialog_->sheet().activeIndex(), COptionsDlg::MainPage) << "the refusing page is shown";
    EXPECT_EQ(getFocus(), port()) << "the field to correct has the focus";
    EXPECT_EQ(getWindowText(port()), c.typed);
    EXPECT_EQ(host_.programGroup().lookup("Port").Integer, 8080);
    // The flag was true and the click cleared it on the page only, so true here means that change
    // was never applied.
    EXPECT_TRUE(host_.singleUser().AutoLogin) << "the users page applied nothing either";
    EXPECT_EQ(host_.saves, 0);
    EXPECT_FALSE(std::filesystem::exists(host_.settingsPath()));
}

// 0 and 65536 sit just outside the range, 1 and 65535 just inside. 4294967376 is 2^32 + 80 and
// would turn into a valid 80 if it were cut to 32 bits. "80a" would get past a parser that stops
// at the first character that is no digit. Blanks around a number are accepted, and " 8081 " is
// stored as 8081.
INSTANTIATE_TEST_SUITE_P(OptionsMainPage, Port,
                         ::testing::Values(PortCase{"Zero", "0", std::nullopt},
                                           PortCase{"AboveTheLast", "65536", std::nullopt},
                                           PortCase{"Huge", "4294967376", std::nullopt},
                                           PortCase{"Negative", "-80", std::nullopt},
                                           PortCase{"Letters", "http", std::nullopt},
                                           PortCase{"TrailingLetters", "80a", std::nullopt},
                                           PortCase{"Empty", "", std::nullopt},
                                           PortCase{"TheFirst", "1", 1},
                                           PortCase{"TheLast", "65535", 65535},
                                           PortCase{"BlanksAround", " 8081 ", 8081}),
                         [](const ::testing::TestParamInfo<PortCase>& info) { return info.param.name; });

// A log file that could not be written is refused while the log is on.
struct LogFileCase {
    const char* name;
    // A function, because the temporary folder's path is known only once the test runs. The
    // lambdas in the list capture nothing, so they convert to this pointer type.
    std::string (*path)(const std::string& folder);
    const char* says;  // part of the message; nullptr: accepted
};

class LogFile : public OptionsMainPage, public ::testing::WithParamInterface<LogFileCase> {};

TEST_P(LogFile, MustBeWritable) {
    const LogFileCase& c = GetParam();
    // The folder and the kept file have to exist before OK is clicked, as several cases point at
    // them or below them.
    std::filesystem::create_directory(host_.programFolder() + "/logs");
    testing::writeBytes(host_.programFolder() + "/logs/kept.log", "old lines\n");
    const std::string path = c.path(host_.programFolder());
    open();
    // The path field is disabled until the log is switched on, so this click must come before the
    // typing.
    click(logEnable());
    typeInto(logFile(), path);
    click(button(IDOK));
    if (c.says == nullptr) {
        EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].text);
        EXPECT_EQ(host_.programGroup().lookup("Log file").Text, path);
        EXPECT_TRUE(host_.programGroup().lookup("Log enable").Bool);
    } else {
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_NE(boxes_[0].text.find(c.says), std::string::npos) << boxes_[0].text;
        EXPECT_TRUE(dialogOpen());
        EXPECT_EQ(getFocus(), logFile());
        // The key was never set, so a refusal has to leave it absent; comparing its text with an
        // empty one would not show that in the case of the empty path.
        EXPECT_FALSE(host_.programGroup().contains("Log file"));
        EXPECT_EQ(host_.saves, 0);
    }
    // The check leaves no file behind, and a log that is there keeps its lines.
    EXPECT_FALSE(std::filesystem::exists(host_.programFolder() + "/logs/new.log"));
    // Both checks also run for accepted paths: finding out whether a file can be written must
    // neither create it nor shorten it.
    EXPECT_EQ(readBytes(host_.programFolder() + "/logs/kept.log"), "old lines\n");
}

// The expected texts are fragments, enough to tell the reasons for a refusal apart. In the case
// inside a file, the parent of new.log is the regular file kept.log, and the message is expected
// to say that it does not exist as a folder.
INSTANTIATE_TEST_SUITE_P(
    OptionsMainPage, LogFile,
    ::testing::Values(
        LogFileCase{"NewFileInAFolderThatIsThere", [](const std::string& f) { return f + "/logs/new.log"; }, nullptr},
        LogFileCase{"FileThatIsThere", [](const std::string& f) { return f + "/logs/kept.log"; }, nullptr},
        LogFileCase{"FolderThatIsNotThere", [](const std::string& f) { return f + "/missing/new.log"; },
                    "the folder "},
        LogFileCase{"AFolderItself", [](const std::string& f) { return f + "/logs"; }, "is a folder"},
        LogFileCase{"InsideAFile", [](const std::string& f) { return f + "/logs/kept.log/new.log"; }, "does not exist"},
        // Nobody, not even root, makes files in /proc.
        LogFileCase{"FolderThatCannotBeWritten", [](const std::string&) { return std::string("/proc/new.log"); },
                    "cannot be written in the folder /proc"},
        LogFileCase{"Empty", [](const std::string&) { return std::string(); }, "Please enter a log file"}),
    [](const ::testing::TestParamInfo<LogFileCase>& info) { return info.param.name; });

TEST_F(OptionsMainPage, ALogThatIsOffIsNotChecked) {
    open();
    // Set directly, because the field is disabled while the log is off and typed input would not
    // reach it. The same empty path is refused in the suite above, where the log is on.
    setWindowText(logFile(), "");
    click(button(IDOK));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(host_.programGroup().lookup("Log enable").Bool);
    EXPECT_EQ(host_.programGroup().lookup("Log file").Text, "");
}

}  // namespace
}  // namespace corvane::options_test
