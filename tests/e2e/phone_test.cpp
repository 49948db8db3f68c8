// Corvane end to end: the real program in a folder of its own, with the
// shipped plug-ins and a sample menu, and the test acting as phones over TCP.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "corvane_process.h"
#include "server/sha1_hex.h"

namespace {

using e2e::Answer;
using e2e::CorvaneProcess;

std::string preferences(bool singleUser, int maxItems = 0) {
    return std::string("<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n") +
           "\t<Users>\r\n"
           "\t\t<User Name=\"Alice\" Security=\"100\" AutoLogin=\"true\" Password=\"" +
           corvane::sha1Hex("secret1") + "\"/>\r\n" +
           "\t\t<User Name=\"bob\" Security=\"5\" AutoLogin=\"false\" Password=\"" + corvane::sha1Hex("hunter2") +
           "\"/>\r\n" + "\t\t<User Name=\"SINGLE_USER\" AutoLogin=\"true\" Password=\"" + corvane::sha1Hex("solo") +
           "\"/>\r\n" +
           "\t</Users>\r\n"
           "\t<Group ID=\"Vetch Corvane\">\r\n"
           "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"Log enable\" Type=\"3\">true</Preference>\r\n"
           "\t\t<Preference ID=\"Log file\" Type=\"2\">@FOLDER@/access.log</Preference>\r\n"
           "\t\t<Preference ID=\"Max items\" Type=\"1\">" +
           std::to_string(maxItems) +
           "</Preference>\r\n"
           "\t\t<Preference ID=\"Single user\" Type=\"3\">" +
           (singleUser ? "true" : "false") +
           "</Preference>\r\n"
           "\t</Group>\r\n"
           "</Preferences>";
}

constexpr const char* kAgent = "TestPhone/1.0 (WAP 1.1)";
constexpr const char* kWml = "text/vnd.wap.wml, image/png, image/vnd.wap.wbmp";

// One phone behind a gateway: its user agent, what it accepts, and the
// cookie or subscriber number its gateway adds.
struct Phone {
    explicit Phone(const CorvaneProcess& to) : server(to) {}

    const CorvaneProcess& server;
    std::string accept = kWml;
    std::string cookie;
    std::string subscriber;
    std::string session;

    std::string text(const std::string& target) const {
        std::string request = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: " + kAgent + "\r\n";
        if (!accept.empty()) request += "Accept: " + accept + "\r\n";
        if (!cookie.empty()) request += "Cookie: ID10=" + cookie + "\r\n";
        if (!subscriber.empty()) request += "x-up-subno: " + subscriber + "\r\n";
        return request + "\r\n";
    }
    // GET path with query fields, the Session field first when the phone has one.
    Answer get(const std::string& path, const std::string& query = "") const {
        std::string target = path;
        std::string fields = session.empty() ? query : "Session=" + session + (query.empty() ? "" : "&" + query);
        if (!fields.empty()) target += "?" + fields;
        return server.request(text(target));
    }
};

std::string sessionOf(const Answer& loginDeck) {
    std::smatch match;
    const std::regex field("name=\"Session\" value=\"([0-9a-f]{40})\"");
    return std::regex_search(loginDeck.body, match, field) ? match[1].str() : "";
}

bool isLoginDeck(const Answer& answer) { return answer.body.find("Enter Password:") != std::string::npos; }
bool isMainMenu(const Answer& answer) { return answer.body.find("<card id=\"Main\"") != std::string::npos; }

class PhoneTest : public ::testing::Test {
protected:
    void start(bool singleUser, int maxItems = 0) {
        server = std::make_unique<CorvaneProcess>(preferences(singleUser, maxItems),
                                                  std::vector<std::string>{SAMPLE_MENU_PLUGIN});
        ASSERT_TRUE(server->running()) << server->output();
    }

    // Logs a phone in as a gateway with cookies would: the login deck's
    // session id comes back as the ID10 cookie and as the Session field.
    Phone loggedIn(const std::string& user, const std::string& password) {
        Phone phone(*server);
        const Answer deck = phone.get("/");
        phone.session = sessionOf(deck);
        phone.cookie = phone.session;
        const Answer login = phone.get("/Login/", "Username=" + user + "&Password=" + password);
        EXPECT_EQ(login.statusLine, "HTTP/1.0 302 Redirect") << login.raw;
        // The phone goes on from where the redirect sends it, and a user
        // without auto-login gets a session id of his own there.
        const std::string location = login.header("Location");
        const std::size_t field = location.find("?Session=");
        if (field != std::string::npos) phone.session = location.substr(field + 9);
        return phone;
    }

