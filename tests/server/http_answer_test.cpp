#include "server/http_answer.h"

#include <gtest/gtest.h>

#include "server/wml.h"

namespace corvane {
namespace {

// Ends with a line break but not with the blank line that closes a header, so further lines such
// as Location can follow it.
const std::string kNoCache =
    "Expires: Mon, 26 Jul 1997 05:00:00 GMT\r\n"
    "Last-Modified: Mon, 26 Jul 1997 05:00:00 GMT\r\n"
    "Cache-Control: no-store, private, no-cache, must-revalidate\r\n"
    "Pragma: no-cache\r\n";
const std::string kWmlType = "text/vnd.wap.wml; charset=UTF-8";

// Code is a content type, optionally combined with the NotFound bit. Length is only written into
// the header, as no body is involved. An empty Cookie stands for an answer without a Set-Cookie
// line.
struct HeaderCase {
    int32_t Code;
    std::size_t Length;
    std::string Cookie;
    std::string Expected;
};

TEST(AnswerHeader, BuildsStatusTypeLengthCookieAndCacheBlock) {
    const std::string ok = "HTTP/1.0 200 OK\r\nConnection: close\r\nContent-type: ";
    // The images carry no cache block, while the other types do. Code 3 has no type text, so its
    // Content-type value stays empty, yet the cache block is still there. The NotFound bit changes
    // the status line and leaves the type as it was.
    const HeaderCase cases[] = {
        {ContentType::Wml, 0, "", ok + kWmlType + "\r\nContent-length: 0\r\n" + kNoCache + "\r\n"},
        {1, 123, "", ok + kWmlType + "\r\nContent-length: 123\r\n" + kNoCache + "\r\n"},
        {ContentType::Wml, 5, "abc",
         ok + kWmlType + "\r\nContent-length: 5\r\nSet-Cookie: ID10=abc; Max-Age=20000000; path=/\r\n" + kNoCache +
             "\r\n"},
        {ContentType::Png, 10, "", ok + "image/png\r\nContent-length: 10\r\n\r\n"},
        {ContentType::Wbmp, 10, "", ok + "image/vnd.wap.wbmp\r\nContent-length: 10\r\n\r\n"},
        {ContentType::Bmp, 8192, "", ok + "image/bmp\r\nContent-length: 8192\r\n\r\n"},
        {3, 1, "", ok + "\r\nContent-length: 1\r\n" + kNoCache + "\r\n"},
        {ContentType::Wml | ContentType::NotFound, 0, "",
         "HTTP/1.0 404 Not Found\r\nConnection: close\r\nContent-type: " + kWmlType + "\r\nContent-length: 0\r\n" +
             kNoCache + "\r\n"},
        {ContentType::Png | ContentType::NotFound, 0, "",
         "HTTP/1.0 404 Not Found\r\nConnection: close\r\nContent-type: image/png\r\nContent-length: 0\r\n\r\n"},
    };
    for (const HeaderCase& c : cases) {
        EXPECT_EQ(answerHeader(c.Code, c.Length, c.Cookie), c.Expected) << "code " << c.Code;
    }
}

ConnectionRecord connectionWithLocalAddress(const char* address) {
    // The braces set the remaining members to zero or empty, so a test depends on nothing but the
    // address.
    ConnectionRecord connection{};
    connection.localAddress = address;
    return connection;
}

ParsedRequest requestFor(const std::string& host, const std::string& session) {
    ParsedRequest request;
    request.Host = host;
    request.SessionValue = session;
    return request;
}

// The 4 keeps the blank line with the header, so headerOf and bodyOf together give back the whole
// answer. Both need an answer that has a blank line.
std::string headerOf(const std::string& answer) { return answer.substr(0, answer.find("\r\n\r\n") + 4); }
// Cuts at the first blank line, so blank lines inside the body would stay in it.
std::string bodyOf(const std::string& answer) { return answer.substr(answer.find("\r\n\r\n") + 4); }

std::string locationOf(const std::string& answer) {
    const std::string header = headerOf(answer);
    // 10 is the length of "Location: ". The value runs to the next line break, so a break smuggled
    // into a location would cut the result short and show up as a mismatch.
    const std::size_t start = header.find("Location: ") + 10;
    return header.substr(start, header.find("\r\n", start) - start);
}

struct RedirectCase {
    std::string Target;
    std::string Host;
    std::string Session;
    std::string Location;
};

TEST(RedirectAnswer, BuildsTheLocation) {
    const ConnectionRecord connection = connectionWithLocalAddress("192.0.2.7");
    const RedirectCase cases[] = {
        {"/My Tools/", "phone.example:8080", "k1", "http://phone.example:8080/My%20Tools/?Session=k1"},
        {"/", "h", "", "http://h/"},
        {"/a.b/c-d&e", "h", "", "http://h/a%2Eb/c%2Dd%26e"},
        {"/x/", "", "", "http://192.0.2.7/x/"},  // no host header: the local address
        {"wap.example/start", "h", "k1", "http://wap.example/start"},
        {"https://wap.example/a b", "h", "k1", "https://wap.example/a b"},
    };
    for (const RedirectCase& c : cases) {
        SCOPED_TRACE(c.Target);
        const std::string answer = redirectAnswer(c.Target, connection, requestFor(c.Host, c.Session), "Redirecting");
        EXPECT_EQ(locationOf(answer), c.Location);
    }
}

TEST(RedirectAnswer, IsAComplete302AnswerWithTheDeckAndNoCookie) {
    const ConnectionRecord connection = connectionWithLocalAddress("192.0.2.7");
    const std::string answer = redirectAnswer("/", connection, requestFor("h", ""), "Redirecting");
    // The second meta element belongs in the head: a wml element holds
    // nothing but head, template and cards.
    const std::string body = "<?xml version=\"1.0\"?>"
                             "<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" "
                             "\"http://www.wapforum.org/DTD/wml_1.1.xml\"><wml>\n<head>\n"
                             "<meta forua=\"true\" http-equiv=\"Cache-Control\" content=\"must-revalidate\"/>\n"
                             "<meta http-equiv=\"Cache-Control\" content=\"must-revalidate\" forua=\"true\"/>"
                             "</head>\n"
                             "<card title=\"Redirect\"><onevent type=\"onenterforward\"><go href=\"http://h/\"/>"
                             "</onevent><onevent type=\"onenterbackward\"><go href=\"http://h/\"/></onevent>"
                             "<p>Redirecting</p></card></wml>";
    // The redirect has a header layout of its own: no Connection line, a type without a character
    // set, and Location after the cache block. The length is taken from the expected deck, so a
    // change to the deck's text needs no new number here.
    const std::string header = "HTTP/1.0 302 Redirect\r\nContent-Type: text/vnd.wap.wml\r\n" + kNoCache +
                               "Location: http://h/\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    EXPECT_EQ(answer, header + body);
}

TEST(RedirectAnswer, ALocationCannotAddHeaderLinesOrMarkup) {
    const ConnectionRecord connection = connectionWithLocalAddress("192.0.2.7");
    // The target tries to end the header line, then the attribute, and then to use a WML variable.
    const std::string answer = redirectAnswer("http://evil.example/\r\nSet-Cookie: ID10=stolen\r\n\"/><x a=\"$(v)&",
                                              connection, requestFor("h", ""), "Redirecting");
    const std::string header = headerOf(answer);
    EXPECT_EQ(header.find("\r\nSet-Cookie"), std::string::npos);
    // Only the line breaks are removed for the header. Quotes and angle brackets do no harm there
    // and stay.
    EXPECT_EQ(locationOf(answer), "http://evil.example/Set-Cookie: ID10=stolen\"/><x a=\"$(v)&");
    const std::string body = bodyOf(answer);
    // The deck has the same location in escaped form. The dollar sign is doubled because a single
    // one would start a variable in WML.
    EXPECT_NE(body.find("<go href=\"http://evil.example/Set-Cookie: ID10=stolen&quot;/&gt;&lt;x a=&quot;$$(v)&amp;\"/>"),
              std::string::npos);
    EXPECT_EQ(body.find("<x a"), std::string::npos);
}

TEST(RedirectAnswer, ASessionValueWithALineBreakStaysInTheLocationLine) {
    const ConnectionRecord connection = connectionWithLocalAddress("192.0.2.7");
    const std::string answer = redirectAnswer("/", connection, requestFor("h", "k\r\nX-Evil: 1"), "Redirecting");
    // Line breaks in a session value are encoded and not removed: they appear as %0D%0A, and the
    // hyphen, the colon and the blank as %2D, %3A and %20.
    EXPECT_EQ(locationOf(answer), "http://h/?Session=k%0D%0AX%2DEvil%3A%201");
    EXPECT_EQ(headerOf(answer).find("\r\nX-Evil"), std::string::npos);
}

// The phone's Host and Session texts are the only parts of a location to
// this server that come from the phone.
TEST(RedirectAnswer, HostAndSessionCannotPutBlanksOrControlBytesIntoTheLocation) {
    const ConnectionRecord connection = connectionWithLocalAddress("192.0.2.7");
    // The two texts are treated differently. In the session, blanks and control bytes are encoded,
    // while letters, digits and the byte E9 pass unchanged. In the host they are dropped, so "ph",
    // 01, "one", a tab and ".example:80" join to phone.example:80.
    const RedirectCase cases[] = {
        // A phone's own id stays as it is.
        {"/", "h", "0123456789abcdef0123456789abcdef01234567",
         "http://h/?Session=0123456789abcdef0123456789abcdef01234567"},
        {"/x/", "h", "a b+c&d=e", "http://h/x/?Session=a%20b%2Bc%26d%3De"},
        {"/", "h", std::string("k\x01\t\x1f\x7f.") + "\xe9", "http://h/?Session=k%01%09%1F%7F%2E\xe9"},
        {"/", std::string("ph\x01one\t.example:80\x7f"), "", "http://phone.example:80/"},
        {"/", std::string("\x01\x02"), "k", "http://192.0.2.7/?Session=k"},  // nothing left: as without a host
    };
    for (const RedirectCase& c : cases) {
        SCOPED_TRACE(c.Location);
        const std::string answer = redirectAnswer(c.Target, connection, requestFor(c.Host, c.Session), "Redirecting");
        EXPECT_EQ(locationOf(answer), c.Location);
        // The deck's links are the same location.
        EXPECT_NE(bodyOf(answer).find("<go href=\"" + escapeWml(c.Location) + "\"/>"), std::string::npos);
    }
}

// The described page, with one paragraph that says where a browser is
// served: each case's paragraph is there and the others' are not.
TEST(NoWmlPage, IsTheFixedHtmlAnswerWithAPointerToTheHttpsPort) {
    struct PointerCase {
        int32_t Port;
        const char* Address;
        const char* Paragraph;
    };
    const PointerCase cases[] = {
        {0, "",
         "<p>Today's browsers can use Corvane over HTTPS, which is turned off. To turn it on at the PC, open "
         "Corvane's Options, Phones page and check \"Serve today's phone browsers (HTTPS)\" (the \"HTTPS port\" "
         "preference).</p>"},
        {0, "https://pc:8443/", "turned off"},  // no listener: no link, whatever the address
        {8443, "https://192.168.1.5:8443/",
         "<p>This browser can use Corvane over HTTPS instead: <a href=\"https://192.168.1.5:8443/\">"
         "https://192.168.1.5:8443/</a></p>"},
        {8443, "https://a\"b<c>&d:8443/",
         "<a href=\"https://a&quot;b&lt;c&gt;&amp;d:8443/\">https://a&quot;b&lt;c&gt;&amp;d:8443/</a>"},
        {9000, "", "<p>This browser can use Corvane over HTTPS instead, on port 9000 of this PC.</p>"},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Port) + " " + c.Address);
        const std::string page = noWmlPage(c.Port, c.Address);
        EXPECT_EQ(page.rfind("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><head><title>Corvane</title>"
                             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><link ",
                             0),
                  0u);
        EXPECT_NE(page.find("</head><h1>A WML 1.1 compliant device is required to use this website.</h1><p>"),
                  std::string::npos);
        EXPECT_TRUE(page.ends_with("</p><p>Generated by <a href=\"http://www.corvane.example/\">Corvane Beta 2</a></p></html>"));
        EXPECT_NE(page.find(c.Paragraph), std::string::npos) << page;
        EXPECT_EQ(page.find("https://") == std::string::npos, c.Port == 0 || *c.Address == '\0') << page;
        EXPECT_EQ(page.find("Content-length"), std::string::npos);
        EXPECT_EQ(page.find("Pragma"), std::string::npos);
    }
}

TEST(BadRequestAnswer, IsA400WithAPlainReasonAndItsLength) {
    // 21 is the 19 characters of the reason plus the line break added after it.
    EXPECT_EQ(badRequestAnswer("User-Agent too long"),
              "HTTP/1.0 400 Bad Request\r\nConnection: close\r\nContent-type: text/plain\r\n"
              "Content-length: 21\r\n\r\nUser-Agent too long\r\n");
}

}  // namespace
}  // namespace corvane
