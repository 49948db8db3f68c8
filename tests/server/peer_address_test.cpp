#include "server/peer_address.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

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
    EXPECT_EQ(mapped->Bytes, plain->Bytes);
    const auto v6 = readPeerAddress("2001:db8::1");
    ASSERT_TRUE(v6);
    EXPECT_TRUE(v6->IsV6);
}

}  // namespace
}  // namespace corvane
