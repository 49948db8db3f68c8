// Connections that are opened and then held, seen from outside: the real
// program keeps answering phones while hundreds of other connections sit
// idle or trickle half a request, from one address and from many; and the
// per-address limit of its settings spares the trusted gateways.

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "corvane_process.h"
#include "server/sha1_hex.h"

namespace {

using e2e::Answer;
using e2e::CorvaneProcess;
using Clock = std::chrono::steady_clock;

// The longest a phone may wait for an answer while the connections are held.
constexpr auto kAnswerWithin = std::chrono::milliseconds(1000);

std::string preferences(const std::string& extraPreferences = "") {
    return "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n\t<Users>\r\n"
           "\t\t<User Name=\"bob\" Security=\"5\" AutoLogin=\"false\" Password=\"" +
           corvane::sha1Hex("hunter2") +
           "\"/>\r\n\t</Users>\r\n\t<Group ID=\"Vetch Corvane\">\r\n"
           "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n" +
           extraPreferences + "\t</Group>\r\n</Preferences>";
}

// The test holds more sockets than a default soft limit allows.
void raiseDescriptorLimit(rlim_t needed) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_GE(limit.rlim_max, needed) << "the hard descriptor limit is too low for this test";
    limit.rlim_cur = limit.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
}

// Connections held open from one loopback address; every other one sends the
// start of a request and never its end.
struct HeldConnections {
    HeldConnections(const CorvaneProcess& server, const std::string& source, int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = e2e::connectFrom(source, server.port());
            if (fd < 0) continue;
            if (i % 2 == 1) ::send(fd, "GET / HTTP/1.0\r\nHost: x\r\n", 25, MSG_NOSIGNAL);
            fds.push_back(fd);
        }
    }
    ~HeldConnections() {
        for (int fd : fds) ::close(fd);
    }
    HeldConnections(const HeldConnections&) = delete;
    HeldConnections& operator=(const HeldConnections&) = delete;

    // How many the server has closed (an end of data or a reset waits).
    int closedByServer() const {
        int closed = 0;
        for (int fd : fds) {
            pollfd state{fd, POLLIN | POLLRDHUP, 0};
            char byte = 0;
            if (poll(&state, 1, 0) == 1 && recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) ++closed;
        }
        return closed;
    }

    std::vector<int> fds;
};

int descriptorsOf(pid_t pid) {
    int count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

// One request of a phone at 127.0.0.1 and how long its answer took.
struct Timed {
    Answer answer;
    Clock::duration took;
};

Timed timedRequest(const CorvaneProcess& server, const std::string& target) {
    const auto start = Clock::now();
    Answer answer = server.requestFrom("127.0.0.1", "GET " + target +
                                                        " HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: TestPhone/1.0\r\n"
                                                        "Accept: text/vnd.wap.wml\r\n\r\n");
    return {std::move(answer), Clock::now() - start};
}

std::string sessionOf(const Answer& deck) {
    const std::string field = "name=\"Session\" value=\"";
    const std::size_t at = deck.body.find(field);
    return at == std::string::npos ? "" : deck.body.substr(at + field.size(), 40);
}

TEST(HeldConnections, APhoneLogsInAndOpensAPageWhileTwelveHundredAreHeld) {
    raiseDescriptorLimit(4096);
    CorvaneProcess server(preferences());
    ASSERT_TRUE(server.running()) << server.output();

    // 600 from the phone's own address, 600 from six others.
    HeldConnections fromThePhonesAddress(server, "127.0.0.1", 600);
    std::vector<std::unique_ptr<HeldConnections>> fromOthers;
    for (int peer = 2; peer <= 7; ++peer) {
        fromOthers.push_back(std::make_unique<HeldConnections>(server, "127.0.0." + std::to_string(peer), 100));
    }
    ASSERT_EQ(fromThePhonesAddress.fds.size(), 600u);
    for (const auto& held : fromOthers) ASSERT_EQ(held->fds.size(), 100u);
    // Until the program has taken them all in (bounded; the phone's test is below).
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until && fromThePhonesAddress.closedByServer() < 600 - 128) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    const Timed deck = timedRequest(server, "/");
    EXPECT_LT(deck.took, kAnswerWithin);
    ASSERT_NE(deck.answer.body.find("Enter Password:"), std::string::npos) << deck.answer.raw;
    const std::string session = sessionOf(deck.answer);
    ASSERT_EQ(session.size(), 40u) << deck.answer.body;

    const Timed login = timedRequest(server, "/Login/?Session=" + session + "&Username=bob&Password=hunter2");
    EXPECT_LT(login.took, kAnswerWithin);
    ASSERT_EQ(login.answer.statusLine, "HTTP/1.0 302 Redirect") << login.answer.raw;
    // A user without auto-login goes on with the session id the redirect names.
    const std::string location = login.answer.header("Location");
    ASSERT_NE(location.find("?Session="), std::string::npos) << location;

    const Timed page = timedRequest(server, location.substr(location.find("/?Session=")));
    EXPECT_LT(page.took, kAnswerWithin);
    EXPECT_NE(page.answer.body.find("<card id=\"Main\""), std::string::npos) << page.answer.raw;

    // The phone's address gave up its oldest held connections to the phone;
    // the other addresses, each under its limit, kept every one.
    EXPECT_GE(fromThePhonesAddress.closedByServer(), 600 - 128);
    for (const auto& held : fromOthers) EXPECT_EQ(held->closedByServer(), 0);
    EXPECT_GE(descriptorsOf(server.pid()), 600 + 100) << "the held connections are not open in the program";
    EXPECT_EQ(server.stop(), 0) << server.output();
}

TEST(HeldConnections, TheLimitPerAddressComesFromTheSettingsAndSparesTrustedGateways) {
    raiseDescriptorLimit(1024);
    CorvaneProcess server(
        preferences("\t\t<Preference ID=\"Max connections per address\" Type=\"1\">20</Preference>\r\n"
                    "\t\t<Preference ID=\"Trusted gateways\" Type=\"2\">10.9.9.9, 127.0.0.3</Preference>\r\n"));
    ASSERT_TRUE(server.running()) << server.output();
    HeldConnections gateway(server, "127.0.0.3", 40);
    HeldConnections other(server, "127.0.0.4", 40);
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until && other.closedByServer() < 20) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(other.closedByServer(), 20);
    EXPECT_EQ(gateway.closedByServer(), 0);
    EXPECT_EQ(server.stop(), 0) << server.output();
}

}  // namespace