    // Every run must end cleanly on SIGTERM: no crash, and under the
    // sanitizers no leak report either.
    void TearDown() override {
        if (server) {
            EXPECT_EQ(server->stop(), 0) << server->output();
        }
    }

    std::unique_ptr<CorvaneProcess> server;
};

TEST_F(PhoneTest, MultiUserLoginBadPasswordAndTheirLogLines) {
    start(false);
    Phone phone(*server);
    const Answer deck = phone.get("/");
    EXPECT_EQ(deck.statusLine, "HTTP/1.0 200 OK");
    ASSERT_TRUE(isLoginDeck(deck));
    EXPECT_NE(deck.body.find("Enter Username:"), std::string::npos);
    phone.session = sessionOf(deck);
    ASSERT_EQ(phone.session.size(), 40u);
    EXPECT_EQ(deck.header("Set-Cookie"), "ID10=" + phone.session + "; Max-Age=20000000; path=/");

    const Answer wrong = phone.get("/Login/", "Username=alice&Password=nope");
    EXPECT_TRUE(isLoginDeck(wrong));

    // The name is matched in any case; the redirect keeps the Session field.
    const Answer right = phone.get("/Login/", "Username=ALICE&Password=Secret1");
    EXPECT_EQ(right.statusLine, "HTTP/1.0 302 Redirect");
    EXPECT_EQ(right.header("Location"), "http://127.0.0.1/?Session=" + phone.session);
    EXPECT_TRUE(isMainMenu(phone.get("/")));

    const std::string log = server->readFile("access.log");
    EXPECT_NE(log.find("[127.0.0.1 - 127.0.0.1]   (" + std::string(kAgent) + ")   Bad password\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Good password\r\n"), std::string::npos);
    EXPECT_EQ(log.find("Bad password"), log.rfind("Bad password"));  // one line only
}

TEST_F(PhoneTest, SingleUserLogsInWithThePasswordAlone) {
    start(true);
    Phone phone(*server);
    const Answer deck = phone.get("/");
    EXPECT_EQ(deck.body.find("Enter Username:"), std::string::npos);
    phone.session = sessionOf(deck);
    EXPECT_TRUE(isLoginDeck(phone.get("/Login/", "Password=wrong")));
    EXPECT_EQ(phone.get("/Login/", "Password=SOLO").statusLine, "HTTP/1.0 302 Redirect");
    const Answer menu = phone.get("/");
    ASSERT_TRUE(isMainMenu(menu));
    EXPECT_NE(menu.body.find("<option value=\"Logout\">Log out </option>"), std::string::npos);
    // The single user may use everything, the option above every level included.
    EXPECT_NE(phone.get("/Sample/Secret").body.find("Done: Secret"), std::string::npos);
}

TEST_F(PhoneTest, RecognitionBySessionFieldCookieAndSubscriberNumber) {
    start(false);
    // bob has no auto-login: only the Session field recognises him.
    Phone bob = loggedIn("bob", "hunter2");
    EXPECT_TRUE(isMainMenu(bob.get("/")));
    Phone bobWithoutSession = bob;
    bobWithoutSession.session.clear();
    EXPECT_TRUE(isLoginDeck(bobWithoutSession.get("/")));

    // Alice has auto-login: her gateway's cookie alone is enough.
    Phone alice = loggedIn("alice", "secret1");
    Phone aliceByCookie = alice;
    aliceByCookie.session.clear();
    EXPECT_TRUE(isMainMenu(aliceByCookie.get("/")));

    // A gateway that sends the subscriber number logs in without a session id.
    Phone subscriber(*server);
    subscriber.subscriber = "4412345";
    const Answer deck = subscriber.get("/");
    EXPECT_EQ(sessionOf(deck), "");
    EXPECT_EQ(deck.header("Set-Cookie"), "");
    EXPECT_EQ(subscriber.get("/Login/", "Username=alice&Password=secret1").statusLine, "HTTP/1.0 302 Redirect");
    EXPECT_TRUE(isMainMenu(subscriber.get("/")));

    // Cookie and subscriber identities survive a restart in Preferences.xml.
    server->stop();
    const std::string saved = server->readFile("Preferences.xml");
    EXPECT_NE(saved.find("<UID Type=\"2\" Host=\"127.0.0.1\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("<UID Type=\"4\" Host=\"127.0.0.1\""), std::string::npos);
}

TEST_F(PhoneTest, LogoutForgetsThePhone) {
    start(false);
    Phone phone = loggedIn("bob", "hunter2");
    const Answer out = phone.get("/Logout/");
    EXPECT_EQ(out.statusLine, "HTTP/1.0 302 Redirect") << out.raw;
    EXPECT_TRUE(isLoginDeck(phone.get("/")));
    EXPECT_NE(server->readFile("access.log").find("User logged out\r\n"), std::string::npos);
}

TEST_F(PhoneTest, MenusPagesAndOptions) {
    start(false, 3);
    Phone alice = loggedIn("alice", "secret1");
    const Answer menu = alice.get("/");
    EXPECT_NE(menu.body.find("<option value=\"Bookmarks\">Bookmarks</option>"), std::string::npos) << menu.body;
    EXPECT_NE(menu.body.find("<option value=\"Sample\">Sample</option>"), std::string::npos);
    EXPECT_NE(menu.body.find("Log out Alice"), std::string::npos);

    // A top page cut into pages of three, with the key to the next page.
    const Answer top = alice.get("/Sample/");
    EXPECT_NE(top.body.find(">Hello</option>"), std::string::npos) << top.body;
    EXPECT_NE(top.body.find("label=\"+Page\""), std::string::npos);
    EXPECT_EQ(top.body.find(">Extra one</option>"), std::string::npos);
    const Answer second = alice.get("/Sample/", "Page=1");
    EXPECT_NE(second.body.find(">Extra one</option>"), std::string::npos) << second.body;
    EXPECT_NE(second.body.find("label=\"-Page\""), std::string::npos);

    const Answer things = alice.get("/Sample/Things/");
    EXPECT_NE(things.body.find("<option value=\"One\">One</option>"), std::string::npos) << things.body;
    EXPECT_NE(alice.get("/Sample/Things/Two").body.find("Picked Two in Things"), std::string::npos);

    // A confirmed option carries the confirmation card; its request carries it out.
    EXPECT_NE(top.body.find("<card id=\"Verify\">"), std::string::npos);
    EXPECT_NE(alice.get("/Sample/Reboot").body.find("Done: Reboot"), std::string::npos);
    EXPECT_NE(server->readFile("access.log").find("Accessed - /Sample/Reboot\r\n"), std::string::npos);

    const Answer refused = alice.get("/Sample/Secret");
    EXPECT_NE(refused.body.find("You don't have the required security to access this option."), std::string::npos);
}

TEST_F(PhoneTest, GoToUrlRedirectsToTheTypedSite) {
    start(false);
    Phone alice = loggedIn("alice", "secret1");
    const Answer page = alice.get("/Bookmarks/");
    EXPECT_NE(page.body.find("<card id=\"InputText\">"), std::string::npos) << page.body;
    const Answer go = alice.get("/Bookmarks/Go%20to%20URL", "Input=wap.example.org");
    EXPECT_EQ(go.statusLine, "HTTP/1.0 302 Redirect");
    EXPECT_EQ(go.header("Location"), "http://wap.example.org");
    // The input card offers the last address again.
    EXPECT_NE(alice.get("/Bookmarks/").body.find("value=\"wap.example.org\""), std::string::npos);
}

TEST_F(PhoneTest, ImagesByWhatThePhoneAccepts) {
    start(false);
    Phone phone(*server);  // images need no login
    phone.accept = "text/vnd.wap.wml, image/png";
    Answer png = phone.get("/Images/Logo.img");
    EXPECT_EQ(png.header("Content-type"), "image/png");
    EXPECT_EQ(png.body, server->readFile("Images/Logo.png"));
    phone.accept = "text/vnd.wap.wml, image/vnd.wap.wbmp";
    Answer wbmp = phone.get("/Images/Logo.img");
    EXPECT_EQ(wbmp.header("Content-type"), "image/vnd.wap.wbmp");
    EXPECT_EQ(wbmp.body, server->readFile("Images/Logo.wbmp"));

    EXPECT_EQ(phone.get("/Images/Missing.png").statusLine, "HTTP/1.0 404 Not Found");
    EXPECT_EQ(phone.get("/Images/../Preferences.xml").statusLine, "HTTP/1.0 404 Not Found");
    EXPECT_EQ(phone.get("/Images/..%2FPreferences.png").statusLine, "HTTP/1.0 404 Not Found");

    // Like every request, one that does not accept WML gets the page for
    // browsers without WML, an image request with an empty accept list too.
    phone.accept.clear();
    EXPECT_EQ(phone.get("/Images/Logo.img").header("Content-Type"), "text/html");
}

TEST_F(PhoneTest, BrowsersWithoutWmlAndRequestsInPieces) {
    start(false);
    Phone browser(*server);
    browser.accept = "text/html";
    const Answer page = browser.get("/");
    EXPECT_EQ(page.header("Content-Type"), "text/html");
    EXPECT_NE(page.body.find("A WML 1.1 compliant device is required to use this website."), std::string::npos);

    Phone phone(*server);
    const std::string request = phone.text("/");
    const std::string answer = server->exchange(
        {request.substr(0, 5), request.substr(5, 20), request.substr(25, request.size() - 27), "\r\n"});
    EXPECT_TRUE(isLoginDeck(e2e::parseAnswer(answer))) << answer;
}

TEST_F(PhoneTest, SettingsAreSavedWhenTheProgramEnds) {
    start(false);
    EXPECT_EQ(server->stop(), 0);
    const std::string saved = server->readFile("Preferences.xml");
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\">\r\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("<Group ID=\"Bookmarks\""), std::string::npos);
    EXPECT_NE(saved.find("<Preference ID=\"Go to URL\" Active=\"true\""), std::string::npos);
    EXPECT_EQ(saved.find("Autorun"), std::string::npos);
}

