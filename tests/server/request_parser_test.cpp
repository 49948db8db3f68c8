/*
 * Feeds raw request text to the phone parser and the browser parser and compares the ParsedRequest
 * that comes back field by field. Phone requests go first, mostly through the parse helper; tests
 * that ignore the subscriber number or reuse an earlier request's buffers call parseRequest
 * themselves. Browser requests follow, with postOf assembling posts whose announced length fits
 * the body, and browserRequestComplete is asked whether enough text has arrived to parse. The
 * tests share no state, so their order does not matter.
 */
#include "server/request_parser.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Leaves the subscriber number setting and the reusable room at their defaults. The fixed peer
// name must come back in PeerHost even when the text itself cannot be read.
ParsedRequest parse(const std::string& text) { return parseRequest(text, "phone.example"); }

// Text carries its own line endings, because they decide what counts as a line. An empty Method,
// Path or Protocol means that the parser did not get as far as that part.
struct LineCase {
    std::string Text;
    std::string Method;
    std::string Path;
    std::string Protocol;
    int32_t KeySource;
};

TEST(RequestParser, ReadsTheRequestLine) {
    // A quoted target is taken from between its quotes, and the protocol then stays empty.
    // Lower-case "get" is handled like GET, so "/b?x=1" loses its query, yet Method keeps the
    // letters as they were sent.
    const LineCase cases[] = {
        {"GET /a HTTP/1.1\r\n\r\n", "GET", "/a", "HTTP/1.1", KeySource::SessionField},
        // the path runs from the first to the last blank, blanks included
        {"GET /My Tools/ HTTP/1.0\r\n", "GET", "/My Tools/", "HTTP/1.0", KeySource::SessionField},
        {"GET \"/q x\" HTTP/1.0\r\n", "GET", "/q x", "", KeySource::SessionField},
        // an unclosed quote ends parsing: nothing else is read
        {"GET \"/open HTTP/1.0\r\nHost: h\r\n", "GET", "", "", KeySource::None},
        {"GARBAGE\r\nHost: h\r\n", "", "", "", KeySource::None},
        // lines that end in a bare line feed are not lines
        {"GET /a HTTP/1.0\nHost: h\n\n", "", "", "", KeySource::None},
        // text after the last line ending is never read
        {"GET /a HTTP/1.0", "", "", "", KeySource::None},
        // other methods keep the whole target, query included
        {"POST /a?x=1&Session=s HTTP/1.0\r\n", "POST", "/a?x=1&Session=s", "HTTP/1.0", KeySource::SessionField},
        {"get /b?x=1 HTTP/1.0\r\n", "get", "/b", "HTTP/1.0", KeySource::SessionField},
        {"GET / HTTP/1.0\r\n", "GET", "/", "HTTP/1.0", KeySource::SessionField},
    };
    for (const LineCase& c : cases) {
        // The checks below do not stop the loop, so the trace is what tells which request text a
        // failure belongs to.
        SCOPED_TRACE(c.Text);
        const ParsedRequest request = parse(c.Text);
        EXPECT_EQ(request.Method, c.Method);
        EXPECT_EQ(request.Path, c.Path);
        EXPECT_EQ(request.ProtocolVersion, c.Protocol);
        // SessionField appears here even without a Session value in the request. It tells a
        // request line that was read from one that was not, which leaves None; it does not promise
        // a key.
        EXPECT_EQ(request.KeySource, c.KeySource);
        EXPECT_EQ(request.PeerHost, "phone.example");
        // Parsing recognises nobody. User is filled in later, by recognise or loginAttempt.
        EXPECT_EQ(request.User, nullptr);
    }
}

