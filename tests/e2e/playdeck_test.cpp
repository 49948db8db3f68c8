// Playdeck end to end: the real program with the shipped Playdeck plug-in,
// a stand-in player in its own process, and a phone that drives the player.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "playdeck_phone.h"
#include "stand_in_process.h"

namespace {

TEST(PlaydeckEndToEnd, APhonePicksTrackPlusAndThePlayerGetsTheNextTrackCommand) {
    e2e::CorvaneProcess server(e2e::playdeckPreferences());
    ASSERT_TRUE(server.running()) << server.output();
    const e2e::PlaydeckPhone phone(server);
    auto get = [&](const std::string& target) { return phone.get(target); };
    const std::string session = phone.logIn();
    ASSERT_EQ(session.size(), 40u);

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
