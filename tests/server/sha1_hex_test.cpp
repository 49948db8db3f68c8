#include "server/sha1_hex.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

// Stored password and identity digests depend on this exact byte order.
TEST(Sha1Hex, WritesEachWordLeastSignificantByteFirst) {
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"abc", "363e99a96a81064771253eba6cc250789dd8d09c"},
        {"", "eea339da0d4b6b5eefbf5532901860950907d8af"},
        {"The quick brown fox jumps over the lazy dog", "c6e1d42ffc282d7ae19e84ed39e776bb12eb931b"},
        // Two blocks, the second holding only the padding and the length.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "443e98846ed23b1ca14aaebae52951f9f17046e5"},
        {std::string(1000, 'a'), "6c9a1e2949499966e6a57bb5981e3650bab136fc"},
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

// The key and the agent are digested one after the other: wherever the text
// is split, also across a 64-byte block, the digest is that of the whole.
TEST(Sha1Hex, IdentityDigestDoesNotDependOnWhereTheTextIsSplit) {
    std::string text;
    for (int i = 0; i < 150; ++i) text += static_cast<char>('!' + i % 90);
    const std::string whole = sha1Hex(text);
    for (const std::size_t split : {0, 1, 39, 63, 64, 65, 127, 128, 150}) {
        SCOPED_TRACE(split);
        EXPECT_EQ(identityDigest(text.substr(0, split), text.substr(split)), whole);
        EXPECT_EQ(identityHexDigest(text.substr(0, split), text.substr(split)).text(), whole);
    }
}

}  // namespace
}  // namespace corvane
