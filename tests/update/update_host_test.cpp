// The update host preference and its optional port.

#include "update/update_host.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct HostCase {
    const char* text;
    const char* host;
    uint16_t port;
};

// Only digits from 1 to 65535 after a host name count as a port. "mirror:65535" splits, but
// "mirror:65536" stays whole as the host and gets port 80, as do a port of 0, a missing number,
// trailing letters and a missing host.
TEST(UpdateHost, APortAtTheEndSplitsOffAndAnythingElseIsTheHostOnPort80) {
    const HostCase cases[] = {
        {"updates.example.org", "updates.example.org", 80},
        {"127.0.0.1:8080", "127.0.0.1", 8080},
        {"mirror:1", "mirror", 1},
        {"mirror:65535", "mirror", 65535},
        {"mirror:65536", "mirror:65536", 80},
        {"mirror:0", "mirror:0", 80},
        {"mirror:", "mirror:", 80},
        {"mirror:80a", "mirror:80a", 80},
        {":8080", ":8080", 80},
    };
    for (const HostCase& c : cases) {
        const HostAndPort split = splitHostAndPort(c.text);
        EXPECT_EQ(split.host, c.host) << c.text;
        EXPECT_EQ(split.port, c.port) << c.text;
    }
}

TEST(UpdateHost, TheProgramGroupsTextPreferenceOrTheReservedDefault) {
    PreferenceGroup group;
    EXPECT_EQ(updateHost(group).host, "update.corvane.example");
    EXPECT_EQ(updateHost(group).port, 80);
    group.setText("Update host", "");
    EXPECT_EQ(updateHost(group).host, "update.corvane.example");
    group.setText("Update host", "127.0.0.1:4711");
    EXPECT_EQ(updateHost(group).host, "127.0.0.1");
    EXPECT_EQ(updateHost(group).port, 4711);
    // A preference of the same name stored as an integer is not read as text, so the default host
    // applies.
    PreferenceGroup numeric;
    numeric.setInteger("Update host", 5);
    EXPECT_EQ(updateHost(numeric).host, "update.corvane.example");
}

}  // namespace
}  // namespace corvane
