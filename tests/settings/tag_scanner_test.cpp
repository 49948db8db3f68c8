#include "settings/tag_scanner.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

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

TEST(TagScanner, TwoSpacesMakeTheSecondNameStartWithASpace) {
    Scan scan("<UID Type=\"2\"  Host=\"wap.test\"/>");
    ASSERT_TRUE(scan.next());
    ASSERT_EQ(scan.attributes.Pairs.size(), 2u);
    EXPECT_EQ(attributeAt(scan.attributes, 1).Name, " Host");
    EXPECT_EQ(attributeValue(scan.attributes, "Host"), "");
    EXPECT_EQ(attributeValue(scan.attributes, " Host"), "wap.test");
}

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
    Scan unmatched("<A>x</B>");
    ASSERT_TRUE(unmatched.next());
    EXPECT_EQ(unmatched.content, "untouched");
}

TEST(TagScanner, IncompleteTagsEndTheScan) {
    for (const char* text : {"", "no tags here", "<A x=\"1\"", "> <"}) {
        Scan scan(text);
        scan.attributes.Pairs.push_back({"stale", "pair"});
        EXPECT_FALSE(scan.next()) << text;
        EXPECT_EQ(scan.position, kEndOfText) << text;
        EXPECT_TRUE(scan.attributes.Pairs.empty()) << text;
    }
}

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
    testing::writeBytes(folder.file("scan.xml"), std::string("<A x=\"1\r\n2\">\t</A>\0tail", 22));
    const auto text = readSettingsText(folder.file("scan.xml"));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "<A x=\"12\"></A>");

    Scan scan(*text);
    ASSERT_TRUE(scan.next());
    EXPECT_EQ(attributeValue(scan.attributes, "x"), "12") << "a line break in a value comes back without it";

    EXPECT_FALSE(readSettingsText(folder.file("missing.xml")).has_value());
}

}  // namespace
}  // namespace corvane
