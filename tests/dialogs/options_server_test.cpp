// The Options dialog against the real server side: the connection plug-in
// listening on loopback ports, the request cycle answering phones over TCP,
// and Preferences.xml in the program folder. A user added and a port
// changed in the dialog are what a phone meets at once; a port that is
// taken is told to the user.

#include <regex>

#include "menu/menu_tree.h"
#include "server/sha1_hex.h"
#include "tests/dialogs/options_fixture.h"

namespace corvane::options_test {
namespace {

using testing::readBytes;

std::string sessionOf(const std::string& deck) {
    std::smatch match;
    static const std::regex field("name=\"Session\" value=\"([0-9a-f]{40})\"");
    return std::regex_search(deck, match, field) ? match[1].str() : "";
}

// Bookmarks with three stored sites of rising levels, as the menu editor would leave them.
void addSites(MenuPlugin& bookmarks) {
    for (const auto& [name, level] : {std::pair{"Level three site", 3}, std::pair{"Level five site", 5},
                                      std::pair{"Level seven site", 7}}) {
        OptionRecord* site = addUserOption(bookmarks, "");
        setText(site->Name, name);
        setText(site->Value, "http://site.test/");
        site->SecurityRequired = level;
        site->Active = 1;
    }
    for (const auto& option : bookmarks.Options) option->Active = 1;
    bookmarks.Options.front()->SecurityRequired = -1;  // "Go to URL": everyone
    sortOptions(bookmarks);
}

using OptionsWithServer = OptionsTest;

TEST_F(OptionsWithServer, CarolAddedOnANewPortLogsInThereAtOnceAndSeesHerLevel) {
    addSites(host_.useBookmarks());
    host_.singleUser().PasswordDigest = sha1Hex("solo");
    const int oldPort = freePort();
    host_.programGroup().setInteger("Port", oldPort);
    ASSERT_TRUE(host_.startServer());

    open();
    const int newPort = freePort();
    typeInto(mainControl(COptionsMain::kPortId), std::to_string(newPort));
    showPage(COptionsDlg::UsersPage);
    click(usersControl(COptionsUsers::kSingleUserId));  // a list of named users
    typeInto(usersControl(COptionsUsers::kNameId), "carol");
    typeInto(usersControl(COptionsUsers::kPasswordId), "Carol-Pass");
    typeInto(usersControl(COptionsUsers::kVerifyId), "carol-pass");
    typeInto(usersControl(COptionsUsers::kSecurityId), "5");
    click(usersControl(COptionsUsers::kAddUpdateId));
    const std::size_t reportsBefore = host_.reports.size();
    click(button(IDOK));
    ASSERT_TRUE(host_.waitForReports(reportsBefore + 1));
    pump();
    EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0].text);
    EXPECT_FALSE(dialogOpen()) << "OK ends once the server listens again";
    ASSERT_TRUE(host_.serverActive());
    EXPECT_EQ(host_.reports.back().Port, newPort);

