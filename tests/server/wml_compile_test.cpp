// Every kind of deck the server produces must be one a WAP gateway can
// compile and a strict browser accepts: each is run through the WML compiler
// xml2wbxml (WML 1.1 token tables chosen by the deck's document type) and
// checked against the WML 1.1 content model. The compiler parses the deck as
// XML and encodes it; it never loads the DTD, so it runs offline, and it lets
// an element in the wrong place through: hence the content-model check.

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
#include "wml_content_model.h"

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

// Each test works in a folder of its own, and compiles() leaves the deck, the compiled output and
// the compiler's log there under the name it is given. Two decks in one test therefore need
// different names, or the second would find the output of the first.
class WmlCompiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs side by side apart, and the test's name keeps the tests
        // of one run apart. current_test_info() is null outside a running test, so the path is
        // built here and not in a static.
        folder_ = fs::temp_directory_path() / ("corvane-wml-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again after a run that died before TearDown. A leftover
        // .wbxml file would let compiles() see output that this run did not write.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes the deck and compiles it; true when xml2wbxml succeeds and writes output.
    bool compiles(const std::string& name, const std::string& deck) {
        const fs::path input = folder_ / (name + ".wml");
        const fs::path output = folder_ / (name + ".wbxml");
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before the compiler reads it. Binary mode keeps the deck's line
        // ends as they are.
        std::ofstream(input, std::ios::binary) << deck;
        // The single quotes let the temporary folder's path hold blanks. A name with a single
        // quote in it would end the quoting early, so names here stay plain words.
        const std::string command = "xml2wbxml -o '" + output.string() + "' '" + input.string() + "' > '" +
                                    (folder_ / (name + ".log")).string() + "' 2>&1";
        const int status = std::system(command.c_str());
        // The order matters: file_size throws for a file that does not exist, so exists is asked
        // first. A status other than 0 also covers a shell that cannot find the compiler.
        return status == 0 && fs::exists(output) && fs::file_size(output) > 0;
    }

    // Compiles, and every element is where WML 1.1 allows it.
    void expectValid(const std::string& name, const std::string& deck) {
        // Both checks are EXPECT and not ASSERT, so a deck that does not compile still gets its
        // content-model fault reported.
        EXPECT_TRUE(compiles(name, deck)) << deck;
        EXPECT_EQ(wml_check::contentModelFault(deck), "") << deck;
    }

    fs::path folder_;
};

// Without the tool compiles() is false for every deck, and the broken deck below would seem to be
// rejected for the right reason. The ASSERT ends the test before that can happen.
TEST_F(WmlCompiles, TheCompilerIsThereAndRejectsABrokenDeck) {
    ASSERT_EQ(std::system("command -v xml2wbxml > /dev/null"), 0) << "xml2wbxml (libwbxml2-utils) is not installed";
    EXPECT_TRUE(compiles("plain", messageCard("hello", "/")));
    // Put in unescaped, kTricky opens a tag and follows it with a bare ampersand, which is not
    // well-formed XML.
    EXPECT_FALSE(compiles("broken", wmlPrologue() + "<card><p>" + kTricky + "</p></card></wml>"));
}