TEST(RequestParser, AnUnreadableRequestKeepsEveryFieldEmpty) {
    // The query, the Host and the Accept would each fill a field if the lines ended in CRLF. With
    // bare line feeds the text holds no line at all, so nothing may leak into the request.
    const ParsedRequest request = parse("GET /a?Session=s HTTP/1.0\nHost: h\nAccept: text/vnd.wap.wml\n\n");
    EXPECT_TRUE(request.Host.empty());
    EXPECT_TRUE(request.Accept.empty());
    EXPECT_TRUE(request.SessionValue.empty());
    EXPECT_TRUE(request.Fields.empty());
    EXPECT_EQ(request.Presence, 0);
    EXPECT_FALSE(acceptsWml(request));
}

TEST(RequestParser, SplitsAGetQueryIntoSessionPageAndFormFields) {
    // "y" has no equals sign and is dropped instead of being stored with an empty value. Session
    // is taken out as well, which leaves x as the one form field.
    const ParsedRequest request = parse("GET /a?Session=k1&x=1&y HTTP/1.0\r\n\r\n");
    EXPECT_EQ(request.Path, "/a");
    EXPECT_EQ(request.SessionValue, "k1");
    // With no cookie and no subscriber number, the Session value doubles as the key.
    EXPECT_EQ(request.SessionKey, "k1");
    EXPECT_EQ(request.KeySource, KeySource::SessionField);
    EXPECT_EQ(request.Presence, Presence::SessionField);
    ASSERT_EQ(request.Fields.size(), 1u);
    EXPECT_EQ(request.Fields[0].Name, "x");
    EXPECT_EQ(request.Fields[0].Value, "1");
}

TEST(RequestParser, DecodesQueryNamesAndValuesAndKeepsRepeatedFields) {
    // The query is cut at "&" and "=" before decoding, so an encoded separator stays inside its
    // value: "a%26b+c%2Bd" becomes "a&b c+d", where "+" is a blank and "%2B" a plus sign. Decoding
    // first would split that value in two.
    const ParsedRequest request = parse(
        "GET /M%20y/x?Input=a%26b+c%2Bd&Page=1&Session=s1&Input=two&=empty&Page=3&Session=s2&N%61me=v%3D HTTP/1.0\r\n");
    EXPECT_EQ(request.Path, "/M%20y/x");  // the path itself stays undecoded
    EXPECT_EQ(request.Page, "3");          // later Page and Session win
    EXPECT_EQ(request.SessionValue, "s2");
    EXPECT_EQ(request.SessionKey, "s2");
    // Repeated names stay as separate entries in the order sent, and a field with an empty name is
    // kept. Page and Session are missing because they go to members of their own.
    const FormFields expected{{"Input", "a&b c+d"}, {"Input", "two"}, {"", "empty"}, {"Name", "v="}};
    // A fatal check, because the loop below indexes both lists by the expected size.
    ASSERT_EQ(request.Fields.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(request.Fields[i].Name, expected[i].Name);
        EXPECT_EQ(request.Fields[i].Value, expected[i].Value);
    }
}

// Presence is a bit mask of what the request carried, whichever key won. The 7 in the cases is
// Session field, cookie and subscriber number together.
struct KeyCase {
    std::string Headers;
    std::string Key;
    int32_t Source;
    int32_t Presence;
};

