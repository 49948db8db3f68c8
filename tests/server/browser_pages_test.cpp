// A browser on the secure listener, through the request cycle: logging in,
// the main menu, paging through an option page, carrying out options with the
// session's form token and being refused without it, logging out; the
// session cookie; names that would be markup; every kind of answer.

#include <gtest/gtest.h>

#include <algorithm>

#include "browser_client.h"
#include "server/browser_session.h"
#include "server/image_server.h"
#include "server/request_parser.h"

namespace corvane {
namespace {

using testing::Browser;
using testing::BrowserAnswer;
using testing::executeCalls;
using testing::kSecurePort;
using testing::ServerFixture;

// A piece is found only within one line, never across two. An empty log gives false, so an
// EXPECT_FALSE on it also passes when nothing was logged at all.
bool anyLineHas(const std::vector<std::string>& lines, const std::string& piece) {
    return std::any_of(lines.begin(), lines.end(),
                       [&piece](const std::string& line) { return line.find(piece) != std::string::npos; });
}

// GoogleTest builds a new BrowserPages for each test, so the users and preferences one test
// changes are not seen by the next. A Browser keeps a reference to server, so it must not outlive
// the fixture; as locals of the test bodies they are gone before it is.
class BrowserPages : public ::testing::Test {
protected:
    // Browser passes this same port along with each request, so the context and the requests agree
    // on which listener is the secure one.
    BrowserPages() { server.context.SecurePort = kSecurePort; }

    // A browser logged in as name, on a page of its session.
    Browser loggedIn(const std::string& name, const std::string& password) {
        // The first page brings the visitor's cookie and the login form with its token; without
        // both, a login is not even checked. The login itself answers with a redirect, so the
        // second get is what leaves the main menu in Last, with the token of the new session.
        // Tests rely on that when they read Last.token() right after this call.
        Browser browser(server);
        browser.get("/");
        const BrowserAnswer answer = browser.submit("/Login/", {{"Username", name}, {"Password", password}});
        // An ASSERT would return without a value, which a function returning a Browser does not
        // allow. A failed login is therefore only recorded, and the test runs on with a browser
        // that is not logged in.
        EXPECT_EQ(answer.Status, "HTTP/1.0 302 Found") << answer.Body;
        browser.get("/");
        return browser;
    }

