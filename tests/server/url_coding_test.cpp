#include "server/url_coding.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct Case {
    std::string Input;
    std::string Expected;
};

TEST(UrlDecode, DecodesInOnePassWithTheRightToLeftHexReading) {
    const Case cases[] = {
        {"a+b", "a b"},
        {"%41", "A"},
        {"%4a%4A", "JJ"},
        {"%2B", "+"},           // produced characters are not looked at again
        {"%25", "%"},
        {"%2541", "%41"},
        {"%2b+", "+ "},
        {"%00x", "x"},          // a 0 byte disappears
        {"%4G", ""},            // the right-hand G stops the reading at once: 0
        {"%G4", "\x04"},        // the right-hand 4 is read, then G stops it
        {"%%41", "\x04" "1"},   // "%4" is taken, the 1 stays
        {"ab%4", "ab\x04"},     // fewer than two characters at the end
        {"ab%", "ab"},          // nothing to read: 0, dropped
        {"%zz", ""},
        {"%0A", "\n"},
        {"/My%20Tools/", "/My Tools/"},
        {"plain/text?x", "plain/text?x"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(urlDecode(c.Input), c.Expected) << "input: " << c.Input;
}

TEST(UrlEncodeForRedirect, ReplacesTheListedCharactersOnly) {
    const Case cases[] = {
        {"100%", "100%25"},
        {"%20", "%2520"},  // "%" first, so an escape is not encoded twice
        {"a b@c&d=e?f:g", "a%20b%40c%26d%3De%3Ff%3Ag"},
        {"/h.i#j+k-l", "%2Fh%2Ei%23j%2Bk%2Dl"},
        {"\\m'n\"o\rp\nq", "%5Cm%27n%22o%0Dp%0Aq"},
        {"AZaz09_~!$*()<>,;", "AZaz09_~!$*()<>,;"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(urlEncodeForRedirect(c.Input), c.Expected) << "input: " << c.Input;
}

TEST(UrlEncodeFieldValue, EscapesControlBytesTooAndDecodesBackToTheValue) {
    const Case cases[] = {
        {"0123456789abcdef0123456789ABCDEF01234567", "0123456789abcdef0123456789ABCDEF01234567"},
        {"a b+c&d=e", "a%20b%2Bc%26d%3De"},
        {"\x01\t\x1f\x7f\r\n", "%01%09%1F%7F%0D%0A"},
        {"%41", "%2541"},
        {"\xe9<>", "\xe9<>"},  // not control bytes: left as the redirect encoding leaves them
    };
    for (const Case& c : cases) EXPECT_EQ(urlEncodeFieldValue(c.Input), c.Expected) << "input: " << c.Input;

    // Every byte but NUL (which no decoded value holds) comes back as itself.
    std::string everyByte;
    for (int byte = 1; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    const std::string encoded = urlEncodeFieldValue(everyByte);
    EXPECT_EQ(urlDecode(encoded), everyByte);
    for (const char c : encoded) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte > 0x20 && byte != 0x7F) << "byte " << int{byte};
    }
}

}  // namespace
}  // namespace corvane
