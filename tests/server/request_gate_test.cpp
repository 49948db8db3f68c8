// What the request cycle checks before it recognises anybody: the length of
// the user agent, and which peers may name a subscriber number.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/request_cycle.h"
#include "server/sessions.h"
#include "server/sha1_hex.h"

namespace corvane {
namespace {

class RequestGate : public ::testing::Test {
protected:
    void SetUp() override {
        program.ID = kProgramGroupId;
        single.Name = kSingleUserName;
        single.PasswordDigest = sha1Hex("pin");
        context.ProgramFolder = "/nonexistent";
        context.Menus = &menus;
        context.Users = &users;
        context.SingleUser = &single;
        context.ProgramGroup = &program;
    }

    std::string answer(const std::string& agent, const std::string& extraHeaders, const char* peer) {
        ConnectionRecord connection{};
        connection.peerAddress = peer;
        connection.peerHost = peer;
        connection.localAddress = "10.0.0.1";
        const std::string text = "GET / HTTP/1.0\r\nHost: pc\r\nUser-Agent: " + agent +
                                 "\r\nAccept: text/vnd.wap.wml\r\n" + extraHeaders + "\r\n";
        return answerRequest(context, text, connection);
    }

    MenuList menus;
    std::vector<UserRecord> users;
    UserRecord single;
    PreferenceGroup program;
    ServerContext context;
};

TEST_F(RequestGate, AUserAgentOverTheLimitIsRefusedBeforeRecognition) {
    // In single-user mode every recognition raises the single user's level,
    // which shows whether recognition ran.
    program.setBool("Single user", true);
    single.Security = 1;
    const std::string refused = answer(std::string(kMaxUserAgentBytes + 1, 'a'), "", "10.0.0.9");
    EXPECT_EQ(refused.rfind("HTTP/1.0 400 Bad Request\r\n", 0), 0u) << refused;
    EXPECT_EQ(single.Security, 1);

    const std::string served = answer(std::string(kMaxUserAgentBytes, 'a'), "", "10.0.0.9");
    EXPECT_EQ(served.rfind("HTTP/1.0 200 OK\r\n", 0), 0u) << served;
    EXPECT_EQ(single.Security, kSingleUserSecurity);
}

TEST_F(RequestGate, TrustedGatewaysDecideWhoseSubscriberNumberCounts) {
    // A login deck carries a session id of its own only for a phone that
    // sent no subscriber number, or one that does not count.
    const auto hasOwnSession = [](const std::string& deck) { return deck.find("Set-Cookie: ID10=") != std::string::npos; };
    const std::string subscriber = "x-up-subno: 4915550001\r\n";
    EXPECT_FALSE(hasOwnSession(answer("Phone/1.0", subscriber, "10.0.0.9")));

    program.setText("Trusted gateways", "10.0.0.7, 2001:db8::7");
    EXPECT_FALSE(hasOwnSession(answer("Phone/1.0", subscriber, "10.0.0.7")));
    EXPECT_FALSE(hasOwnSession(answer("Phone/1.0", subscriber, "2001:db8:0::7")));
    EXPECT_TRUE(hasOwnSession(answer("Phone/1.0", subscriber, "10.0.0.9")));
    EXPECT_TRUE(hasOwnSession(answer("Phone/1.0", "", "10.0.0.7")));

    program.setText("Trusted gateways", " ");
    EXPECT_FALSE(hasOwnSession(answer("Phone/1.0", subscriber, "10.0.0.9")));
}

}  // namespace
}  // namespace corvane