TEST(RequestParser, PicksTheSessionKeyBySource) {
    // Each case starts from a Session value, the weakest source. A cookie beats it and a
    // subscriber number beats both, in whichever order the headers come. A Cookie header without
    // ID10 sets its Presence bit but supplies no key, so k1 is used.
    const std::string line = "GET /?Session=k1 HTTP/1.0\r\n";
    const KeyCase cases[] = {
        {"", "k1", KeySource::SessionField, Presence::SessionField},
        {"Cookie: a=1; ID10=k2; b=2\r\n", "k2", KeySource::Cookie, Presence::SessionField | Presence::Cookie},
        {"Cookie: ID10=k2\r\n", "k2", KeySource::Cookie, Presence::SessionField | Presence::Cookie},
        {"Cookie: other=1\r\n", "k1", KeySource::SessionField, Presence::SessionField | Presence::Cookie},
        {"x-up-subno: 4912345\r\nCookie: ID10=k2\r\n", "4912345", KeySource::SubscriberNumber, 7},
        {"Cookie: ID10=k2\r\nX-UP-SUBNO: 4912345\r\n", "4912345", KeySource::SubscriberNumber, 7},
        // the first cookie and the first subscriber number win
        {"Cookie: ID10=k2\r\nCookie: ID10=k3\r\n", "k2", KeySource::Cookie, Presence::SessionField | Presence::Cookie},
        {"x-up-subno: 1\r\nx-up-subno: 2\r\n", "1", KeySource::SubscriberNumber,
         Presence::SessionField | Presence::SubscriberNumber},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.Headers);
        const ParsedRequest request = parse(line + c.Headers + "\r\n");
        EXPECT_EQ(request.SessionKey, c.Key);
        EXPECT_EQ(request.KeySource, c.Source);
        EXPECT_EQ(request.Presence, c.Presence);
        // The Session value survives beside a stronger key. recognise needs it for users without
        // automatic login, whose phones may send a cookie as well.
        EXPECT_EQ(request.SessionValue, "k1");
    }
}

TEST(RequestParser, AnIgnoredSubscriberNumberCountsAsNotSent) {
    // With the number ignored, neither the key nor the Presence bit may show it. The next source
    // in rank takes over: the cookie k2 where there is one, otherwise k1 from the query.
    const std::string line = "GET /?Session=k1 HTTP/1.0\r\n";
    const KeyCase cases[] = {
        {"x-up-subno: 4912345\r\n", "k1", KeySource::SessionField, Presence::SessionField},
        {"x-up-subno: 4912345\r\nCookie: ID10=k2\r\n", "k2", KeySource::Cookie,
         Presence::SessionField | Presence::Cookie},
        {"Cookie: ID10=k2\r\nX-Up-Subno: 4912345\r\n", "k2", KeySource::Cookie,
         Presence::SessionField | Presence::Cookie},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.Headers);
        const ParsedRequest request = parseRequest(line + c.Headers + "\r\n", "10.0.0.9", SubscriberNumber::Ignored);
        EXPECT_EQ(request.SessionKey, c.Key);
        EXPECT_EQ(request.KeySource, c.Source);
        EXPECT_EQ(request.Presence, c.Presence);
    }
}

TEST(RequestParser, WithoutAnyKeyTheSourceIsTheSessionFieldWithAnEmptyKey) {
    const ParsedRequest request = parse("GET / HTTP/1.0\r\n\r\n");
    // SessionField is the fallback source here, so code that wants to know whether a key was sent
    // has to look at SessionKey or Presence instead.
    EXPECT_EQ(request.KeySource, KeySource::SessionField);
    EXPECT_EQ(request.SessionKey, "");
    EXPECT_EQ(request.Presence, 0);
}

TEST(RequestParser, ReadsHeaderNamesInAnyCaseAndKeepsValues) {
    // Lines that hold no usable header are passed over one at a time: reading goes on after the
    // line without a colon, after the empty Host and after the blank line, and the headers behind
    // them still count.
    const ParsedRequest request = parse(
        "GET / HTTP/1.0\r\n"
        "USER-AGENT: Nokia7110/1.0 (04.94) Extra;v=2 Tail\r\n"
        "no colon here\r\n"
        "Host:\r\n"                      // ":" as the last character: skipped
        "host: \t Phone.Example:8080  \r\n"
        "\r\n"                           // an empty line does not end the headers
        "x-up-devcap-iscolor: 0\r\n"
        "X-Up-Devcap-IsColor: 1\r\n"
        "x-up-devcap-screenpixels: 96,65\r\n"
        "x-unknown: whatever\r\n");
    EXPECT_EQ(request.UserAgent, "Nokia7110/1.0 (04.94) Extra;v=2 Tail");
    // The agent is cut at its first two blanks and the third word takes the rest, which is why
    // "v=2 Tail" keeps its blank. A semicolon divides a word into its name and its parameters.
    EXPECT_EQ(request.UserAgentWords[0], (std::pair<std::string, std::string>{"Nokia7110/1.0", ""}));
    EXPECT_EQ(request.UserAgentWords[1], (std::pair<std::string, std::string>{"(04.94)", ""}));
    EXPECT_EQ(request.UserAgentWords[2], (std::pair<std::string, std::string>{"Extra", "v=2 Tail"}));
    EXPECT_EQ(request.Host, "Phone.Example:8080  ");  // leading white space goes, trailing stays
    EXPECT_EQ(request.Device.IsColor, "1");           // the last one sent wins
    EXPECT_EQ(request.Device.ScreenPixels, "96,65");
}

