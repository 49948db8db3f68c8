/*
 * Runs usableAddress over a table of IPv4 lists written as dotted text. The list and its expected
 * entry both go through the same conversion to 32-bit integers, so the comparison is like for
 * like. The answer must be the first entry left after the skipped ranges, and 0 when the list is
 * empty or nothing in it is left.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/usable_address.h"

namespace corvane {
namespace {

uint32_t ip(const std::string& dotted) {
    in_addr address{};
    EXPECT_EQ(inet_pton(AF_INET, dotted.c_str(), &address), 1) << dotted;
    return address.s_addr;
}

struct AddressCase {
    std::vector<std::string> list;
    std::string expected;  // empty: none is usable, the result is 0
};

class UsableAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(UsableAddress, IsTheFirstOutsideTheSkippedRanges) {
    std::vector<uint32_t> addresses;
    for (const std::string& dotted : GetParam().list) addresses.push_back(ip(dotted));
    // An empty text must not reach ip(), because inet_pton rejects it and the case would fail for
    // the wrong reason.
    const uint32_t expected = GetParam().expected.empty() ? 0 : ip(GetParam().expected);
    EXPECT_EQ(usableAddress(addresses), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, UsableAddress,
    ::testing::Values(
        AddressCase{{}, ""},
        AddressCase{{"203.0.113.7"}, "203.0.113.7"},
        // List order decides, not the value.
        AddressCase{{"198.51.100.9", "203.0.113.7"}, "198.51.100.9"},
        AddressCase{{"127.0.0.1", "203.0.113.7", "198.51.100.9"}, "203.0.113.7"},
        AddressCase{{"255.255.255.255", "127.0.0.1", "10.0.0.1", "192.168.1.2", "169.254.3.4"}, ""},
        // Only 127.0.0.1 itself is the skipped loopback address.
        AddressCase{{"127.0.0.1", "127.0.1.1"}, "127.0.1.1"},
        AddressCase{{"255.255.255.254"}, "255.255.255.254"},
        // The 172 range runs from 172.16 to 172.31, both included.
        AddressCase{{"172.16.0.0", "172.31.255.255", "172.15.255.255"}, "172.15.255.255"},
        AddressCase{{"172.20.1.1", "172.32.0.0"}, "172.32.0.0"},
        AddressCase{{"10.255.255.255", "11.0.0.1"}, "11.0.0.1"},
        AddressCase{{"9.255.255.255"}, "9.255.255.255"},
        AddressCase{{"192.168.0.1", "192.167.255.255"}, "192.167.255.255"},
        AddressCase{{"192.169.0.1"}, "192.169.0.1"},
        AddressCase{{"169.254.255.255", "169.253.0.1"}, "169.253.0.1"},
        AddressCase{{"169.255.0.1"}, "169.255.0.1"}));

}  // namespace
}  // namespace corvane