// The check itself: it must refuse what a strict browser refuses.
TEST(WmlContentModel, RefusesMisplacedElementsTextAndMissingParts) {
    // The prologue leaves the wml element open with a head already inside, so each deck adds its
    // cards and the closing tag. That is why the deck with no card is reported as holding (head)
    // and not (nothing).
    const std::string prologue = wmlPrologue();
    const std::string card = "<card><p>x</p></card>";
    const struct {
        std::string Deck;
        // The whole expected report, empty for a valid deck. The brackets list the children of the
        // faulty element in document order, good ones included: a card with its onevent after the
        // paragraph gives (p,onevent).
        std::string Fault;
    } cases[] = {
        {prologue + card + "</wml>", ""},
        // A meta element after the head, as redirect decks once had it.
        {prologue + "<meta http-equiv=\"Cache-Control\" content=\"must-revalidate\"/>" + card + "</wml>",
         "<wml> may not hold (head,meta,card)"},
        {prologue + "</wml>", "<wml> may not hold (head)"},
        {prologue + card + "<head><meta content=\"x\"/></head></wml>", "<wml> may not hold (head,card,head)"},
        {"<?xml version=\"1.0\"?><!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" \"x\"><wml><head></head>" +
             card + "</wml>",
         "<head> may not hold (nothing)"},
        {"<?xml version=\"1.0\"?><wml><head/>" + card + "</wml>", "the WML 1.1 document type declaration is missing"},
        {prologue + "<card>text</card></wml>", "<card> may not hold text"},
        {prologue + "<card><p>x</p><onevent type=\"onenterforward\"><noop/></onevent></card></wml>",
         "<card> may not hold (p,onevent)"},
        {prologue + "<card><p><select name=\"s\"></select></p></card></wml>", "<select> may not hold (nothing)"},
        {prologue + "<card><do type=\"accept\"><go href=\"/\"/><prev/></do></card></wml>",
         "<do> may not hold (go,prev)"},
        {prologue + "<card><do type=\"accept\"></do></card></wml>", "<do> may not hold (nothing)"},
        {prologue + "<card><p><go href=\"/\"/></p></card></wml>", "<p> may not hold (go)"},
        {prologue + "<card><p><postfield name=\"a\" value=\"b\"/></p></card></wml>", "<p> may not hold (postfield)"},
        {prologue + "<card><do type=\"accept\"><go/></do></card></wml>", "<go> lacks its required attribute href"},
        {prologue + "<card><p><img src=\"/a.png\"/></p></card></wml>", "<img> lacks its required attribute alt"},
        {prologue + "<card><p><div>x</div></p></card></wml>", "<div> is no WML 1.1 element"},
        {prologue + "<card><p><select><option>a<b>x</b></option></select></p></card></wml>",
         "<option> may not hold (b)"},
        {"<?xml version=\"1.0\"?><!DOCTYPE html><html/>", "the document type is not WML 1.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Deck);
        EXPECT_EQ(wml_check::contentModelFault(c.Deck), c.Fault);
    }
    // The parser's own message may follow this beginning, so only the beginning is compared: rfind
    // with position 0 gives 0 only when the text starts with it.
    EXPECT_EQ(wml_check::contentModelFault(prologue + "<card><p>x</card></wml>").rfind("not well-formed XML", 0), 0u);
}

TEST_F(WmlCompiles, MainMenu) {
    UserRecord user = testing::makeUser(kTricky, 10);
    MenuList menus;
    menus.push_back(makeMenu(kTricky));
    addOption(menus.back()->Options, makeRecord("a", "A"));
    menus.push_back(makeMenu("Playdeck"));
    addOption(menus.back()->Options, makeRecord("b", "B"));
    expectValid("main-cookie", mainMenuCard(requestFor(user), menus, false));
    // With the session field as key source the deck carries the key in its links, so a key full of
    // special characters puts the escaping there to the test as well.
    expectValid("main-session", mainMenuCard(requestFor(user, KeySource::SessionField, kTricky), menus, true));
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

    // Five options at two to a page make pages 0, 1 and 2. Page 1 is the middle one and so needs a
    // key in both directions; the two searches below make sure the compiled deck really has them.
    ParsedRequest request = requestFor(user, KeySource::SessionField, kTricky);
    request.Page = "1";
    const std::string paged = menuTopPage(*menu, request, 2);
    EXPECT_NE(paged.find("label=\"-Page\""), std::string::npos);  // the deck holds both page keys
    EXPECT_NE(paged.find("label=\"+Page\""), std::string::npos);
    expectValid("top-paged", paged);
    const std::string all = menuTopPage(*menu, requestFor(user), 0);
    EXPECT_NE(all.find("<card id=\"InputText\">"), std::string::npos);  // and both extra cards
    EXPECT_NE(all.find("<card id=\"Verify\">"), std::string::npos);
    expectValid("top-all", all);
    expectValid("top-all-session", menuTopPage(*menu, requestFor(user, KeySource::SessionField, kTricky), 0));

    ParsedRequest subRequest = requestFor(user, KeySource::SessionField, "k1");
    // The first part decodes to kTricky: %3C and %3E are the angle brackets, %20 the blank and %22
    // the quote. The ampersand, dollar signs and round brackets stay raw, so the deck must cope
    // with them in the path too.
    subRequest.Path = "/%3CA%20&%20%22B%22%20$x%20$(y)%3E/Sub%3CA/";
    expectValid("submenu", submenuPage(*menu, "Sub" + kTricky, subRequest, 0));
}

TEST_F(WmlCompiles, AccessDeniedDeck) {
    UserRecord user = testing::makeUser("u", 0);
    auto menu = makeMenu("Tools");
    menu->Active = false;
    expectValid("denied", menuTopPage(*menu, requestFor(user), 0));
}

TEST_F(WmlCompiles, LoginDeckInBothModes) {
    // The id has 40 hexadecimal digits, the form of the session ids the server draws.
    expectValid("login", loginDeck("0123456789abcdef0123456789abcdef01234567", false));
    expectValid("login-single", loginDeck("", true));
}

TEST_F(WmlCompiles, MessageCard) {
    // The text ends in a carriage return without a line feed, which is no line break to
    // messageCard and stays in the deck as a character, so the compiler has to accept it there.
    expectValid("message", messageCard(kTricky + "\r\nline two\nline three\r", "/" + kTricky + "/"));
}

TEST_F(WmlCompiles, RedirectDeck) {
    ConnectionRecord connection{};
    connection.localAddress = "192.0.2.7";
    ParsedRequest request;
    request.Host = "phone.example";
    request.SessionValue = kTricky;
    // A path on this server, a full address with a query, and a host without a scheme, each with
    // characters that need escaping.
    const std::string targets[] = {"/" + kTricky + "/", "http://wap.example/?a=1&b=\"2\"<$x>", "wap.example/&"};
    int n = 0;
    for (const std::string& target : targets) {
        const std::string answer = redirectAnswer(target, connection, request, "Redirecting");
        SCOPED_TRACE(target);
        // The answer is a whole HTTP answer, and the deck starts after the blank line that ends
        // the headers. Were that line absent, npos + 4 would wrap to 3 and the rest would fail as
        // a deck. Counting n up gives each target files of its own.
        expectValid("redirect" + std::to_string(n++), answer.substr(answer.find("\r\n\r\n") + 4));
    }
}

}  // namespace
}  // namespace corvane
