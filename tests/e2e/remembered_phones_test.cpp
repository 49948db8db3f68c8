// Remembered phones, seen from outside: the real program, phones that log in
// again and again, long user agents, phones at other addresses of the
// loopback network, and gateways that send a subscriber number.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "corvane_process.h"
#include "server/sha1_hex.h"

namespace {

using e2e::Answer;
using e2e::CorvaneProcess;

constexpr const char* kAgent = "TestPhone/1.0 (WAP 1.1)";

// Alice (auto-login) with the given UID lines, and "Trusted gateways" when
// trustedGateways is not empty.
std::string preferences(const std::string& aliceIdentities = "", const std::string& trustedGateways = "") {
    std::string text = "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n\t<Users>\r\n";
    text += "\t\t<User Name=\"Alice\" Security=\"100\" AutoLogin=\"true\" Password=\"" + corvane::sha1Hex("secret1") + "\"";
    text += aliceIdentities.empty() ? "/>\r\n" : ">\r\n" + aliceIdentities + "\t\t</User>\r\n";
    text += "\t\t<User Name=\"SINGLE_USER\" AutoLogin=\"true\" Password=\"" + corvane::sha1Hex("solo") + "\"/>\r\n";
    text += "\t</Users>\r\n\t<Group ID=\"Vetch Corvane\">\r\n";
    text += "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n";
    text += "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n";
    if (!trustedGateways.empty()) {
        text += "\t\t<Preference ID=\"Trusted gateways\" Type=\"2\">" + trustedGateways + "</Preference>\r\n";
    }
    text += "\t</Group>\r\n</Preferences>";
    return text;
}

// One phone at one loopback address, with what its gateway adds.
struct Phone {
    Phone(const CorvaneProcess& to, std::string from, std::string idCookie = "")
        : server(to), source(std::move(from)), cookie(std::move(idCookie)) {}

    const CorvaneProcess& server;
    std::string source;
    std::string cookie;
    std::string subscriber;
    std::string agent = kAgent;

