// The request cycle on a connection: a request answered once it is complete,
// however the plug-in cuts it into pieces, and only once.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "server/request_cycle.h"
#include "server/sha1_hex.h"

namespace corvane {
namespace {

constexpr const char* kAgent = "Phone/1.0";
const std::string kRequest =
    "GET / HTTP/1.0\r\nCookie: ID10=key1\r\nUser-Agent: Phone/1.0\r\nAccept: text/vnd.wap.wml\r\n\r\n";

// What the plug-in was asked to send. It leaves the record open, as the
// connection plug-in does while an answer is still being written.
std::vector<std::string> sentAnswers;
void recordSend(ConnectionRecord*, const char* bytes, int32_t count, int32_t closeAfter) {
    EXPECT_EQ(closeAfter, 1);
    sentAnswers.emplace_back(bytes, static_cast<std::size_t>(count));
}

class ConnectionData : public ::testing::Test {
protected:
    ConnectionData() {
        sentAnswers.clear();
        UserRecord anna;
        anna.Name = "anna";
        anna.Security = 10;
        UidRecord phone;
        phone.Host = "127.0.0.1";
        phone.Type = KeySource::Cookie;
        phone.Digest = identityDigest("key1", kAgent);
        anna.Identities.push_back(phone);
        users.push_back(anna);
        group.ID = kProgramGroupId;
        group.setBool("Single user", false);
        plugin.Send = recordSend;
        context.Menus = &menus;
        context.Users = &users;
        context.SingleUser = &singleUser;
        context.ProgramGroup = &group;
        context.Connection = &plugin;
        connection.peerAddress = "127.0.0.1";
        connection.localAddress = "127.0.0.1";
        connection.peerHost = "127.0.0.1";
        onConnectionAccepted(&connection);
    }
    ~ConnectionData() override { connection.release(connection.userData); }

    // The bytes as the plug-in hands them over: a 16-bit count, then the bytes.
    void receive(const std::string& bytes) {
        std::vector<char> block(sizeof(uint16_t) + bytes.size());
        const auto count = static_cast<uint16_t>(bytes.size());
        std::memcpy(block.data(), &count, sizeof count);
        std::memcpy(block.data() + sizeof count, bytes.data(), bytes.size());
        onConnectionData(context, block.data(), &connection);
    }

    MenuList menus;
    std::vector<UserRecord> users;
    UserRecord singleUser;
    PreferenceGroup group;
    ConnectionPlugin plugin;
    ServerContext context;
    ConnectionRecord connection{};
};

TEST_F(ConnectionData, AWholeRequestIsAnsweredAsTheRequestCycleAnswersIt) {
    receive(kRequest);
    ASSERT_EQ(sentAnswers.size(), 1u);
    EXPECT_EQ(sentAnswers[0], answerRequest(context, kRequest, connection));
    EXPECT_NE(sentAnswers[0].find("Log out anna"), std::string::npos) << "the phone is known by its cookie";
}

TEST_F(ConnectionData, ARequestInPiecesIsAnsweredOnceItsHeadersEnd) {
    const std::string whole = answerRequest(context, kRequest, connection);
    // Cut inside the request line, inside a header, and between the two line
    // ends of the blank line.
    for (const std::size_t cut : {std::size_t{3}, kRequest.find("ID10") + 2, kRequest.size() - 1}) {
        SCOPED_TRACE(cut);
        connection.release(connection.userData);
        onConnectionAccepted(&connection);
        sentAnswers.clear();
        receive(kRequest.substr(0, cut));
        EXPECT_TRUE(sentAnswers.empty());
        receive(kRequest.substr(cut));
        ASSERT_EQ(sentAnswers.size(), 1u);
        EXPECT_EQ(sentAnswers[0], whole);
    }
}

TEST_F(ConnectionData, WhatArrivesAfterTheRequestGetsNoSecondAnswer) {
    receive(kRequest);
    receive("GET /Logout/ HTTP/1.0\r\nCookie: ID10=key1\r\nUser-Agent: Phone/1.0\r\n\r\n");
    receive("\r\n");
    EXPECT_EQ(sentAnswers.size(), 1u);
    EXPECT_EQ(users[0].Identities.size(), 1u) << "the later request was not carried out";
}

}  // namespace
}  // namespace corvane