TEST(RequestParser, UserAgentWordsNeedBlanks) {
    // The first two words count only when a blank follows them. "Single;x" has none and yields no
    // word; in "A;1 B;2" the blank ends A, while B is left out.
    EXPECT_EQ(parse("GET / HTTP/1.0\r\nUser-Agent: Single;x\r\n").UserAgentWords[0].first, "");
    const ParsedRequest two = parse("GET / HTTP/1.0\r\nUser-Agent: A;1 B;2\r\n");
    EXPECT_EQ(two.UserAgentWords[0], (std::pair<std::string, std::string>{"A", "1"}));
    EXPECT_EQ(two.UserAgentWords[1].first, "");
    // A later User-Agent replaces the words of an earlier one, all of them.
    const ParsedRequest again = parse("GET / HTTP/1.0\r\nUser-Agent: A;1 B;2 C;3\r\nUser-Agent: D;4 E\r\n");
    EXPECT_EQ(again.UserAgent, "D;4 E");
    EXPECT_EQ(again.UserAgentWords[0], (std::pair<std::string, std::string>{"D", "4"}));
    // The earlier agent had filled the second word with B. Overwriting only the words that are
    // found would leave it standing, because E has no blank after it and fills nothing.
    for (const auto& word : {again.UserAgentWords[1], again.UserAgentWords[2]}) {
        EXPECT_EQ(word, (std::pair<std::string, std::string>{"", ""}));
    }
}

struct ListCase {
    std::string Value;
    HeaderList Expected;
};

TEST(RequestParser, CutsListHeadersIntoItems) {
    // White space around an item is trimmed, so "q=0.8 " loses its blank and "a,  " has nothing
    // left for a second item. Only the first semicolon divides, which gives x the parameters
    // "y;z".
    const ListCase cases[] = {
        {"text/html, text/vnd.wap.wml;q=0.8 ,image/png",
         {{"text/html", ""}, {"text/vnd.wap.wml", "q=0.8"}, {"image/png", ""}}},
        {"a,,b,", {{"a", ""}, {"", ""}, {"b", ""}}},  // empty items between commas stay, the last only when full
        {",a", {{"", ""}, {"a", ""}}},
        {"a,  ", {{"a", ""}}},
        {"  ", {}},
        {"x;y;z", {{"x", "y;z"}}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.Value);
        const ParsedRequest request = parse("GET / HTTP/1.0\r\nAccept: " + c.Value + "\r\n");
        ASSERT_EQ(request.Accept.size(), c.Expected.size());
        for (std::size_t i = 0; i < c.Expected.size(); ++i) {
            EXPECT_EQ(request.Accept[i].Value, c.Expected[i].Value);
            EXPECT_EQ(request.Accept[i].Parameters, c.Expected[i].Parameters);
        }
    }
}

