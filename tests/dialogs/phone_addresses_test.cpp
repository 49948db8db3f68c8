// Which of the PC's addresses the phones' page offers, in which order, and
// how it writes the listeners' addresses there; the fingerprint's groups;
// the QR code's modules.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "app/dialogs/options_phones.h"
#include "app/dialogs/phone_addresses.h"
#include "app/dialogs/qr_code.h"

namespace corvane {
namespace {

using platform::InterfaceAddress;

struct Entry {
    const char* interfaceName;
    const char* address;
    bool up = true;
    bool loopback = false;
};

InterfaceAddress interfaceAddress(const Entry& entry) {
    InterfaceAddress address;
    address.Interface = entry.interfaceName;
    address.Up = entry.up;
    address.Loopback = entry.loopback;
    const std::string text = entry.address;
    if (text.find(':') != std::string::npos) {
        address.Kind = InterfaceAddress::Family::IPv6;
        EXPECT_EQ(inet_pton(AF_INET6, entry.address, address.Bytes.data()), 1) << text;
    } else {
        EXPECT_EQ(inet_pton(AF_INET, entry.address, address.Bytes.data()), 1) << text;
    }
    return address;
}

struct AddressCase {
    const char* name;
    std::vector<Entry> interfaces;
    std::vector<std::string> shown;
};

class PhoneReachableHosts : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PhoneReachableHosts, ShowsTheseInThisOrder) {
    std::vector<InterfaceAddress> addresses;
    for (const Entry& entry : GetParam().interfaces) addresses.push_back(interfaceAddress(entry));
    EXPECT_EQ(phoneReachableHosts(addresses), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, PhoneReachableHosts,
    ::testing::Values(
        AddressCase{"HomeNetworkBehindARouter",
                    {{"lo", "127.0.0.1", true, true},
                     {"lo", "::1", true, true},
                     {"wlan0", "192.168.1.20"},
                     {"wlan0", "fe80::1c2:3ff:fe44:5566"}},
                    {"192.168.1.20"}},
        AddressCase{"PrivateFirstWhateverTheSystemsOrder",
                    {{"eth0", "203.0.113.7"},
                     {"eth0", "2001:db8::7"},
                     {"eth0", "fd12:3456::7"},
                     {"wlan0", "10.1.2.3"},
                     {"vpn0", "172.20.0.5"},
                     {"wlan0", "192.168.0.9"}},
                    {"10.1.2.3", "172.20.0.5", "192.168.0.9", "[fd12:3456::7]", "203.0.113.7", "[2001:db8::7]"}},
        AddressCase{"LinkLocalAndLoopbackNever",
                    {{"lo", "127.0.0.1", true, true},
                     {"eth0", "169.254.10.20"},
                     {"eth0", "fe80::1"},
                     {"eth0", "::1"},
                     {"eth1", "127.0.1.1"}},
                    {}},
        AddressCase{"AnInterfaceThatIsDownIsNotShown",
                    {{"eth0", "192.168.1.20", false}, {"wlan0", "192.168.2.30"}},
                    {"192.168.2.30"}},
        AddressCase{"TheEdgesOfThePrivateRanges",
                    {{"a", "172.15.255.1"},
                     {"b", "172.16.0.1"},
                     {"c", "172.31.255.1"},
                     {"d", "172.32.0.1"},
                     {"e", "192.169.0.1"},
                     {"f", "11.0.0.1"}},
                    {"172.16.0.1", "172.31.255.1", "172.15.255.1", "172.32.0.1", "192.169.0.1", "11.0.0.1"}},
        AddressCase{"EachAddressOnceAndNoMulticast",
                    {{"br0", "192.168.1.20"}, {"br1", "192.168.1.20"}, {"eth0", "ff02::1"}, {"eth0", "224.0.0.1"}},
                    {"192.168.1.20"}}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

TEST(PhoneAddresses, TheSchemesOwnPortIsLeftOut) {
    EXPECT_EQ(httpsAddress("192.168.1.20", 8443), "https://192.168.1.20:8443/");
    EXPECT_EQ(httpsAddress("192.168.1.20", 443), "https://192.168.1.20/");
    EXPECT_EQ(httpsAddress("[fd00::2]", 8443), "https://[fd00::2]:8443/");
    EXPECT_EQ(wapAddress("192.168.1.20", 80), "http://192.168.1.20/");
    EXPECT_EQ(wapAddress("192.168.1.20", 443), "http://192.168.1.20:443/");
}

TEST(PhoneAddresses, TheFingerprintInGroupsOfFour) {
    const std::string fingerprint =
        "3F:A9:07:C2:5B:1E:D4:88:60:2A:F1:9C:4E:B7:13:D0:05:6E:A2:3B:C9:47:8F:E1:2D:90:B4:6A:17:C8:5E:F3";
    const std::vector<std::string> groups = COptionsPhones::fingerprintGroups(fingerprint);
    ASSERT_EQ(groups.size(), 16u);
    EXPECT_EQ(groups.front(), "3FA9");
    EXPECT_EQ(groups[1], "07C2");
    EXPECT_EQ(groups.back(), "5EF3");
    EXPECT_EQ(COptionsPhones::fingerprintGroups("ab:cd:e"), (std::vector<std::string>{"ABCD", "E"}));
    EXPECT_TRUE(COptionsPhones::fingerprintGroups("").empty());
}

// The three finder patterns: a dark 7 x 7 ring with a dark 3 x 3 core.
bool finderAt(const QrModules& code, int left, int top) {
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
            const bool core = x >= 2 && x <= 4 && y >= 2 && y <= 4;
            if (code.dark(left + x, top + y) != (ring || core)) return false;
        }
    }
    return true;
}

TEST(QrCode, AnAddressGivesTheSmallestCodeThatHoldsIt) {
    const std::optional<QrModules> code = qrCodeOf("https://192.168.100.200:8443/");
    ASSERT_TRUE(code);
    // At level M the digits go as numbers and the rest as bytes: version 2,
    // 25 modules a side, where bytes alone would need version 3.
    EXPECT_EQ(code->Size, 25);
    ASSERT_EQ(code->Dark.size(), 25u * 25u);
    EXPECT_TRUE(finderAt(*code, 0, 0));
    EXPECT_TRUE(finderAt(*code, 18, 0));
    EXPECT_TRUE(finderAt(*code, 0, 18));
    EXPECT_FALSE(qrCodeOf(""));
    EXPECT_FALSE(qrCodeOf(std::string(3000, 'a'))) << "more than any version holds";
}

}  // namespace
}  // namespace corvane