    // The file holds carol with the digest of her lower-cased password.
    const std::string file = readBytes(host_.settingsPath());
    EXPECT_NE(file.find("<User Name=\"carol\" Security=\"5\" AutoLogin=\"true\" Password=\"" +
                        sha1Hex("carol-pass") + "\"/>"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("<Preference ID=\"Single user\" Type=\"3\">false</Preference>"), std::string::npos);

    // The old port is closed; on the new one a phone logs in as carol.
    EXPECT_EQ(host_.phoneGet(oldPort, "/").raw, "");
    const PhoneAnswer deck = host_.phoneGet(newPort, "/");
    ASSERT_NE(deck.body.find("Enter Username:"), std::string::npos) << deck.raw;
    const std::string session = sessionOf(deck.body);
    ASSERT_FALSE(session.empty()) << deck.body;
    const PhoneAnswer login =
        host_.phoneGet(newPort, "/Login/?Session=" + session + "&Username=CAROL&Password=carol-pass");
    ASSERT_EQ(login.statusLine, "HTTP/1.0 302 Redirect") << login.raw;
    const PhoneAnswer menu = host_.phoneGet(newPort, "/Bookmarks/?Session=" + session);
    EXPECT_NE(menu.body.find("Go to URL"), std::string::npos) << menu.body;
    EXPECT_NE(menu.body.find("Level three site"), std::string::npos) << menu.body;
    EXPECT_NE(menu.body.find("Level five site"), std::string::npos) << menu.body;
    EXPECT_EQ(menu.body.find("Level seven site"), std::string::npos) << menu.body;
    // A wrong password does not get in.
    const PhoneAnswer wrong = host_.phoneGet(newPort, "/Login/?Username=carol&Password=Carol");
    EXPECT_NE(wrong.body.find("Enter Password:"), std::string::npos) << wrong.raw;
}

TEST_F(OptionsWithServer, APortInUseIsAppliedAndTheReasonIsShown) {
    host_.singleUser().PasswordDigest = sha1Hex("solo");
    const int oldPort = freePort();
    host_.programGroup().setInteger("Port", oldPort);
    ASSERT_TRUE(host_.startServer());
    const TakenPort taken;

    COptionsDlg& dialog = open();
    typeInto(mainControl(COptionsMain::kPortId), std::to_string(taken.port()));
    const std::size_t reportsBefore = host_.reports.size();
    click(button(IDOK));
    ASSERT_TRUE(host_.waitForReports(reportsBefore + 1));
    pump();

    EXPECT_FALSE(host_.serverActive()) << "the server shows inactive";
    EXPECT_EQ(host_.programGroup().lookup("Port").Integer, taken.port()) << "the dialog applied";
    EXPECT_NE(readBytes(host_.settingsPath()).find(">" + std::to_string(taken.port()) + "<"), std::string::npos);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].owner, dialog.hwnd());
    EXPECT_NE(boxes_[0].text.find("Port " + std::to_string(taken.port()) + ": Address already in use"),
              std::string::npos)
        << boxes_[0].text;
    EXPECT_NE(boxes_[0].text.find("The settings are saved"), std::string::npos);
    EXPECT_TRUE(dialogOpen()) << "so that another port can be chosen at once";

    // Another port, and OK goes through: the server that failed to start
    // on the taken port starts on this one, and then the dialog ends.
    const int freeAgain = freePort();
    typeInto(mainControl(COptionsMain::kPortId), std::to_string(freeAgain));
    ASSERT_TRUE(host_.serverStartFailed());
    const std::size_t reportsAfterFailure = host_.reports.size();
    click(button(IDOK));
    ASSERT_TRUE(host_.waitForReports(reportsAfterFailure + 1));
    pump();
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(host_.programGroup().lookup("Port").Integer, freeAgain);
    EXPECT_TRUE(host_.serverActive());
    EXPECT_EQ(host_.reports.back().Port, freeAgain);
    EXPECT_NE(host_.phoneGet(freeAgain, "/").body.find("Session"), std::string::npos);
    EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(OptionsWithServer, ApplyWithAPortInUseToldWhileTheDialogStaysOpen) {
    host_.singleUser().PasswordDigest = sha1Hex("solo");
    host_.programGroup().setInteger("Port", freePort());
    ASSERT_TRUE(host_.startServer());
    const TakenPort taken;
    open();
    typeInto(mainControl(COptionsMain::kPortId), std::to_string(taken.port()));
    const std::size_t reportsBefore = host_.reports.size();
    click(button(COptionsDlg::kApplyId));
    ASSERT_TRUE(host_.waitForReports(reportsBefore + 1));
    pump();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find("Address already in use"), std::string::npos) << boxes_[0].text;
    EXPECT_TRUE(dialogOpen());
    // A report that no restart of the dialog asked for is not the dialog's to tell.
    EXPECT_FALSE(host_.startServer());
    pump();
    EXPECT_EQ(boxes_.size(), 1u);
}

}  // namespace
}  // namespace corvane::options_test
