// Playdeck end to end: the real program with the shipped Playdeck plug-in,
// a stand-in player in its own process, and a phone that drives the player.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "corvane_process.h"
#include "server/sha1_hex.h"
#include "stand_in_process.h"

namespace {

std::string preferences() {
    return std::string("<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n\t<Users>\r\n") +
           "\t\t<User Name=\"Alice\" Security=\"100\" AutoLogin=\"true\" Password=\"" + corvane::sha1Hex("secret1") +
           "\"/>\r\n\t\t<User Name=\"SINGLE_USER\" AutoLogin=\"true\" Password=\"" + corvane::sha1Hex("solo") +
           "\"/>\r\n\t</Users>\r\n\t<Group ID=\"Vetch Corvane\">\r\n"
           "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n"
           "\t</Group>\r\n</Preferences>";
}

std::string sessionOf(const std::string& deck) {
    const std::string marker = "name=\"Session\" value=\"";
    const std::size_t at = deck.find(marker);
    return at == std::string::npos ? "" : deck.substr(at + marker.size(), 40);
}

TEST(PlaydeckEndToEnd, APhonePicksTrackPlusAndThePlayerGetsTheNextTrackCommand) {
    e2e::CorvaneProcess server(preferences());
    ASSERT_TRUE(server.running()) << server.output();
    auto get = [&](const std::string& target) {
        return server.request("GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: TestPhone/1.0\r\n"
                              "Accept: text/vnd.wap.wml\r\n\r\n");
    };
    const std::string session = sessionOf(get("/").body);
    ASSERT_EQ(session.size(), 40u);
    ASSERT_EQ(get("/Login/?Session=" + session + "&Username=alice&Password=secret1").statusLine,
              "HTTP/1.0 302 Redirect");

    // No player yet: the phone is offered only to open it.
    const std::string closed = get("/Playdeck/?Session=" + session).body;
    EXPECT_NE(closed.find("Open Playdeck"), std::string::npos) << closed;
    EXPECT_EQ(closed.find("Track +"), std::string::npos) << closed;

    // The player runs for the same user, in the folder the program meets its peers in.
    playdeck_test::Record record(server.folder() + "/player.txt");
    const pid_t player = playdeck_test::startProcess(
        STAND_IN_PLAYER, {},
        {{"PLAYDECK_STAND_IN_RECORD", record.path()}, {"XDG_RUNTIME_DIR", server.folder()},
         {"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_TRUE(record.waitFor("ready"));

    const std::string open = get("/Playdeck/?Session=" + session).body;
    EXPECT_NE(open.find("Track +"), std::string::npos) << open;
    EXPECT_NE(open.find("Volume + 10%"), std::string::npos) << open;
    EXPECT_EQ(open.find("Open Playdeck"), std::string::npos) << open;

    const e2e::Answer picked = get("/Playdeck/Next%20Track?Session=" + session);
    EXPECT_EQ(picked.statusLine, "HTTP/1.0 302 Redirect") << picked.raw;
    EXPECT_EQ(record.messages(), std::vector<std::string>{"command 32811 0"});

    get("/Playdeck/Close%20Playdeck?Session=" + session);
    EXPECT_TRUE(record.waitFor("close"));
    EXPECT_EQ(playdeck_test::waitForEnd(player), 0);
    EXPECT_EQ(server.stop(), 0) << server.output();
}

}  // namespace
