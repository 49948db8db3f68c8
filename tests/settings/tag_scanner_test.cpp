/*
 * Exercises the settings scanner from raw file bytes down to single attributes. Preparing the text
 * drops line breaks and tabs and cuts it at the first NUL; readNextTag then walks that text one
 * tag per call. Position, name, content and attributes live with the caller, so each call
 * continues where the last one stopped, and content can carry over from an earlier tag. The last
 * test maps prepared offsets back to file lines, which the removed breaks would otherwise hide.
 */
#include "settings/tag_scanner.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace corvane {
namespace {

// One scan with a content that shows whether the call touched it.
struct Scan {
    explicit Scan(std::string t) : text(std::move(t)) {}
    bool next() { return readNextTag(text, position, name, content, attributes); }

    std::string text;
    TextPosition position = 0;
    std::string name;
    // A marker instead of an empty string, because empty content could not be told apart from
    // content that was never set.
    std::string content = "untouched";
    AttributeList attributes;
};

TEST(TagScanner, XmlDeclarationHasOneAttributeAndNoContent) {
    Scan scan("<?xml version=\"1.0\">\r\n<Preferences></Preferences>");
    ASSERT_TRUE(scan.next());
    EXPECT_EQ(scan.name, "?xml");
    ASSERT_EQ(scan.attributes.Pairs.size(), 1u);
    EXPECT_EQ(attributeAt(scan.attributes, 0).Name, "version");
    EXPECT_EQ(attributeAt(scan.attributes, 0).Value, "1.0");
    EXPECT_EQ(scan.content, "untouched");
    EXPECT_EQ(scan.position, 19);  // the index of its ">"
}

// The first call yields the inner text but leaves the position at the end of the opening tag, not
// behind the closing one. Further calls on the same text therefore visit Group, Preference, the
// end tag and then Next.
TEST(TagScanner, GroupYieldsItsContentAndTheNextCallEntersIt) {
    Scan scan("<Group ID=\"Playdeck\" Index=\"2\"><Preference ID=\"Play\" Active=\"true\"/></Group><Next/>");
    ASSERT_TRUE(scan.next());
    EXPECT_EQ(scan.name, "Group");
    ASSERT_EQ(scan.attributes.Pairs.size(), 2u);
    EXPECT_EQ(attributeValue(scan.attributes, "ID"), "Playdeck");
    EXPECT_EQ(attributeValue(scan.attributes, "Index"), "2");
    EXPECT_EQ(scan.content, "<Preference ID=\"Play\" Active=\"true\"/>");

    ASSERT_TRUE(scan.next());
    EXPECT_EQ(scan.name, "Preference");
    EXPECT_EQ(attributeValue(scan.attributes, "Active"), "true");
    EXPECT_EQ(scan.content, "<Preference ID=\"Play\" Active=\"true\"/>") << "a self-closed tag leaves the content";

    // The end tag: empty name, no attributes, content as the previous call left it.
    ASSERT_TRUE(scan.next());
    EXPECT_EQ(scan.name, "");
    EXPECT_TRUE(scan.attributes.Pairs.empty());
    EXPECT_EQ(scan.content, "<Preference ID=\"Play\" Active=\"true\"/>");

    ASSERT_TRUE(scan.next());
    EXPECT_EQ(scan.name, "Next");
    EXPECT_FALSE(scan.next());
    EXPECT_EQ(scan.position, kEndOfText);
    EXPECT_FALSE(scan.next()) << "scanning past the end stays at the end";
}

// One space separates two pairs, and whatever then stands before the equals sign becomes the name.
// A second space thus belongs to the name, and looking up Host without it yields an empty string.
TEST(TagScanner, TwoSpacesMakeTheSecondNameStartWithASpace) {
    Scan scan("<UID Type=\"2\"  Host=\"wap.test\"/>");
    ASSERT_TRUE(scan.next());
    ASSERT_EQ(scan.attributes.Pairs.size(), 2u);
    EXPECT_EQ(attributeAt(scan.attributes, 1).Name, " Host");
    EXPECT_EQ(attributeValue(scan.attributes, "Host"), "");
    EXPECT_EQ(attributeValue(scan.attributes, " Host"), "wap.test");
}

// A pair needs an equals sign and both quotes. The first one that fails stops the reading, but the
// pairs before it stay and the tag still counts as found: y=2 has no quotes and y="2 has no
// closing one, so both leave just x.
TEST(TagScanner, AttributesAreReadUntilTheFirstMalformedPair) {
    struct Case {
        const char* tag;
        std::size_t pairs;
    };
    for (const Case& c : {Case{"<A x=\"1\" y=2/>", 1}, Case{"<A x=\"1\" y=\"2/>", 1}, Case{"<A x/>", 0},
                          Case{"<A/>", 0}, Case{"<A x=\"a=b\" y=\"\"/>", 2}}) {
        Scan scan(c.tag);
        ASSERT_TRUE(scan.next()) << c.tag;
        EXPECT_EQ(scan.name, "A") << c.tag;
        EXPECT_EQ(scan.attributes.Pairs.size(), c.pairs) << c.tag;
    }
    Scan scan("<A x=\"a=b\" y=\"\"/>");
    ASSERT_TRUE(scan.next());
    EXPECT_EQ(attributeValue(scan.attributes, "x"), "a=b");
}

// The end of the tag is searched without regard to quotes. The tag is cut after x="1, the value
// has no closing quote left, and so no pair results.
TEST(TagScanner, AGreaterThanInsideAValueEndsTheTag) {
    Scan scan("<A x=\"1>2\"/>");
    ASSERT_TRUE(scan.next());
    EXPECT_EQ(scan.name, "A");
    EXPECT_TRUE(scan.attributes.Pairs.empty());
}

TEST(TagScanner, SelfClosedAndDeclarationTagsLookForNoEndTag) {
    for (const char* text : {"<A/>x</A>", "<!A>x</!A>", "<?A>x</?A>"}) {
        Scan scan(text);
        ASSERT_TRUE(scan.next()) << text;
        EXPECT_EQ(scan.content, "untouched") << text;
    }
    Scan open("<A>x</A>");
    ASSERT_TRUE(open.next());
    EXPECT_EQ(open.content, "x");
    // A missing end tag is no failure: next() still returns true while content keeps its old
    // value, so a true result does not prove that content was set.
    Scan unmatched("<A>x</B>");
    ASSERT_TRUE(unmatched.next());
    EXPECT_EQ(unmatched.content, "untouched");
}

TEST(TagScanner, IncompleteTagsEndTheScan) {
    for (const char* text : {"", "no tags here", "<A x=\"1\"", "> <"}) {
        Scan scan(text);
        // Planted so that the test notices a failed scan that leaves the attributes of an earlier
        // tag behind.
        scan.attributes.Pairs.push_back({"stale", "pair"});
        EXPECT_FALSE(scan.next()) << text;
        EXPECT_EQ(scan.position, kEndOfText) << text;
        EXPECT_TRUE(scan.attributes.Pairs.empty()) << text;
    }
}

// Adding does not replace: both ID entries stay, the lookup respects case and takes the first, and
// the second is reached by index. A missing name gives an empty string, but an index past the end
// throws.
TEST(TagScanner, AttributeHelpers) {
    AttributeList list;
    EXPECT_EQ(list.Kind, 1);
    addAttribute(list, "ID", "first");
    addAttribute(list, "id", "lower");
    addAttribute(list, "ID", "second");
    EXPECT_EQ(attributeValue(list, "ID"), "first");
    EXPECT_EQ(attributeValue(list, "id"), "lower");
    EXPECT_EQ(attributeValue(list, "Missing"), "");
    EXPECT_EQ(attributeAt(list, 2).Value, "second");
    EXPECT_THROW(attributeAt(list, 3), std::out_of_range);
}

// In the fourth case the CR LF, the bare LF and the LF after b all go, while the final CR has no
// LF behind it and stays. The NUL case passes its length of 9, since a plain literal would already
// end at the NUL.
TEST(TagScanner, PreparingTheTextRemovesLineBreaksAndTabs) {
    struct Case {
        std::string bytes;
        std::string prepared;
    };
    for (const Case& c : {
             Case{"<User Name=\"ab\r\ncd\ne\tf\"/>", "<User Name=\"abcdef\"/>"},
             Case{"a\rb", "a\rb"},                          // a lone CR stays
             Case{"a\r\r\nb", "a\rb"},                      // one pair, the first CR is lone
             Case{"a\r\n\nb\n\r", "ab\r"},
             Case{std::string("<A/>\0<B/>", 9), "<A/>"},    // the text ends at the first NUL
         }) {
        EXPECT_EQ(prepareSettingsText(c.bytes), c.prepared);
    }
}

TEST(TagScanner, ReadsAFileOrReportsThatItCannot) {
    testing::TempFolder folder;
    // The length of 22 carries the bytes behind the NUL into the file, so it is the reading that
    // has to drop them.
    testing::writeBytes(folder.file("scan.xml"), std::string("<A x=\"1\r\n2\">\t</A>\0tail", 22));
    const auto text = readSettingsText(folder.file("scan.xml"));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "<A x=\"12\"></A>");

