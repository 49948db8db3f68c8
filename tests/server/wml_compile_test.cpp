// Every kind of deck the server produces must be one a WAP gateway can
// compile: each is run through the WML compiler xml2wbxml (WML 1.1 token
// tables chosen by the deck's document type). The compiler parses the deck as
// XML and encodes it; it never loads the DTD, so it runs offline.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "server/http_answer.h"
#include "server/login_deck.h"
#include "server/main_menu.h"
#include "server/option_pages.h"
#include "server/wml.h"
#include "menu_fixture.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::addOption;
using testing::addSubmenu;
using testing::makeMenu;
using testing::makeRecord;
using testing::requestFor;

// Texts with every character that means something in a deck.
const std::string kTricky = "<A & \"B\" $x $(y)>";

class WmlCompiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("corvane-wml-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes the deck and compiles it; true when xml2wbxml succeeds and writes output.
    bool compiles(const std::string& name, const std::string& deck) {
        const fs::path input = folder_ / (name + ".wml");
        const fs::path output = folder_ / (name + ".wbxml");
        std::ofstream(input, std::ios::binary) << deck;
        const std::string command = "xml2wbxml -o '" + output.string() + "' '" + input.string() + "' > '" +
                                    (folder_ / (name + ".log")).string() + "' 2>&1";
        const int status = std::system(command.c_str());
        return status == 0 && fs::exists(output) && fs::file_size(output) > 0;
    }

    fs::path folder_;
};

TEST_F(WmlCompiles, TheCompilerIsThereAndRejectsABrokenDeck) {
    ASSERT_EQ(std::system("command -v xml2wbxml > /dev/null"), 0) << "xml2wbxml (libwbxml2-utils) is not installed";
    EXPECT_TRUE(compiles("plain", messageCard("hello", "/")));
    EXPECT_FALSE(compiles("broken", wmlPrologue() + "<card><p>" + kTricky + "</p></card></wml>"));
}

TEST_F(WmlCompiles, MainMenu) {
    UserRecord user = testing::makeUser(kTricky, 10);
    MenuList menus;
    menus.push_back(makeMenu(kTricky));
    addOption(menus.back()->Options, makeRecord("a", "A"));
    menus.push_back(makeMenu("Playdeck"));
    addOption(menus.back()->Options, makeRecord("b", "B"));
    EXPECT_TRUE(compiles("main-cookie", mainMenuCard(requestFor(user), menus, false)));
    EXPECT_TRUE(compiles("main-session", mainMenuCard(requestFor(user, KeySource::SessionField, kTricky), menus, true)));
}

TEST_F(WmlCompiles, OptionPagesWithEveryKindOfOption) {
    UserRecord user = testing::makeUser("u", 100);
    auto menu = makeMenu(kTricky);
    OptionRecord input = makeRecord(kTricky, kTricky, PhoneKind::Input);
    setText(input.LastText, kTricky);
    addOption(menu->Options, input);
    addOption(menu->Options, makeRecord("Off" + kTricky, kTricky, PhoneKind::Confirm));
    OptionRecord added = makeRecord("Add&", "Added", PhoneKind::Plain);
    added.AddOption = 1;
    added.Index = 3;
    addOption(menu->Options, added);
    OptionRecord& list = addOption(menu->Options, makeRecord("List\"", "List", PhoneKind::List));
    testing::ListItems items;
    items.attachTo(list, {kTricky, "Two"});
    OptionRecord& sub = addOption(menu->Options, makeRecord("Sub" + kTricky, kTricky));
    addSubmenu(*menu, sub).Entries.push_back(copyOptionRecord(makeRecord("e&", "Entry <1>", PhoneKind::Confirm)));
    menu->GetMenuText = [](SubmenuDefinition*) -> const char* { return "Heading & <more>"; };

    ParsedRequest request = requestFor(user, KeySource::SessionField, kTricky);
    request.Page = "1";
    EXPECT_TRUE(compiles("top-paged", menuTopPage(*menu, request, 2)));
    EXPECT_TRUE(compiles("top-all", menuTopPage(*menu, requestFor(user), 0)));

    ParsedRequest subRequest = requestFor(user, KeySource::SessionField, "k1");
    subRequest.Path = "/%3CA%20&%20%22B%22%20$x%20$(y)%3E/Sub%3CA/";
    EXPECT_TRUE(compiles("submenu", submenuPage(*menu, "Sub" + kTricky, subRequest, 0)));
}

TEST_F(WmlCompiles, AccessDeniedDeck) {
    UserRecord user = testing::makeUser("u", 0);
    auto menu = makeMenu("Tools");
    menu->Active = false;
    EXPECT_TRUE(compiles("denied", menuTopPage(*menu, requestFor(user), 0)));
}

TEST_F(WmlCompiles, LoginDeckInBothModes) {
    EXPECT_TRUE(compiles("login", loginDeck("0123456789abcdef0123456789abcdef01234567", false)));
    EXPECT_TRUE(compiles("login-single", loginDeck("", true)));
}

TEST_F(WmlCompiles, MessageCard) {
    EXPECT_TRUE(compiles("message", messageCard(kTricky + "\r\nline two\nline three\r", "/" + kTricky + "/")));
}

TEST_F(WmlCompiles, RedirectDeck) {
    ConnectionRecord connection{};
    connection.localAddress = "192.0.2.7";
    ParsedRequest request;
    request.Host = "phone.example";
    request.SessionValue = kTricky;
    const std::string targets[] = {"/" + kTricky + "/", "http://wap.example/?a=1&b=\"2\"<$x>", "wap.example/&"};
    int n = 0;
    for (const std::string& target : targets) {
        const std::string answer = redirectAnswer(target, connection, request, "Redirecting");
        EXPECT_TRUE(compiles("redirect" + std::to_string(n++), answer.substr(answer.find("\r\n\r\n") + 4))) << target;
    }
}

}  // namespace
}  // namespace corvane