TEST(RequestParser, AppendsRepeatedListHeadersToTheirOwnLists) {
    // List headers add up when repeated, unlike Cookie and x-up-subno, where the first one wins,
    // and User-Agent, where the last one does.
    const ParsedRequest request = parse(
        "GET / HTTP/1.0\r\nAccept: a\r\naccept: b\r\nAccept-Charset: utf-8\r\nAccept-Language: en\r\n"
        "Accept-Encoding: gzip\r\nx-up-fax-accepts: f1\r\nx-up-fax-encodings: e1,e2\r\n");
    ASSERT_EQ(request.Accept.size(), 2u);
    EXPECT_EQ(request.Accept[1].Value, "b");
    ASSERT_EQ(request.AcceptCharset.size(), 1u);
    EXPECT_EQ(request.AcceptCharset[0].Value, "utf-8");
    ASSERT_EQ(request.AcceptLanguage.size(), 1u);
    ASSERT_EQ(request.AcceptEncoding.size(), 1u);
    ASSERT_EQ(request.Device.FaxAccepts.size(), 1u);
    ASSERT_EQ(request.Device.FaxEncodings.size(), 2u);
}

// Parsed into the buffers of an earlier phone's request, a request reads
// exactly as parsed afresh: nothing of the earlier one is left in it.
TEST(RequestParser, ARequestParsedIntoAnEarlierOnesRoomReadsAsParsedAfresh) {
    // Key, agent and Accept list are longer than in most of the later requests, so a buffer that
    // was overwritten but not cut to length would show a leftover tail or extra items.
    const std::string earlier =
        "GET / HTTP/1.1\r\nCookie: ID10=5f1c0a6e2b7d4e39a8c1f0b2d3e4a5b6c7d8e9f0\r\n"
        "User-Agent: EarlierPhone/1.0 (WAP 1.1; long enough)\r\n"
        "Accept: text/vnd.wap.wml, image/vnd.wap.wbmp, image/png\r\n";
    // The first request lacks the three headers and GARBAGE ends parsing at the first line. Both
    // need the old contents cleared before reading starts, not when a header is met.
    const std::string laterRequests[] = {
        "GET /Tools/ HTTP/1.0\r\nHost: h\r\n",  // none of those headers
        "GET /?Session=s-value HTTP/1.0\r\nUser-Agent: Later/2.0\r\nAccept: text/html\r\n",
        "GET / HTTP/1.1\r\nCookie: ID10=k2\r\nUser-Agent: A B C;d\r\nAccept: a;q=1,b\r\n",
        "GARBAGE\r\n",
    };
    for (const std::string& later : laterRequests) {
        SCOPED_TRACE(later);
        const ParsedRequest fresh = parse(later);
        // The earlier request is parsed anew for each case, so the room handed over does not
        // depend on the case before.
        const ParsedRequest reused =
            parseRequest(later, "phone.example", SubscriberNumber::Read, roomOf(parse(earlier)));
        EXPECT_EQ(reused.UserAgent, fresh.UserAgent);
        EXPECT_EQ(reused.UserAgentWords, fresh.UserAgentWords);
        EXPECT_EQ(reused.SessionKey, fresh.SessionKey);
        EXPECT_EQ(reused.KeySource, fresh.KeySource);
        ASSERT_EQ(reused.Accept.size(), fresh.Accept.size());
        for (std::size_t i = 0; i < fresh.Accept.size(); ++i) {
            EXPECT_EQ(reused.Accept[i].Value, fresh.Accept[i].Value);
            EXPECT_EQ(reused.Accept[i].Parameters, fresh.Accept[i].Parameters);
        }
    }
}

TEST(RequestParser, TheRoomOfARequestHoldsNothingOfIt) {
    // A room passes from one phone's request to the next. A key left in it could be taken for the
    // key of a phone that sent none.
    const RequestRoom room =
        roomOf(parse("GET / HTTP/1.1\r\nCookie: ID10=secret-key-of-a-phone-0123456789\r\n"
                     "User-Agent: Phone/1.0 (WAP 1.1)\r\nAccept: text/vnd.wap.wml\r\n"));
    EXPECT_TRUE(room.SessionKey.empty());
    EXPECT_TRUE(room.UserAgent.empty());
    EXPECT_TRUE(room.Accept.empty());
}

