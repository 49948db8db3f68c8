// What the self-update sends and reads: its two request texts, the header
// block found in what has arrived, the answer's status, location and
// length, and a redirect's location split into server and path.
#include "update/download_answer.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

// The request is compared as a whole, so the order of its lines, their spelling and the closing
// blank line are all fixed by this test.
TEST(DownloadRequest, TheFirstAsksForTheRedirectWithoutAHostLine) {
    EXPECT_EQ(downloadRequest("", "update.corvane.example"),
              "GET /r.aspx?a=Corvane HTTP/1.0\r\nUser-Agent: Corvane Updater (Beta 2)\r\n\r\n");
}

// The query string stays part of the path, and the Host line names the update host even when the
// path came from a redirect to another server.
TEST(DownloadRequest, AnObjectPathIsAskedOfItsServerWithTheUpdateHostInTheHostLine) {
    EXPECT_EQ(downloadRequest("/files/Setup.exe?v=5", "update.corvane.example"),
              "GET /files/Setup.exe?v=5 HTTP/1.0\r\nUser-Agent: Corvane Updater (Beta 2)\r\n"
              "Host: update.corvane.example\r\n\r\n");
}

// The result is an offset just past the blank line, so bytes of the body that came along, even
// ones holding another blank line, do not move it.
TEST(HeaderBlockEnd, IsJustPastTheFirstBlankLineOfTheTextBeforeAnyZeroByte) {
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n";
    EXPECT_EQ(headerBlockEnd(head), head.size());
    EXPECT_EQ(headerBlockEnd(head + "abc\r\n\r\n"), head.size());
    // The last line feed is still to come, so the block is not yet complete; bare line feeds in
    // the next case do not make a blank line either.
    EXPECT_FALSE(headerBlockEnd("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r"));
    EXPECT_FALSE(headerBlockEnd("HTTP/1.0 200 OK\r\n\n\n"));
    // The length is given so that the zero byte stays in the string. The blank line behind it must
    // not be found.
    EXPECT_FALSE(headerBlockEnd(std::string("HTTP/1.0 200 OK\r\n\0\r\n\r\n", 23)));
}

TEST(ReadAnswerHead, StatusLocationAndLengthInAnyCaseOfTheirNames) {
    struct Case {
        std::string block;
        int status;
        std::string location;
        // Empty when the answer gave no length, which is kept apart from any number it did give.
        std::optional<int32_t> length;
    };
    // Besides plain answers, the cases fix the edges: the first of two locations wins, a length of
    // 99999999999 is held at the int32_t maximum 2147483647, -5 is passed on as it is, and a first
    // line without a status code gives 0.
    const Case cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 1234\r\n\r\n", 200, "", 1234},
        {"HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 77\r\n\r\n", 200, "", 77},
        {"HTTP/1.0 200 OK\r\nContent-Type: x\r\n\r\n", 200, "", std::nullopt},
        {"HTTP/1.0 302 Found\r\nLoCaTiOn: http://Mirror.Example/Files/Setup.EXE\r\n\r\n", 302,
         "http://Mirror.Example/Files/Setup.EXE", std::nullopt},
        {"HTTP/1.0 302 Found\r\nlocation: /a\r\nLocation: /b\r\n\r\n", 302, "/a", std::nullopt},
        {"HTTP/1.0 404 Not Found\r\n\r\n", 404, "", std::nullopt},
        {"HTTP/1.0 200 OK\r\nContent-Length: 99999999999\r\n\r\n", 200, "", 2147483647},
        {"HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\n", 200, "", -5},
        {"garbage\r\n\r\n", 0, "", std::nullopt},
        {"HTTP\r\n\r\n", 0, "", std::nullopt},
    };
    for (const Case& c : cases) {
        const AnswerHead head = readAnswerHead(c.block);
        EXPECT_EQ(head.status, c.status) << c.block;
        EXPECT_EQ(head.location, c.location) << c.block;
        EXPECT_EQ(head.contentLength, c.length) << c.block;
    }
}

TEST(SplitLocation, ServerAndObjectPath) {
    struct Case {
        std::string location;
        std::optional<std::string> server;
        std::string objectPath;
    };
    const Case cases[] = {
        {"http://mirror.example/files/Setup.exe", "mirror.example", "/files/Setup.exe"},
        {"HTTP://Mirror.Example:8080/Files/Setup.EXE?x=1", "Mirror.Example", "/Files/Setup.EXE?x=1"},
        {"http://mirror.example", "mirror.example", "/"},
        {"http://mirror.example?x=1", "mirror.example", "/?x=1"},
        {"http://mirror.example/a#part", "mirror.example", "/a"},
        {"http://user@mirror.example/a", "mirror.example", "/a"},
        {"http://[::1]:81/a", "::1", "/a"},
        {"/elsewhere/Setup.exe", "current.example", "/elsewhere/Setup.exe"},
        {"https://mirror.example/a", std::nullopt, ""},
        {"ftp://mirror.example/a", std::nullopt, ""},
        {"http:///a", std::nullopt, ""},
        {"Setup.exe", std::nullopt, ""},
        {"//mirror.example/a", std::nullopt, ""},
        {"http://mirror.example/a b", std::nullopt, ""},
        {"http://mirror.example/a\nX-Injected: 1", std::nullopt, ""},
        // A bracket belongs around an IPv6 address, followed by a port at most.
        {"http://[fe80::1]/a", "fe80::1", "/a"},
        {"http://user@[[fe80::1]:81/a", std::nullopt, ""},
        {"http://[fe80::1]]/a", std::nullopt, ""},
        {"http://[fe80::1]mirror.example/a", std::nullopt, ""},
        {"http://mirror[1].example/a", std::nullopt, ""},
        {"http://mirror.example]:80/a", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto target = splitLocation(c.location, "current.example");
        ASSERT_EQ(target.has_value(), c.server.has_value()) << c.location;
        if (!target) continue;
        EXPECT_EQ(target->server, *c.server) << c.location;
        EXPECT_EQ(target->objectPath, c.objectPath) << c.location;
    }
}

}  // namespace
}  // namespace corvane
