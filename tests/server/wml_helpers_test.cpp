/*
 * Compares the small pieces that decks are built from, and the message card, with their exact WML
 * text. The append functions add to a string the caller owns, and the request handed to them
 * decides whether a link carries the session key. Values are escaped for XML, and a dollar sign is
 * doubled because a single one starts a variable in WML.
 */
#include <gtest/gtest.h>

#include "server/wml.h"

namespace corvane {
namespace {

ParsedRequest requestWithKeySource(int32_t keySource, const std::string& session = "s1") {
    ParsedRequest request;
    request.KeySource = keySource;
    request.SessionValue = session;
    return request;
}

TEST(WmlHelpers, PostfieldEscapesNameAndValue) {
    // The deck starts with a letter so that the result shows the fields being added after it, not
    // put in its place.
    std::string deck = "x";
    appendPostfield(deck, "Page", "2");
    appendPostfield(deck, "a\"b", "<$&>");
    EXPECT_EQ(deck, "x<postfield name=\"Page\" value=\"2\"/><postfield name=\"a&quot;b\" value=\"&lt;$$&amp;&gt;\"/>");
}

TEST(WmlHelpers, GoCarriesTheSessionOnlyForTheSessionFieldSource) {
    // The address keeps its single dollar sign: $(operation) is a variable for the phone to fill
    // in, so appendGo must not double it.
    const std::pair<int32_t, std::string> cases[] = {
        {KeySource::SessionField, "<go href=\"/$(operation)/\"><postfield name=\"Session\" value=\"s1\"/></go>"},
        {KeySource::Cookie, "<go href=\"/$(operation)/\"/>"},
        {KeySource::SubscriberNumber, "<go href=\"/$(operation)/\"/>"},
        {KeySource::None, "<go href=\"/$(operation)/\"/>"},
    };
    for (const auto& [source, expected] : cases) {
        std::string deck;
        appendGo(deck, "/$(operation)/", requestWithKeySource(source));
        EXPECT_EQ(deck, expected) << "key source " << source;
    }
}

TEST(WmlHelpers, GoEscapesTheSessionValue) {
    std::string deck;
    appendGo(deck, "/", requestWithKeySource(KeySource::SessionField, "\"/><x $y"));
    EXPECT_EQ(deck, "<go href=\"/\"><postfield name=\"Session\" value=\"&quot;/&gt;&lt;x $$y\"/></go>");
}

struct MessageCase {
    std::string Text;
    std::string Shown;
};

// Only a line feed makes a break, and it takes one carriage return before it along. Of "a\r\r\nb"
// the first carriage return therefore stays.
TEST(MessageCard, TurnsLineBreaksIntoBreaksAndEscapesTheRest) {
    const MessageCase cases[] = {
        {"one\r\ntwo\nthree", "one<br/>two<br/>three"},
        {"", ""},
        {"lone\rcr", "lone\rcr"},
        {"a\r\r\nb", "a\r<br/>b"},
        {"\n\n", "<br/><br/>"},
        {"Volume <50%> & \"loud\" $x", "Volume &lt;50%&gt; &amp; &quot;loud&quot; $$x"},
        {"<br/>", "&lt;br/&gt;"},  // a message cannot smuggle markup in
    };
    for (const MessageCase& c : cases) {
        EXPECT_EQ(messageCard(c.Text, "/Playdeck/"),
                  wmlPrologue() + "<card><p>" + c.Shown +
                      "<br/><anchor title=\"Done\"><go href=\"/Playdeck/\"/>Back</anchor></p></card></wml>")
            << c.Text;
    }
}

TEST(MessageCard, EscapesTheBackUrl) {
    const std::string deck = messageCard("x", "/A&B/\"$/");
    EXPECT_NE(deck.find("<go href=\"/A&amp;B/&quot;$$/\"/>Back"), std::string::npos);
}

}  // namespace
}  // namespace corvane