TEST(AcceptsWml, NeedsTheExactWmlType) {
    // The whole type is compared, case included. "text/vnd.wap.wmlscript" begins with the right
    // text and would pass a prefix test. Parameters such as q=0.9 do not matter.
    const std::pair<std::string, bool> cases[] = {
        {"text/html, text/vnd.wap.wml;q=0.9, */*", true},
        {"text/vnd.wap.wml", true},
        {"TEXT/VND.WAP.WML", false},
        {"text/vnd.wap.wmlscript", false},
        {"text/html", false},
    };
    for (const auto& [accept, expected] : cases) {
        EXPECT_EQ(acceptsWml(parse("GET / HTTP/1.0\r\nAccept: " + accept + "\r\n")), expected) << accept;
    }
    EXPECT_FALSE(acceptsWml(parse("GET / HTTP/1.0\r\n\r\n")));
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The length is taken from the body, so the two agree. The headers argument must end each line in
// CRLF and must not bring a Content-Length; cases with a wrong or missing length write their text
// by hand.
std::string postOf(const std::string& target, const std::string& headers, const std::string& body) {
    return "POST " + target + " HTTP/1.1\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// Ends in CRLF so that another header can follow directly. It is a plain pointer, so it has to be
// wrapped in std::string before a literal can be added to it.
constexpr const char* kFormType = "Content-Type: application/x-www-form-urlencoded\r\n";

TEST(BrowserRequest, AFormsBodyAddsItsFieldsAfterTheQuerys) {
    // The browser parser cuts the query off a POST target too, where parseRequest keeps it whole.
    // Page is no form field, so the body's 3 replaces the query's 2 and three fields remain.
    const ParsedRequest request =
        parseBrowserRequest(postOf("/Tools/in?a=1&Page=2", kFormType, "Input=x%26y+z&FormToken=t&Page=3"), "pc");
    EXPECT_EQ(request.Method, "POST");
    EXPECT_EQ(request.Path, "/Tools/in");
    EXPECT_EQ(request.Page, "3");
    ASSERT_EQ(request.Fields.size(), 3u);
    EXPECT_EQ(request.Fields[0].Name, "a");
    EXPECT_EQ(request.Fields[1].Name, "Input");
    EXPECT_EQ(request.Fields[1].Value, "x&y z");
    EXPECT_EQ(request.Fields[2].Name, "FormToken");
    EXPECT_EQ(request.PeerHost, "pc");
}

TEST(BrowserRequest, OnlyAFormPostsBodyIsRead) {
    // For the limit cases, "x=" takes two bytes: kMaxFormBodyBytes - 2 letters make a body of
    // exactly the limit, and kMaxFormBodyBytes letters exceed it by two, after which no field is
    // read. An announced length of 3 cuts "x=1&y=2" down to "x=1".
    const struct {
        const char* What;
        std::string Text;
        std::size_t Fields;
    } cases[] = {
        {"form", postOf("/a", kFormType, "x=1"), 1},
        {"form type with a charset, in capitals", postOf("/a", "CONTENT-TYPE: Application/X-WWW-Form-Urlencoded; charset=UTF-8\r\n", "x=1"), 1},
        {"another type", postOf("/a", "Content-Type: multipart/form-data; boundary=b\r\n", "x=1"), 0},
        {"no type", postOf("/a", "", "x=1"), 0},
        {"a GET with a body", "GET /a HTTP/1.1\r\n" + std::string(kFormType) + "Content-Length: 3\r\n\r\nx=1", 0},
        {"the body only as long as announced", "POST /a HTTP/1.1\r\n" + std::string(kFormType) +
                                                   "Content-Length: 3\r\n\r\nx=1&y=2", 1},
        {"body past the limit", postOf("/a", kFormType, "x=" + std::string(kMaxFormBodyBytes, 'a')), 0},
        {"body at the limit", postOf("/a", kFormType, "x=" + std::string(kMaxFormBodyBytes - 2, 'a')), 1},
        // Lines of the body are not header lines.
        {"a body that looks like headers", postOf("/a", kFormType, "x=1\r\nCookie: CorvaneSession=k\r\n"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const ParsedRequest request = parseBrowserRequest(c.Text, "pc");
        EXPECT_EQ(request.Fields.size(), c.Fields);
        // Matters most for the body with a Cookie line in it: reading headers past the blank line
        // would find a session key there.
        EXPECT_TRUE(request.SessionKey.empty());
    }
}

TEST(BrowserRequest, IsKnownByItsSessionCookieAlone) {
    // Both would give a phone request its key. A browser request must pass over them, and over the
    // Session value in the query.
    const std::string phoneKeys =
        "Cookie: ID10=phone\r\nx-up-subno: 4915550001\r\n";
    // The session cookie stands in a second Cookie header, between other cookies and with blanks
    // around its value, which are trimmed.
    const ParsedRequest withCookie = parseBrowserRequest(
        "GET /?Session=s HTTP/1.1\r\n" + phoneKeys + "Cookie: a=1; CorvaneSession= k1 ; b=2\r\n\r\n", "pc");
    EXPECT_EQ(withCookie.SessionKey, "k1");
    EXPECT_EQ(withCookie.SessionValue, "k1");
    EXPECT_EQ(withCookie.KeySource, KeySource::Cookie);
    EXPECT_EQ(withCookie.Presence, Presence::Cookie);

    // A cookie name has to match as a whole, so XCorvaneSession does not count, and an empty
    // CorvaneSession is the same as none. The source is then None, not the SessionField a phone
    // request falls back to.
    for (const std::string& cookie : {std::string(), std::string("Cookie: XCorvaneSession=k1; CorvaneSession=\r\n")}) {
        SCOPED_TRACE(cookie);
        const ParsedRequest without = parseBrowserRequest("GET /?Session=s HTTP/1.1\r\n" + phoneKeys + cookie + "\r\n", "pc");
        EXPECT_TRUE(without.SessionKey.empty());
        EXPECT_TRUE(without.SessionValue.empty());
        EXPECT_EQ(without.KeySource, KeySource::None);
        EXPECT_EQ(without.Presence, 0);
    }
}

TEST(BrowserRequest, IsCompleteOnceTheAnnouncedBodyHasArrived) {
    // Stops before the blank line, so that each case can add a length or leave it out and end the
    // headers itself.
    const std::string head = "POST /a HTTP/1.1\r\n" + std::string(kFormType);
    const struct {
        const char* What;
        std::string Text;
        bool Complete;
    } cases[] = {
        {"headers not ended", head + "Content-Length: 3\r\n", false},
        {"no body yet", head + "Content-Length: 3\r\n\r\n", false},
        {"part of the body", head + "Content-Length: 3\r\n\r\nx=", false},
        {"the whole body", head + "Content-Length: 3\r\n\r\nx=1", true},
        {"no length", head + "\r\n", true},
        {"a length that is no number", head + "Content-Length: 3x\r\n\r\n", true},
        {"a length past the limit is not waited for",
         head + "Content-Length: " + std::to_string(kMaxFormBodyBytes + 1) + "\r\n\r\n", true},
        {"a length past any number", head + "Content-Length: 99999999999999999999999\r\n\r\n", true},
        {"a GET", "GET / HTTP/1.1\r\nHost: pc\r\n\r\n", true},
        {"a blank line of line feeds", "GET / HTTP/1.1\nHost: pc\n\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A length that is missing, unreadable or past the limit also counts as complete;
        // otherwise the caller would wait for a body that is not going to be read. Bare line feeds
        // end the headers here, although parseRequest finds no lines in such text.
        EXPECT_EQ(browserRequestComplete(c.Text), c.Complete);
    }
}

}  // namespace
}  // namespace corvane