    Answer get(const std::string& target) const {
        std::string text = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: " + agent +
                           "\r\nAccept: text/vnd.wap.wml\r\n";
        if (!cookie.empty()) text += "Cookie: ID10=" + cookie + "\r\n";
        if (!subscriber.empty()) text += "x-up-subno: " + subscriber + "\r\n";
        return server.requestFrom(source, text + "\r\n");
    }
    bool logIn() const { return get("/Login/?Username=alice&Password=secret1").statusLine == "HTTP/1.0 302 Redirect"; }
    bool recognised() const { return get("/").body.find("<card id=\"Main\"") != std::string::npos; }
};

bool isLoginDeck(const Answer& answer) { return answer.body.find("Enter Password:") != std::string::npos; }

std::size_t uidLines(const std::string& saved) {
    std::size_t count = 0;
    for (std::size_t at = saved.find("<UID "); at != std::string::npos; at = saved.find("<UID ", at + 1)) ++count;
    return count;
}

// The saved line of a phone that logged in from 127.0.0.1 with this cookie.
std::string uidLine(const std::string& key) {
    return "\t\t\t<UID Type=\"2\" Host=\"127.0.0.1\" UID=\"" + corvane::identityDigest(key, kAgent) + "\"/>\r\n";
}

TEST(RememberedPhones, APhoneThatLogsInAgainAndAgainIsRememberedOnce) {
    CorvaneProcess server(preferences());
    ASSERT_TRUE(server.running()) << server.output();
    const Phone phone{server, "127.0.0.1", "flood-cookie"};
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(phone.logIn()) << "login " << i;
    EXPECT_TRUE(phone.recognised());
    EXPECT_EQ(server.stop(), 0);
    const std::string saved = server.readFile("Preferences.xml");
    EXPECT_EQ(uidLines(saved), 1u) << saved.size() << " bytes";
    EXPECT_NE(saved.find(uidLine("flood-cookie")), std::string::npos) << saved;
}

TEST(RememberedPhones, AFloodOfNewPhonesLeavesTheNewestThirtyTwo) {
    // Two phones from an earlier run, the older first.
    CorvaneProcess server(preferences(uidLine("stored-0") + uidLine("stored-1")));
    ASSERT_TRUE(server.running()) << server.output();
    const Phone stored0{server, "127.0.0.1", "stored-0"};
    const Phone stored1{server, "127.0.0.1", "stored-1"};
    ASSERT_TRUE(stored0.recognised());

    // Every login with a cookie of its own is a new phone.
    std::vector<Phone> phones;
    for (int i = 0; i < 300; ++i) phones.push_back(Phone(server, "127.0.0.1", "phone-" + std::to_string(i)));
    for (const Phone& phone : phones) ASSERT_TRUE(phone.logIn()) << phone.cookie;

    EXPECT_FALSE(stored0.recognised());
    EXPECT_FALSE(stored1.recognised());
    EXPECT_FALSE(phones[267].recognised());
    for (std::size_t i = 268; i < phones.size(); ++i) EXPECT_TRUE(phones[i].recognised()) << phones[i].cookie;
    EXPECT_EQ(server.stop(), 0);
    const std::string saved = server.readFile("Preferences.xml");
    EXPECT_EQ(uidLines(saved), 32u);
    EXPECT_EQ(saved.find(uidLine("phone-267")), std::string::npos);
    EXPECT_NE(saved.find(uidLine("phone-268")), std::string::npos);
}

double medianMs(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double timedMs(const Phone& phone) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(isLoginDeck(phone.get("/")));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

TEST(RememberedPhones, ALongUserAgentCostsNoMoreThanAShortOne) {
    // Many remembered phones, all of the cookie kind an unknown phone's
    // cookie is compared with.
    std::string identities;
    for (int i = 0; i < 5'000; ++i) identities += uidLine("stored-" + std::to_string(i));
    CorvaneProcess server(preferences(identities));
    ASSERT_TRUE(server.running()) << server.output();

    // Without a cookie nothing is compared with the cookie identities.
    const Phone withoutCookie(server, "127.0.0.1");
    Phone shortAgent(server, "127.0.0.1", "unknown-cookie");
    Phone longAgent = shortAgent;
    longAgent.agent += " " + std::string(1000 - longAgent.agent.size() - 1, 'x');
    ASSERT_EQ(longAgent.agent.size(), 1000u);

    std::vector<double> plainMs;
    std::vector<double> shortMs;
    std::vector<double> longMs;
    for (int round = 0; round < 25; ++round) {
        plainMs.push_back(timedMs(withoutCookie));
        shortMs.push_back(timedMs(shortAgent));
        longMs.push_back(timedMs(longAgent));
    }
    const double plain = medianMs(plainMs);
    const double shortMedian = medianMs(shortMs);
    const double longMedian = medianMs(longMs);
    const std::string times = "without cookie " + std::to_string(plain) + " ms, short agent " +
                              std::to_string(shortMedian) + " ms, long agent " + std::to_string(longMedian) + " ms";
    EXPECT_LT(longMedian, 5 * shortMedian) << times;
    // Nor does the number of remembered phones multiply the agent's cost.
    EXPECT_LT(longMedian, 5 * plain) << times;
}

TEST(RememberedPhones, AUserAgentOverOneKilobyteIsRefused) {
    CorvaneProcess server(preferences(uidLine("stored")));
    ASSERT_TRUE(server.running()) << server.output();
    Phone phone{server, "127.0.0.1", "stored"};
    ASSERT_TRUE(phone.recognised());

    for (const std::size_t length : {std::size_t{1025}, std::size_t{60'000}}) {
        phone.agent = std::string(length, 'a');
        const Answer answer = phone.get("/");
        EXPECT_EQ(answer.statusLine, "HTTP/1.0 400 Bad Request") << length;
        EXPECT_EQ(answer.header("Content-length"), std::to_string(answer.body.size()));
        EXPECT_EQ(answer.body.find("<wml"), std::string::npos);
    }
    phone.agent = std::string(1024, 'a');
    EXPECT_TRUE(isLoginDeck(phone.get("/")));

    // Phones and gateways send agents far below the limit.
    const char* const realAgents[] = {
        "Nokia6310i/1.0 (04.20)",
        "Nokia6230/2.0 (04.44) Profile/MIDP-2.0 Configuration/CLDC-1.1 UP.Link/6.3.0.0.0",
        "SAMSUNG-SGH-E250/1.0 Profile/MIDP-2.0 Configuration/CLDC-1.1 UP.Browser/6.2.3.3.c.1.101 (GUI) MMP/2.0",
        "SonyEricssonK800i/R1KG Browser/NetFront/3.3 Profile/MIDP-2.0 Configuration/CLDC-1.1",
        "MOT-V3/0E.41.0ER MIB/2.2.1 Profile/MIDP-2.0 Configuration/CLDC-1.1",
        "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Mobile "
        "Safari/537.36",
    };
    for (const char* agent : realAgents) {
        phone.agent = agent;
        EXPECT_LT(phone.agent.size() * 4, 1024u) << agent;
        EXPECT_TRUE(isLoginDeck(phone.get("/"))) << agent;
    }
}

TEST(RememberedPhones, ACookieCountsOnlyFromTheNetworkItWasGivenIn) {
    CorvaneProcess server(preferences());
    ASSERT_TRUE(server.running()) << server.output();
    const Phone phone{server, "127.50.100.3", "v4-cookie"};
    ASSERT_TRUE(phone.logIn());
    const struct {
        const char* source;
        bool recognised;
    } cases[] = {
        {"127.50.100.3", true},
        {"127.50.100.77", true},  // another gateway of the same /24
        {"127.99.100.3", false},  // the same host number in another network
        {"127.50.99.3", false},
        {"::1", false},           // an IPv6 peer is no wildcard
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        Phone elsewhere = phone;
        elsewhere.source = c.source;
        EXPECT_EQ(elsewhere.recognised(), c.recognised);
    }

    const Phone overIpv6{server, "::1", "v6-cookie"};
    if (!overIpv6.logIn()) GTEST_SKIP() << "no IPv6 loopback (::1) on this machine";
    EXPECT_TRUE(overIpv6.recognised());
    Phone overIpv4 = overIpv6;
    overIpv4.source = "127.0.0.1";
    EXPECT_FALSE(overIpv4.recognised());
}

TEST(RememberedPhones, TheSubscriberNumberCountsOnlyFromATrustedGateway) {
    // Without the setting every peer's subscriber number counts; with it,
    // only that of the gateways listed.
    for (const bool withSetting : {false, true}) {
        SCOPED_TRACE(withSetting ? "Trusted gateways: 127.0.0.7, 127.0.0.8" : "no Trusted gateways");
        CorvaneProcess server(preferences("", withSetting ? "127.0.0.7, 127.0.0.8" : ""));
        ASSERT_TRUE(server.running()) << server.output();
        Phone gateway{server, "127.0.0.7"};
        gateway.subscriber = "4915550001";
        ASSERT_TRUE(gateway.logIn());
        EXPECT_TRUE(gateway.recognised());

        // Someone in the same network who claims that number.
        Phone impostor = gateway;
        impostor.source = "127.0.0.9";
        EXPECT_EQ(impostor.recognised(), !withSetting);
        // An ignored number gets the phone a session id of its own.
        const Answer deck = impostor.get("/Login/");
        EXPECT_EQ(deck.header("Set-Cookie").empty(), !withSetting) << deck.raw;
    }
}

}  // namespace