    Scan scan(*text);
    ASSERT_TRUE(scan.next());
    EXPECT_EQ(attributeValue(scan.attributes, "x"), "12") << "a line break in a value comes back without it";

    EXPECT_FALSE(readSettingsText(folder.file("missing.xml")).has_value());
    // On Linux a folder can be opened for reading like a file, so a successful open alone would
    // not tell the two apart.
    std::filesystem::create_directory(folder.file("folder.xml"));
    EXPECT_FALSE(readSettingsText(folder.file("folder.xml")).has_value()) << "a folder is no file to scan";
}

TEST(TagScanner, APreparedPositionNamesTheLineOfTheFileItCameFrom) {
    // Lines: 1 "<A>", 2 "", 3 "\t<B\r>" (a lone CR is no line end), 4 "<C/>" after a bare LF, 5 "x".
    const PreparedText prepared = prepareSettingsFile("<A>\r\n\r\n\t<B\r>\n<C/>\r\nx");
    ASSERT_EQ(prepared.Text, "<A><B\r><C/>x");
    const std::vector<int> lines{1, 1, 1, 3, 3, 3, 3, 4, 4, 4, 4, 5};
    for (std::size_t i = 0; i < prepared.Text.size(); ++i) EXPECT_EQ(prepared.lineOf(i), lines[i]) << i;
    EXPECT_EQ(prepared.lastLine(), 5);
    EXPECT_EQ(prepared.NulLine, 0);

    const PreparedText cut = prepareSettingsFile(std::string("<A>\n\n<B \0 C>\n<D>", 16));
    EXPECT_EQ(cut.Text, "<A><B ");
    EXPECT_EQ(cut.NulLine, 3);
    EXPECT_EQ(cut.lastLine(), 3);
    EXPECT_EQ(prepareSettingsFile("").lastLine(), 1);
    EXPECT_EQ(prepareSettingsFile("\n\n").lastLine(), 1) << "an empty text has nothing on a later line";
}

}  // namespace
}  // namespace corvane
