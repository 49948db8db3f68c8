#include "server/sha1_hex.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Stored password and identity digests depend on this exact byte order.
TEST(Sha1Hex, WritesEachWordLeastSignificantByteFirst) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"abc", "363e99a96a81064771253eba6cc250789dd8d09c"},
        {"", "eea339da0d4b6b5eefbf5532901860950907d8af"},
        {"The quick brown fox jumps over the lazy dog", "c6e1d42ffc282d7ae19e84ed39e776bb12eb931b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sha1Hex(c.text), c.digest);
    }
}

TEST(Sha1Hex, DigestsEveryByteIncludingHighAndZeroBytes) {
    const std::string withZero("a\0b", 3);
    EXPECT_NE(sha1Hex(withZero), sha1Hex("a"));
    EXPECT_NE(sha1Hex("\xff"), sha1Hex("\x7f"));
}

TEST(Sha1Hex, IdentityDigestIsTheKeyFollowedByTheUserAgent) {
    EXPECT_EQ(identityDigest("ab", "c"), "363e99a96a81064771253eba6cc250789dd8d09c");
    EXPECT_NE(identityDigest("k1", "Agent"), identityDigest("Agent", "k1"));
}

}  // namespace
}  // namespace corvane