TEST(Corvane, StartsWithoutSettingsAndEndsCleanly) {
    CorvaneProcess server("");
    // No settings: port 80 as the default, which may be taken or not permitted here;
    // either way the program says what happened and ends cleanly on SIGTERM.
    EXPECT_NE(server.output().find("starting with defaults"), std::string::npos) << server.output();
    EXPECT_TRUE(server.running() || server.output().find("could not start") != std::string::npos);
    EXPECT_EQ(server.stop(), 0);
    EXPECT_NE(server.readFile("Preferences.xml").find("<Preferences>"), std::string::npos);
}

// A display that is named but cannot be reached, as a stale DISPLAY in a
// remote shell leaves it: the server runs headless instead of ending.
TEST(Corvane, RunsHeadlessWhenTheNamedDisplayCannotBeReached) {
    int number = 900;
    while (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0 ||
           access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) {
        ++number;
    }
    e2e::StartOptions options;
    options.display = ":" + std::to_string(number);
    options.environment = {{"QT_QPA_PLATFORM", ""}};  // no platform chosen by the user
    CorvaneProcess server(preferences(false), options);
    ASSERT_TRUE(server.running()) << server.output();
    const Answer answer = server.request("GET / HTTP/1.0\r\nUser-Agent: Nokia7110/1.0\r\nAccept: text/vnd.wap.wml\r\n\r\n");
    EXPECT_EQ(answer.statusLine, "HTTP/1.0 200 OK") << server.output();
    EXPECT_NE(answer.body.find("<wml>"), std::string::npos) << answer.body;
    EXPECT_EQ(server.stop(), 0) << server.output();
}

}  // namespace

