// A browser's visit to the real Corvane over its HTTPS listener, each
// request over a TLS connection of Python's that trusts nothing but the
// certificate the program made: the login page, logging in, the main menu,
// paging through an option page, carrying out options with the session's
// form token and being refused without it, logging out.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "browser_settings.h"
#include "corvane_process.h"
#include "settings/https_certificate.h"
#include "tests/support/browser_client.h"

namespace {

using corvane::testing::BrowserAnswer;
using corvane::testing::BrowserClient;
using e2e::CorvaneProcess;

// The real program with the sample menu, serving browsers over HTTPS.
class HttpsSession : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<CorvaneProcess>(e2e::browserSettings(3), std::vector<std::string>{SAMPLE_MENU_PLUGIN});
        ASSERT_TRUE(server_->running()) << server_->output();
        ASSERT_TRUE(server_->awaitOutput("serving browsers over HTTPS on port " +
                                         std::to_string(server_->httpsPort())))
            << server_->output();
    }

    // One request over its own TLS connection; the answer's bytes, or ""
    // when the connection or the certificate failed (told in the test's output).
    std::string overTls(const std::string& request) const {
        const std::string folder = server_->folder();
        std::ofstream(folder + "/request", std::ios::binary) << request;
        const std::string command = "/usr/bin/python3 '" TLS_EXCHANGE "' " + std::to_string(server_->httpsPort()) + " '" +
                                    folder + "/" + corvane::kHttpsCertificateFileName + "' < '" + folder +
                                    "/request' 2> '" + folder + "/tls.err'";
        std::string answer;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) return answer;
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) answer.append(buffer, got);
        const int status = ::pclose(pipe);
        const std::string told = server_->readFile("tls.err");
        if (status != 0) ADD_FAILURE() << "the TLS client failed: " << told;
        EXPECT_TRUE(std::regex_match(told, std::regex("TLSv1\\.[23]\n"))) << told;
        return status == 0 ? answer : std::string();
    }

    BrowserClient browser() const {
        return BrowserClient([this](const std::string& request) { return overTls(request); });
    }

    std::string accessLog() const { return server_->readFile("access.log"); }

    std::unique_ptr<CorvaneProcess> server_;
};

