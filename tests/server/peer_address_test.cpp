/*
 * Checks how a peer's address is read from text and matched with a list of gateways.
 * trustedGateway compares the addresses and not their spellings, and readPeerAddress returns the
 * parsed form or nothing.
 */
#include "server/peer_address.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

TEST(TrustedGateway, OnlyAListedAddressMaySetTheSubscriberNumber) {
    const struct {
        const char* gateways;
        const char* peer;
        bool trusted;
    } cases[] = {
        {"", "10.0.0.9", true},  // no list: every peer, as without the setting
        {" ,\t , ", "10.0.0.9", true},
        {"10.0.0.7", "10.0.0.7", true},
        {"10.0.0.7", "10.0.0.8", false},
        {"10.0.0.7", "10.0.0.70", false},
        {"10.0.0.7, 10.0.0.8", "10.0.0.8", true},
        {"10.0.0.7,10.0.0.8", "10.0.0.8", true},
        {" 10.0.0.7\t2001:db8::5 ", "2001:DB8:0:0::5", true},  // any spelling of the address
        {"2001:db8::5", "2001:db8::6", false},
        {"10.0.0.7", "::ffff:10.0.0.7", true},  // a mapped peer is its IPv4 address
        {"::ffff:10.0.0.7", "10.0.0.7", true},
        {"10.0.0.0/24", "10.0.0.7", false},     // addresses only, no ranges
        {"gateway.example", "10.0.0.7", false},  // a list of nothing but names trusts nobody
        {"10.0.0.7 gateway.example", "gateway.example", false},
        {"10.0.0.7", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.gateways + "\" / " + c.peer);
        EXPECT_EQ(trustedGateway(c.gateways, c.peer), c.trusted);
    }
}

// A host name, a shortened IPv4 form, an IPv6 address with a zone and overlong text all give no
// address.
TEST(PeerAddress, ReadsNumericAddressesOnly) {
    EXPECT_FALSE(readPeerAddress("localhost"));
    EXPECT_FALSE(readPeerAddress("10.1"));
    EXPECT_FALSE(readPeerAddress("fe80::1%eth0"));
    EXPECT_FALSE(readPeerAddress(std::string(100, '1')));
    const auto mapped = readPeerAddress("::ffff:192.0.2.1");
    ASSERT_TRUE(mapped);
    EXPECT_FALSE(mapped->IsV6);
    const auto plain = readPeerAddress("192.0.2.1");
    ASSERT_TRUE(plain);
    // Both spellings give the same bytes with IsV6 false, which is what lets a mapped peer match
    // an IPv4 entry.
    EXPECT_EQ(mapped->Bytes, plain->Bytes);
    const auto v6 = readPeerAddress("2001:db8::1");
    ASSERT_TRUE(v6);
    EXPECT_TRUE(v6->IsV6);
}

}  // namespace
}  // namespace corvane
