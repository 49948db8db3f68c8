/*
 * Checks two separate escape schemes for settings values: entities for text and backslash escapes
 * for binary data. Each is tested in both directions, so that what one function writes the other
 * reads back unchanged, and input that merely resembles an escape stays as it is.
 */
#include "settings/text_escapes.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

TEST(Entities, TheFourSpecialCharactersAreWrittenAsEntities) {
    EXPECT_EQ(encodeEntities("plain text/with=signs 'ok'"), "plain text/with=signs 'ok'");
    EXPECT_EQ(encodeEntities("a\"b<c>d&e"), "a&quot;b&lt;c&gt;d&amp;e");
    // Encoding the ampersand too keeps text that already looks like an entity from coming back as
    // a bare less-than sign.
    EXPECT_EQ(encodeEntities("&lt;"), "&amp;lt;");
}

TEST(Entities, DecodingReversesEncoding) {
    for (const std::string text : {"", "a\"b<c>d&e", "&lt;", "&amp;amp;", "&&&;;", "<\"&\">", "&quot"}) {
        EXPECT_EQ(decodeEntities(encodeEntities(text)), text);
    }
}

TEST(Entities, OnlyTheFourExactEntityNamesAreDecoded) {
    struct Case {
        const char* text;
        const char* decoded;
    };
    // In "&&lt;" the first ampersand starts no known entity and stays, and the search resumes at
    // the very next character.
    for (const Case& c : {Case{"Tom & Jerry", "Tom & Jerry"}, Case{"a=1&b=2", "a=1&b=2"},
                          Case{"&amp", "&amp"}, Case{"&nbsp;&#60;&apos;", "&nbsp;&#60;&apos;"},
                          Case{"&LT;", "&LT;"}, Case{"&&lt;", "&<"}, Case{"&quot;&lt;&gt;&amp;", "\"<>&"},
                          Case{"&", "&"}}) {
        EXPECT_EQ(decodeEntities(c.text), c.decoded) << c.text;
    }
}

TEST(BinaryEscapes, EscapedBytesUseABackslashAndALetter) {
    EXPECT_EQ(escapeBinary("A\n<"), "A\\n\\<");
    EXPECT_EQ(escapeBinary(std::string("\0\t\n\r\"'<\\", 8)), "\\0\\t\\n\\r\\\"\\'\\<\\\\");
    EXPECT_EQ(escapeBinary(">&x"), ">&x") << "binary values use no entities";
}

TEST(BinaryEscapes, EveryByteValueRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // The second copy also puts byte 255 directly before byte 0.
    all += all;
    const std::string escaped = escapeBinary(all);
    EXPECT_EQ(escaped.find('\n'), std::string::npos);
    EXPECT_EQ(escaped.find('\t'), std::string::npos);
    EXPECT_EQ(escaped.find('\0'), std::string::npos);
    EXPECT_EQ(unescapeBinary(escaped), all);
    EXPECT_EQ(unescapeBinary("A\\n\\<").size(), 3u);
}

TEST(BinaryEscapes, UnknownEscapesAndATrailingBackslashStay) {
    EXPECT_EQ(unescapeBinary("\\x\\"), "\\x\\");
    // The two backslashes are used up together as one, so the n behind them is a plain letter and
    // no line feed.
    EXPECT_EQ(unescapeBinary("a\\\\n"), "a\\n");
}

}  // namespace
}  // namespace corvane