int occurrences(const std::string& text, const std::string& piece) {
    int count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

TEST_F(HttpsSession, FromLoginToLogout) {
    BrowserClient browser = this->browser();
    const BrowserAnswer login = browser.get("/");
    ASSERT_EQ(login.Status, "HTTP/1.0 200 OK") << login.Body;
    EXPECT_EQ(login.header("Content-Type"), "text/html; charset=UTF-8");
    EXPECT_TRUE(login.contains("<form method=\"post\" action=\"/Login/\">")) << login.Body;
    EXPECT_NE(login.header("Set-Cookie").find("; Secure; HttpOnly; SameSite=Strict"), std::string::npos)
        << login.header("Set-Cookie");

    const BrowserAnswer wrong = browser.submit("/Login/", {{"Username", "bob"}, {"Password", "hunter3"}});
    EXPECT_TRUE(wrong.contains("The user name or password was not accepted.")) << wrong.Body;
    const BrowserAnswer loggedIn = browser.submit("/Login/", {{"Username", "bob"}, {"Password", "hunter2"}});
    EXPECT_EQ(loggedIn.Status, "HTTP/1.0 302 Found") << loggedIn.Body;
    EXPECT_EQ(loggedIn.header("Location"), "/");
    const std::string sessionKey = browser.Cookie;
    ASSERT_FALSE(sessionKey.empty());

    const BrowserAnswer menu = browser.get("/");
    EXPECT_TRUE(menu.contains("<li><a href=\"/Sample/\">Sample</a></li>")) << menu.Body;
    EXPECT_TRUE(menu.contains("<button type=\"submit\">Log out bob</button>")) << menu.Body;

    // Seven options the user may see, three to a page.
    const BrowserAnswer first = browser.get("/Sample/");
    EXPECT_TRUE(first.contains("<form method=\"post\" action=\"/Sample/Hello\">")) << first.Body;
    EXPECT_TRUE(first.contains("<a href=\"/Sample/?Page=1\">Next page</a>")) << first.Body;
    EXPECT_FALSE(first.contains("Previous page"));
    EXPECT_FALSE(first.contains("Secret")) << "above the user's level";
    const BrowserAnswer second = browser.get("/Sample/?Page=1");
    EXPECT_TRUE(second.contains("<a href=\"/Sample/Things/\">Things</a>")) << second.Body;
    EXPECT_TRUE(second.contains("<a href=\"/Sample/\">Previous page</a><a href=\"/Sample/?Page=2\">Next page</a>"))
        << second.Body;
    EXPECT_FALSE(second.contains("action=\"/Sample/Hello\""));
    const BrowserAnswer last = browser.get("/Sample/?Page=2");
    EXPECT_TRUE(last.contains("action=\"/Sample/Extra%20three\"")) << last.Body;
    EXPECT_FALSE(last.contains("Next page"));

    // Carried out from the page's forms, with the session's token.
    const BrowserAnswer done = browser.submit("/Sample/Extra%20three");
    EXPECT_EQ(done.Status, "HTTP/1.0 200 OK");
    EXPECT_TRUE(done.contains("<p>Done: Extra three</p>")) << done.Body;
    browser.get("/Sample/");
    const BrowserAnswer typed = browser.submit("/Sample/Echo", {{"Input", "<b>&"}});
    EXPECT_TRUE(typed.contains("<p>You typed &lt;b&gt;&amp;</p>")) << typed.Body;

    // Without it, nothing is carried out: no token, another session's, a GET.
    BrowserClient other = this->browser();
    const std::string othersToken = other.get("/").token();
    ASSERT_FALSE(othersToken.empty());
    for (const std::string& body : {std::string(), "FormToken=" + othersToken}) {
        const BrowserAnswer refused = browser.post("/Sample/Hello", body);
        EXPECT_EQ(refused.Status, "HTTP/1.0 403 Forbidden") << body;
        EXPECT_TRUE(refused.contains("<h1>Not carried out</h1>")) << refused.Body;
    }
    EXPECT_EQ(browser.get("/Sample/Hello").Status, "HTTP/1.0 403 Forbidden");
    const std::string log = accessLog();
    EXPECT_EQ(occurrences(log, "Accessed - /Sample/Extra three\r\n"), 1) << log;
    EXPECT_EQ(occurrences(log, "Accessed - /Sample/Echo\r\n"), 1) << log;
    EXPECT_EQ(occurrences(log, "Accessed - /Sample/Hello"), 0) << log;
    // The refusal page's own form carries it out.
    EXPECT_TRUE(browser.submit("/Sample/Hello").contains("<p>Done: Hello</p>")) << browser.Last.Body;

    browser.get("/");
    const BrowserAnswer out = browser.submit("/Logout/");
    EXPECT_EQ(out.Status, "HTTP/1.0 302 Found") << out.Body;
    EXPECT_TRUE(browser.Cookie.empty()) << "the browser was told to drop its cookie";
    browser.Cookie = sessionKey;
    EXPECT_TRUE(browser.get("/").contains("action=\"/Login/\"")) << "the old key opens nothing any more";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(occurrences(accessLog(), "Good password"), 1) << accessLog();
    EXPECT_EQ(occurrences(accessLog(), "User logged out"), 1) << accessLog();
}

// A browser's visit with Python's HTTP/1.1 client, which keeps a connection
// while the server lets it: the status line and the local port of each
// request's connection, or nothing when the visit failed (told).
struct VisitLine {
    std::string Status;
    std::string LocalPort;
};
std::vector<VisitLine> keptVisit(const CorvaneProcess& server, bool sayClose) {
    const std::string folder = server.folder();
    const std::string command = "/usr/bin/python3 '" KEPT_VISIT "' " + std::to_string(server.httpsPort()) + " '" +
                                folder + "/" + corvane::kHttpsCertificateFileName + "' bob hunter2" +
                                (sayClose ? " close" : "") + " 2> '" + folder + "/visit.err'";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    if (::pclose(pipe) != 0) {
        ADD_FAILURE() << "the visit failed: " << server.readFile("visit.err");
        return {};
    }
    std::vector<VisitLine> lines;
    for (std::size_t start = 0; start < out.size();) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) lines.push_back({line.substr(0, tab), line.substr(tab + 1)});
        start = end + 1;
    }
    return lines;
}

// The login page and its logo, logging in, the main menu and its logo, a
// menu's page: all on one connection, and so over one TLS handshake; a
// browser that says "Connection: close" gets an HTTP/1.0 answer and a
// connection for every request, as every browser did before.
TEST_F(HttpsSession, ABrowsersPagesAndLogosGoOverOneKeptConnection) {
    const std::vector<std::string> statuses = {"200 OK", "200 OK", "302 Found", "200 OK", "200 OK", "200 OK"};
    for (const bool sayClose : {false, true}) {
        SCOPED_TRACE(sayClose ? "Connection: close" : "kept");
        const std::vector<VisitLine> visit = keptVisit(*server_, sayClose);
        ASSERT_EQ(visit.size(), statuses.size());
        std::set<std::string> connections;
        for (std::size_t i = 0; i < visit.size(); ++i) {
            EXPECT_EQ(visit[i].Status, (sayClose ? "HTTP/1.0 " : "HTTP/1.1 ") + statuses[i]) << i;
            connections.insert(visit[i].LocalPort);
        }
        EXPECT_EQ(connections.size(), sayClose ? visit.size() : 1u);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(occurrences(accessLog(), "Good password"), 2) << accessLog();
}

}  // namespace