    ServerFixture server;
};

// The steps build on each other and cannot be reordered: the counts of executeCalls() add up over
// the whole session, one call after "conf" and two after "in".
TEST_F(BrowserPages, ASessionFromLoginToLogout) {
    Browser browser(server);
    const BrowserAnswer login = browser.get("/");
    EXPECT_EQ(login.Status, "HTTP/1.0 200 OK");
    EXPECT_EQ(login.header("Content-Type"), "text/html; charset=UTF-8");
    EXPECT_TRUE(login.contains("<form method=\"post\" action=\"/Login/\">"));
    EXPECT_TRUE(login.contains("name=\"Username\""));
    // Copied now, because the login replaces browser.Cookie and the old key is needed for the
    // comparison afterwards.
    const std::string visitorKey = browser.Cookie;
    ASSERT_FALSE(visitorKey.empty()) << "the login form is bound to a cookie of its own";
    EXPECT_EQ(login.token(), formToken(visitorKey));

    // The name is typed as "Anna" while the menu below says "anna": upper and lower case make no
    // difference in logging in, and the page shows the stored spelling.
    const BrowserAnswer loggedIn = browser.submit("/Login/", {{"Username", "Anna"}, {"Password", "pw"}});
    EXPECT_EQ(loggedIn.Status, "HTTP/1.0 302 Found");
    EXPECT_EQ(loggedIn.header("Location"), "/");
    EXPECT_FALSE(browser.Cookie.empty());
    EXPECT_NE(browser.Cookie, visitorKey) << "a login starts a session of a fresh key";
    // The user starts with one identity, a phone's. The login adds the browser's as the second,
    // and logging out has to bring the count back to one.
    EXPECT_EQ(server.users[0].Identities.size(), 2u);
    EXPECT_TRUE(anyLineHas(server.logLines(), "(Browser/2.0)   Good password"));

    const BrowserAnswer menu = browser.get("/");
    EXPECT_TRUE(menu.contains("<li><a href=\"/Tools/\">Tools</a></li>"));
    // Both menus are left out for anna. That /High/ does exist is seen in
    // SingleUserModeAsksOnlyForThePassword, where the single user gets a link to it.
    EXPECT_FALSE(menu.contains("/Off/"));
    EXPECT_FALSE(menu.contains("/High/"));
    EXPECT_TRUE(menu.contains("<button type=\"submit\">Log out anna</button>"));
    EXPECT_EQ(menu.token(), formToken(browser.Cookie));

    // Eleven entries, four to a page.
    const BrowserAnswer first = browser.get("/Tools/");
    EXPECT_TRUE(first.contains("action=\"/Tools/plain\""));
    EXPECT_TRUE(first.contains("action=\"/Tools/conf\""));
    EXPECT_FALSE(first.contains("href=\"/Tools/Sub/\""));
    // Pages count from zero, and the first has no parameter in its address. Eleven entries make
    // pages of 4, 4 and 3 at /Tools/, ?Page=1 and ?Page=2, so the link back from the second page
    // is the bare /Tools/.
    EXPECT_TRUE(first.contains("<a href=\"/Tools/?Page=1\">Next page</a>"));
    EXPECT_FALSE(first.contains("Previous page"));
    const BrowserAnswer second = browser.get("/Tools/?Page=1");
    EXPECT_TRUE(second.contains("<a href=\"/Tools/Sub/\">More</a>"));
    // The option is "[Songs]One"; its brackets are percent-encoded as %5B and %5D to stand in an
    // address.
    EXPECT_TRUE(second.contains("action=\"/Tools/%5BSongs%5DOne\""));
    EXPECT_TRUE(second.contains("<a href=\"/Tools/\">Previous page</a><a href=\"/Tools/?Page=2\">Next page</a>"));
    EXPECT_FALSE(second.contains("action=\"/Tools/plain\""));
    const BrowserAnswer last = browser.get("/Tools/?Page=2");
    EXPECT_TRUE(last.contains("action=\"/Tools/doc\""));
    EXPECT_TRUE(last.contains("<a href=\"/Tools/?Page=1\">Previous page</a>"));
    EXPECT_FALSE(last.contains("Next page"));

    // Back to the first page, which has the form of "conf"; the browser was last on the third.
    browser.get("/Tools/");
    const BrowserAnswer done = browser.submit("/Tools/conf");
    EXPECT_EQ(done.Status, "HTTP/1.0 200 OK");
    EXPECT_TRUE(done.contains("<p>Done</p>"));
    EXPECT_TRUE(done.contains("<a href=\"/Tools/\">Back</a>"));
    ASSERT_EQ(executeCalls().size(), 1u);
    EXPECT_EQ(executeCalls()[0].OptionId, "conf");
    EXPECT_TRUE(executeCalls()[0].Fields.empty()) << "the token is no field of the plug-in's";
    EXPECT_TRUE(anyLineHas(server.logLines(), "Accessed - /Tools/conf"));

    browser.get("/Tools/");
    // The input holds characters that mean something both in a form body and in HTML. It has to
    // reach the plug-in exactly as typed, and be escaped only where the page shows it.
    const BrowserAnswer typed = browser.submit("/Tools/in", {{"Input", "a&b <c>"}});
    EXPECT_TRUE(typed.contains("<p>You typed: a&amp;b &lt;c&gt;</p>"));
    ASSERT_EQ(executeCalls().size(), 2u);
    ASSERT_EQ(executeCalls()[1].Fields.size(), 1u);
    EXPECT_EQ(executeCalls()[1].Fields[0].Name, "Input");
    EXPECT_EQ(executeCalls()[1].Fields[0].Value, "a&b <c>");

    // Kept for the last step, since logging out empties browser.Cookie.
    const std::string sessionKey = browser.Cookie;
    browser.get("/");
    const BrowserAnswer out = browser.submit("/Logout/");
    EXPECT_EQ(out.Status, "HTTP/1.0 302 Found");
    EXPECT_EQ(out.header("Location"), "/");
    EXPECT_TRUE(browser.Cookie.empty()) << "the browser was told to drop its cookie";
    EXPECT_EQ(server.users[0].Identities.size(), 1u) << "only the phone's identity is left";
    EXPECT_TRUE(anyLineHas(server.logLines(), "User logged out"));

    // Puts back the key the browser has dropped. A cleared cookie alone would prove little: the
    // server itself must have forgotten the identity, or the old key would still open the menu.
    browser.Cookie = sessionKey;
    EXPECT_TRUE(browser.get("/").contains("action=\"/Login/\"")) << "the old key opens nothing any more";
}

TEST_F(BrowserPages, AnOptionIsCarriedOutOnlyWithItsSessionsToken) {
    Browser anna = loggedIn("anna", "pw");
    Browser bob = loggedIn("bob", "pw2");
    Browser visitor(server);
    visitor.get("/");
    // Last is still the main menu from loggedIn. The token depends only on the session key, so
    // this one stays right for all later pages of anna's session.
    const std::string annasToken = anna.Last.token();
    // Each request carries anna's valid cookie, so a refusal can only come from the token or from
    // the way it is sent. In the last case the length of 74 is right, 10 characters of
    // "FormToken=" and 64 of the token; just the content type is not that of a form.
    const struct {
        const char* What;
        std::string Request;
    } cases[] = {
        {"no token", testing::browserRequest("POST", "/Tools/conf", anna.Cookie, "")},
        {"another session's token",
         testing::browserRequest("POST", "/Tools/conf", anna.Cookie, "FormToken=" + bob.Last.token())},
        {"the login form's token",
         testing::browserRequest("POST", "/Tools/conf", anna.Cookie, "FormToken=" + visitor.Last.token())},
        {"a made-up token", testing::browserRequest("POST", "/Tools/conf", anna.Cookie, "FormToken=" + std::string(64, '0'))},
        {"the right token in a GET", testing::browserRequest("GET", "/Tools/conf?FormToken=" + annasToken, anna.Cookie)},
        {"the right token, not as a form",
         "POST /Tools/conf HTTP/1.1\r\nUser-Agent: Browser/2.0\r\nCookie: CorvaneSession=" + anna.Cookie +
             "\r\nContent-Type: text/plain\r\nContent-Length: 74\r\n\r\nFormToken=" + annasToken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Emptied for each case, so that a call let through by one case is not blamed on the next.
        // It also lets the count at the end of the test start from zero.
        executeCalls().clear();
        const BrowserAnswer refused = anna.send(c.Request);
        EXPECT_EQ(refused.Status, "HTTP/1.0 403 Forbidden");
        EXPECT_TRUE(refused.contains("<h1>Not carried out</h1>"));
        EXPECT_TRUE(refused.contains("<a href=\"/Tools/\">Back</a>"));
        EXPECT_TRUE(executeCalls().empty());
        // Its one form does it again, with the session's own token.
        EXPECT_TRUE(refused.contains("<form method=\"post\" action=\"/Tools/conf\">"));
        EXPECT_EQ(refused.token(), annasToken);
    }
    // A refused option leaves no "Accessed" line, whereas one carried out does, as the session
    // test above checks.
    EXPECT_FALSE(anyLineHas(server.logLines(), "Accessed"));

    // Logging out is a form like any other.
    const std::size_t identities = server.users[0].Identities.size();
    EXPECT_EQ(anna.post("/Logout/", "FormToken=" + bob.Last.token()).Status, "HTTP/1.0 403 Forbidden");
    // A plain link carries no token, so following one to /Logout/ leaves the session as it is.
    EXPECT_EQ(anna.get("/Logout/").Status, "HTTP/1.0 403 Forbidden");
    EXPECT_EQ(server.users[0].Identities.size(), identities);

    // Fetches the refusal page once more, so that the submit below uses the form and token found
    // on that page.
    anna.send(testing::browserRequest("GET", "/Tools/conf", anna.Cookie));
    EXPECT_EQ(anna.submit("/Tools/conf").Status, "HTTP/1.0 200 OK") << "carried out from the refusal page";
    EXPECT_EQ(executeCalls().size(), 1u);
}

TEST_F(BrowserPages, AFormWithoutTheSessionsCookieReachesOnlyTheLoginPage) {
    // A form another site's page submits: the browser keeps its strict
    // cookie to itself, so the request comes from a visitor.
    Browser anna = loggedIn("anna", "pw");
    // The token is the right one, but the empty cookie names no session it could belong to. The
    // answer is then the login page, not the 403 that a session with a wrong token gets.
    const BrowserAnswer answer =
        anna.send(testing::browserRequest("POST", "/Tools/conf", "", "FormToken=" + anna.Last.token()));
    EXPECT_TRUE(answer.contains("action=\"/Login/\""));
    EXPECT_TRUE(executeCalls().empty());
}

TEST_F(BrowserPages, ALoginCountsOnlyFromTheLoginFormWithItsToken) {
    // The name and password are right in each case; what fails is the method, the cookie or the
    // token. "visitor" and "other" are simply two different keys, so the token in the last case is
    // well formed but belongs to the wrong one.
    const struct {
        const char* What;
        std::string Request;
    } cases[] = {
        {"the password in a GET", testing::browserRequest("GET", "/Login/?Username=anna&Password=pw", "")},
        {"no cookie", testing::browserRequest("POST", "/Login/", "", "Username=anna&Password=pw")},
        {"no token", testing::browserRequest("POST", "/Login/", "visitor", "Username=anna&Password=pw")},
        {"another cookie's token",
         testing::browserRequest("POST", "/Login/", "visitor", "FormToken=" + formToken("other") + "&Username=anna&Password=pw")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A new browser for each case, so no cookie set by one answer reaches the next.
        Browser browser(server);
        const BrowserAnswer answer = browser.send(c.Request);
        EXPECT_EQ(answer.Status, "HTTP/1.0 200 OK");
        EXPECT_TRUE(answer.contains("Please log in again"));
        EXPECT_TRUE(answer.contains("action=\"/Login/\""));
    }
    EXPECT_EQ(server.users[0].Identities.size(), 1u);
    // Good and bad passwords both leave a log line, so an empty log shows that the check was never
    // reached.
    EXPECT_TRUE(server.logLines().empty()) << "no password was checked";

    Browser browser(server);
    browser.get("/");
    const BrowserAnswer wrong = browser.submit("/Login/", {{"Username", "anna"}, {"Password", "nope"}});
    EXPECT_TRUE(wrong.contains("The user name or password was not accepted."));
    EXPECT_TRUE(anyLineHas(server.logLines(), "Bad password"));
    // The login page again, of the same cookie.
    EXPECT_EQ(wrong.header("Set-Cookie"), "");
    EXPECT_EQ(wrong.token(), formToken(browser.Cookie));
}

TEST_F(BrowserPages, TheCookieLastsAsLongAsTheUsersLogin) {
    const auto sessionCookie = [](const BrowserAnswer& answer) { return answer.header("Set-Cookie"); };
    // The cookies are compared as whole texts, so the order of the attributes counts as well.
    const std::string attributes = "; Secure; HttpOnly; SameSite=Strict; Path=/";

    Browser anna(server);
    const std::string visitorCookie = sessionCookie(anna.get("/"));
    EXPECT_EQ(visitorCookie, "CorvaneSession=" + anna.Cookie + attributes);
    // anna logs in automatically: her browser keeps the cookie as a phone keeps "ID10".
    const std::string annasCookie = sessionCookie(anna.submit("/Login/", {{"Username", "anna"}, {"Password", "pw"}}));
    // The age is in seconds: 20000000 / 86400 is about 231 days. Bob's cookie below has no
    // Max-Age, so his browser keeps it only until it is closed.
    EXPECT_EQ(annasCookie, "CorvaneSession=" + anna.Cookie + attributes + "; Max-Age=20000000");

    Browser bob(server);
    bob.get("/");
    const std::string bobsCookie = sessionCookie(bob.submit("/Login/", {{"Username", "bob"}, {"Password", "pw2"}}));
    EXPECT_EQ(bobsCookie, "CorvaneSession=" + bob.Cookie + attributes);
    EXPECT_TRUE(bob.get("/").contains("Log out bob"));
    bob.get("/Tools/");
    EXPECT_TRUE(bob.submit("/Tools/msg").contains("<h1>Message</h1>"));

    bob.get("/");
    // An age of 0 makes the browser delete the cookie at once. The path has to be the one it was
    // set with, or the browser would take it for a different cookie and keep the old one.
    EXPECT_EQ(sessionCookie(bob.submit("/Logout/")), "CorvaneSession=" + attributes + "; Max-Age=0");
}

TEST_F(BrowserPages, SingleUserModeAsksOnlyForThePassword) {
    // Set before the first page is fetched, because the login form already differs: it has no
    // field for a name.
    server.group.setBool("Single user", true);
    Browser browser(server);
    const BrowserAnswer login = browser.get("/");
    EXPECT_FALSE(login.contains("Username"));
    EXPECT_TRUE(login.contains("<label for=\"password\">Password</label>"));
    EXPECT_EQ(browser.submit("/Login/", {{"Password", "PIN"}}).Status, "HTTP/1.0 302 Found");
    const BrowserAnswer menu = browser.get("/");
    EXPECT_TRUE(menu.contains("<button type=\"submit\">Log out</button>"));
    EXPECT_TRUE(menu.contains("<a href=\"/High/\">High</a>")) << "the single user may use everything";
}

TEST_F(BrowserPages, NamesAndMessagesAreTextNotMarkup) {
    Browser browser = loggedIn("anna", "pw");
    // One menu name in its two spellings. As text in the page its ampersand is &amp; and its
    // apostrophe &#39;; in an address they are %26 and %27. Mixing the two up would break either
    // the link or the page.
    const std::string menuName = "A&amp;B &lt;&quot;menu&quot;&gt; &#39;q&#39;";
    const std::string menuPath = "/A%26B%20%3C%22menu%22%3E%20%27q%27/";
    EXPECT_TRUE(browser.Last.contains("<a href=\"" + menuPath + "\">" + menuName + "</a>"));

    const BrowserAnswer page = browser.get(menuPath);
    EXPECT_TRUE(page.contains("<title>" + menuName + " - Corvane</title>"));
    EXPECT_TRUE(page.contains("<h1>" + menuName + "</h1>"));
    EXPECT_TRUE(page.contains("action=\"" + menuPath + "o%26%3C%22%27%3E\""));
    EXPECT_TRUE(page.contains("<button type=\"submit\">&lt;b&gt;&quot;x&quot; &amp; &#39;y&#39;&lt;/b&gt;</button>"));
    // The escapes %26, %3C, %22, %27 and %3E decode to the five special characters of the id
    // expected below.
    browser.submit(menuPath + "o%26%3C%22%27%3E");
    ASSERT_EQ(executeCalls().size(), 1u);
    EXPECT_EQ(executeCalls()[0].OptionId, "o&<\"'>") << "the address leads back to the option";

    const BrowserAnswer tools = browser.get("/Tools/");
    EXPECT_TRUE(tools.contains("<button type=\"submit\">Say &lt;hi&gt; &amp; &quot;bye&quot;</button>"));
    EXPECT_TRUE(tools.contains("value=\"last &amp; &lt;text&gt;\""));
    // The line ends of the message become line breaks in the page, while the angle brackets in its
    // own text are escaped. The breaks must not be escaped along with them.
    EXPECT_TRUE(browser.submit("/Tools/msg").contains("<p>Line 1<br>Line &lt;2&gt; &amp; &#39;three&#39;<br>end</p>"));
}

TEST_F(BrowserPages, EveryKindOfAnswer) {
    Browser browser = loggedIn("anna", "pw");
    const BrowserAnswer submenu = browser.get("/Tools/Sub/");
    EXPECT_TRUE(submenu.contains("<h1>Sub</h1>"));
    EXPECT_TRUE(submenu.contains("<a href=\"/Tools/\">Back</a>"));
    EXPECT_TRUE(submenu.contains("action=\"/Tools/Sub/u%284%29\""));
    browser.submit("/Tools/Sub/u%284%29");
    ASSERT_EQ(executeCalls().size(), 1u);
    EXPECT_EQ(executeCalls()[0].OptionId, "u");

    const BrowserAnswer denied = browser.get("/Tools/Secret/");
    EXPECT_EQ(denied.Status, "HTTP/1.0 403 Forbidden");
    EXPECT_TRUE(denied.contains("You don&#39;t have access to this page."));

    const struct {
        const char* Option;
        const char* Location;
    } redirects[] = {{"go", "http://www.example.org/page"}, {"path", "/Tools/Sub/"}, {"plain", "/Tools/"}};
    for (const auto& r : redirects) {
        SCOPED_TRACE(r.Option);
        browser.get("/Tools/");
        const BrowserAnswer answer = browser.submit(std::string("/Tools/") + r.Option);
        EXPECT_EQ(answer.Status, "HTTP/1.0 302 Found");
        EXPECT_EQ(answer.header("Location"), r.Location);
        EXPECT_TRUE(answer.contains(std::string("<a href=\"") + r.Location + "\">"));
        EXPECT_EQ(answer.header("Set-Cookie"), "");
    }

    browser.get("/Tools/");
    EXPECT_TRUE(browser.submit("/Tools/doc").contains("a page for WAP phones, which a browser cannot show"));

    EXPECT_TRUE(browser.get("/Nothing/").contains("Log out anna")) << "an unknown menu gives the main menu";
    EXPECT_TRUE(browser.get("/Login/").Status == "HTTP/1.0 302 Found");

    ParsedRequest imageRequest;
    imageRequest.Path = "/Images/Logo.png";
    const std::string image = imageAnswer(imageRequest, server.context.DataFolder);
    EXPECT_EQ(server.answer(testing::browserRequest("GET", "/Images/Logo.png", ""), kSecurePort), image);
    EXPECT_EQ(server.answer(testing::browserRequest("GET", "/Images/Logo.png", browser.Cookie), kSecurePort), image);
}

// The result 0 means there is no secure port. Ports end at 65535, so 65536 is the first value too
// large, and 8080 is refused because it equals the port passed as the second argument.
TEST(SecurePortPreference, IsAPortOtherThanThePhones) {
    const struct {
        const char* What;
        int32_t Value;
        bool AsText;
        int32_t Port;
    } cases[] = {
        {"a port", 8443, false, 8443},
        {"off", 0, false, 0},
        {"negative", -443, false, 0},
        {"past the last port", 65536, false, 0},
        {"the phones' port", 8080, false, 0},
        {"a text", 8443, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        PreferenceGroup group;
        // The value has to be stored as an integer: 8443 kept as text gives 0, although the number
        // itself would do.
        if (c.AsText) {
            group.setText("HTTPS port", std::to_string(c.Value));
        } else {
            group.setInteger("HTTPS port", c.Value);
        }
        EXPECT_EQ(securePortPreference(group, 8080), c.Port);
    }
    EXPECT_EQ(securePortPreference(PreferenceGroup{}, 8080), 0) << "absent";
}

}  // namespace
}  // namespace corvane
