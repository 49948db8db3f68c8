// Password guessing against the real program: after five wrong passwords
// from one address for one user, that address waits longer and longer
// before a password for that user is looked at again, while other phones
// and other users are answered at once.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "corvane_process.h"
#include "server/sha1_hex.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using e2e::Answer;

std::string preferences() {
    return std::string("<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n\t<Users>\r\n") +
           "\t\t<User Name=\"Alice\" Security=\"100\" AutoLogin=\"true\" Password=\"" + corvane::sha1Hex("secret1") +
           "\"/>\r\n\t\t<User Name=\"bob\" Security=\"5\" AutoLogin=\"true\" Password=\"" + corvane::sha1Hex("hunter2") +
           "\"/>\r\n\t</Users>\r\n\t<Group ID=\"Vetch Corvane\">\r\n"
           "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"Log enable\" Type=\"3\">true</Preference>\r\n"
           "\t\t<Preference ID=\"Log file\" Type=\"2\">@FOLDER@/access.log</Preference>\r\n"
           "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n"
           "\t</Group>\r\n</Preferences>";
}

struct Attempt {
    Answer answer;
    Clock::duration took{};
    bool loggedIn() const { return answer.statusLine == "HTTP/1.0 302 Redirect"; }
    bool refused() const { return answer.body.find("Enter Password:") != std::string::npos; }
};

// Answered at once, as far as a phone can tell; the shortest wait is a second.
constexpr auto kAtOnce = 700ms;

class LoginThrottle : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()) << server.output(); }
    void TearDown() override { EXPECT_EQ(server.stop(), 0) << server.output(); }

    Attempt attempt(const std::string& user, const std::string& password, const std::string& from = "127.0.0.1") {
        const auto begin = Clock::now();
        Answer answer = server.request("GET /Login/?Username=" + user + "&Password=" + password +
                                           " HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: Guesser/1.0\r\n"
                                           "Accept: text/vnd.wap.wml\r\n\r\n",
                                       {from, 40'000});
        return {std::move(answer), Clock::now() - begin};
    }
    std::future<Attempt> attemptLater(const std::string& user, const std::string& password) {
        return std::async(std::launch::async, [this, user, password] { return attempt(user, password); });
    }
    // Five wrong passwords from 127.0.0.1, each answered at once.
    void failFiveTimes() {
        for (int i = 0; i < 5; ++i) {
            const Attempt wrong = attempt("alice", "guess" + std::to_string(i));
            EXPECT_TRUE(wrong.refused()) << wrong.answer.raw;
            EXPECT_LT(wrong.took, kAtOnce) << i;
        }
    }
    int logLines(const std::string& event) const {
        const std::string log = server.readFile("access.log");
        int count = 0;
        for (std::size_t at = log.find(event); at != std::string::npos; at = log.find(event, at + 1)) ++count;
        return count;
    }

    e2e::CorvaneProcess server{preferences()};
};

TEST_F(LoginThrottle, WrongPasswordsSlowDownOnlyTheirAddressAndUserAndARightOneEndsIt) {
    failFiveTimes();
    // The sixth, sent at once, is answered only when the wait of a second is over.
    const Attempt sixth = attempt("alice", "guess5");
    EXPECT_TRUE(sixth.refused()) << sixth.answer.raw;
    EXPECT_GE(sixth.took, 800ms);

    // Checked again after the wait, and wrong again: the wait doubles to two seconds.
    const Attempt seventh = attempt("alice", "guess6");
    EXPECT_TRUE(seventh.refused());
    EXPECT_LT(seventh.took, kAtOnce);
    // Meanwhile even the right password is not looked at, and answered as a wrong one when the wait ends...
    auto right = attemptLater("alice", "secret1");
    auto wrong = attemptLater("alice", "guess7");
    std::this_thread::sleep_for(100ms);
    // ...while another address for the same user and the same address for another user are answered at once.
    const Attempt elsewhere = attempt("alice", "secret1", "127.0.0.2");
    EXPECT_TRUE(elsewhere.loggedIn()) << elsewhere.answer.raw;
    EXPECT_LT(elsewhere.took, kAtOnce);
    const Attempt otherUser = attempt("bob", "hunter2");
    EXPECT_TRUE(otherUser.loggedIn()) << otherUser.answer.raw;
    EXPECT_LT(otherUser.took, kAtOnce);
    EXPECT_EQ(right.wait_for(0ms), std::future_status::timeout);

    const Attempt refusedRight = right.get();
    EXPECT_TRUE(refusedRight.refused()) << refusedRight.answer.raw;
    EXPECT_GE(refusedRight.took, 1500ms);
    EXPECT_TRUE(wrong.get().refused());

    // After the wait the right password logs in, and the count starts over:
    // five more wrong ones are free, and the wait after them is a second again.
    const Attempt success = attempt("alice", "secret1");
    EXPECT_TRUE(success.loggedIn()) << success.answer.raw;
    failFiveTimes();
    const Attempt afterReset = attempt("alice", "guess5");
    EXPECT_TRUE(afterReset.refused());
    EXPECT_GE(afterReset.took, 800ms);
    EXPECT_LT(afterReset.took, 1800ms);

    // One "Device banned" line per wait in which attempts were refused;
    // only the passwords that were checked are "Bad password".
    EXPECT_EQ(logLines("[127.0.0.1 - 127.0.0.1]   (Guesser/1.0)   Device banned\r\n"), 3);
    EXPECT_EQ(logLines("Bad password"), 11);
    EXPECT_EQ(logLines("Good password"), 3);
}

}  // namespace
