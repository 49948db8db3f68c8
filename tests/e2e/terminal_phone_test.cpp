// The terminal phone of tools/ against the real program: typed lines go
// where a person at the prompts means them, with no extra Return per card.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane_process.h"
#include "server/sha1_hex.h"
#include "tests/support/tool_output.h"

namespace {

using e2e::CorvaneProcess;

std::string preferences() {
    return "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n\t<Users>\r\n"
           "\t\t<User Name=\"alice\" Security=\"100\" AutoLogin=\"false\" Password=\"" +
           corvane::sha1Hex("secret") +
           "\"/>\r\n\t</Users>\r\n"
           "\t<Group ID=\"Vetch Corvane\">\r\n"
           "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"Log enable\" Type=\"3\">true</Preference>\r\n"
           "\t\t<Preference ID=\"Log file\" Type=\"2\">@FOLDER@/access.log</Preference>\r\n"
           "\t</Group>\r\n</Preferences>";
}

// What the terminal phone prints for the lines typed, one per prompt.
std::string phoneSession(const CorvaneProcess& server, const std::string& typed) {
    return corvane::test::outputOf("printf '" + typed + "' | timeout 30 python3 '" + std::string(WML_PHONE) +
                                   "' http://127.0.0.1:" + std::to_string(server.port()) + "/");
}

// Name, password, the menu, its option and the option's text: one line
// each, and the phone ends at the redirect it would open.
TEST(TerminalPhone, OneLinePerPromptFromLoginToACarriedOutOption) {
    const CorvaneProcess server(preferences());
    ASSERT_TRUE(server.running()) << server.output();
    const std::string shown = phoneSession(server, "alice\\nsecret\\n1\\n1\\nexample.org\\n");
    EXPECT_NE(shown.find("Username []:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Password []:"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" 1. Bookmarks"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" 1. Go to URL"), std::string::npos) << shown;
    EXPECT_NE(shown.find("The phone would now open http://example.org"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("press Return"), std::string::npos) << shown;
    const std::string log = server.readFile("access.log");
    EXPECT_NE(log.find("Good password"), std::string::npos) << log;
    EXPECT_NE(log.find("Accessed - /Bookmarks/Go to URL"), std::string::npos) << log;
}

// A card with a single key and nothing to type (the message an option
// answers with, and its Back) waits for Return, and q typed there ends the
// phone. Typed before, a line goes where it is asked for.
TEST(TerminalPhone, QAtTheReturnPromptOfAMessageEndsThePhone) {
    const CorvaneProcess server(preferences(), std::vector<std::string>{SAMPLE_MENU_PLUGIN});
    ASSERT_TRUE(server.running()) << server.output();
    const std::string shown = phoneSession(server, "alice\\nsecret\\n3\\n1\\nq\\n3\\n");
    ASSERT_NE(shown.find(" 3. Sample"), std::string::npos) << shown;
    ASSERT_NE(shown.find(" 1. Hello"), std::string::npos) << shown;
    const std::size_t message = shown.find("Done: Hello");
    ASSERT_NE(message, std::string::npos) << shown;
    const std::size_t prompt = shown.find("[Back] press Return (or q):", message);
    ASSERT_NE(prompt, std::string::npos) << shown;
    EXPECT_EQ(shown.find("=====", prompt), std::string::npos) << "a card after q\n" << shown;
}

}  // namespace