namespace {

long residentKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

int openConnection(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST_F(PhoneTest, BadInputIsAnsweredOrClosedAndMemoryStaysBounded) {
    start(false);
    const long before = residentKib(server->pid());

    // Garbage and a request line without blanks get the page for browsers
    // without WML: nothing in them can be read as a WML request.
    std::string garbage;
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) % 251 + 1);
    for (const std::string& request : {garbage + "\r\n\r\n", std::string("GARBAGE\r\n\r\n"), std::string("\r\n\r\n")}) {
        const Answer answer = server->request(request);
        EXPECT_EQ(answer.header("Content-Type"), "text/html") << answer.raw.substr(0, 200);
    }

    // A header block of a megabyte is cut off without an answer.
    const std::string huge = "GET / HTTP/1.0\r\nX-Filler: " + std::string(1 << 20, 'x') + "\r\n\r\n";
    EXPECT_EQ(server->exchange({huge}), "");

    // Five hundred connections that send nothing hold nothing for long, and
    // a phone is still served meanwhile.
    std::vector<int> silent;
    for (int i = 0; i < 500; ++i) silent.push_back(openConnection(server->port()));
    Phone phone(*server);
    EXPECT_TRUE(isLoginDeck(phone.get("/")));
    for (int fd : silent) {
        if (fd >= 0) ::close(fd);
    }
    EXPECT_TRUE(isLoginDeck(phone.get("/")));

    const long after = residentKib(server->pid());
    ASSERT_GT(before, 0);
    EXPECT_LT(after - before, 32 * 1024) << "resident memory grew from " << before << " KiB to " << after << " KiB";
}

}  // namespace
