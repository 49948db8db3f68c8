// What a phone can reach of the running program, seen from outside: submenu
// entries of closed or guarded menus (with the shipped Playdeck plug-in and a
// stored playlist), links in the Images folder, the phone's Host and Session
// texts in redirects, and which requests write an "Accessed" log line.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <thread>

#include "corvane_process.h"
#include "server/sha1_hex.h"
#include "wml_content_model.h"

namespace {

namespace fs = std::filesystem;
using e2e::Answer;
using e2e::CorvaneProcess;

constexpr const char* kAgent = "AccessPhone/1.0";

std::string user(const std::string& name, int level, const std::string& password) {
    return "\t\t<User Name=\"" + name + "\" Security=\"" + std::to_string(level) +
           "\" AutoLogin=\"false\" Password=\"" + corvane::sha1Hex(password) + "\"/>\r\n";
}

// Three users of levels 0, 50 and 1000, the access log on, and extra groups.
std::string preferences(const std::string& groups, int maxItems = 0) {
    return "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n\t<Users>\r\n" + user("zoe", 0, "zpass") +
           user("max", 50, "mpass") + user("root", 1000, "rpass") +
           "\t\t<User Name=\"SINGLE_USER\" AutoLogin=\"false\" Password=\"" + corvane::sha1Hex("solo") +
           "\"/>\r\n\t</Users>\r\n\t<Group ID=\"Vetch Corvane\">\r\n"
           "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"Log enable\" Type=\"3\">true</Preference>\r\n"
           "\t\t<Preference ID=\"Log file\" Type=\"2\">@FOLDER@/access.log</Preference>\r\n"
           "\t\t<Preference ID=\"Max items\" Type=\"1\">" +
           std::to_string(maxItems) +
           "</Preference>\r\n"
           "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n\t</Group>\r\n" +
           groups + "</Preferences>";
}

// A phone that the server knows by the Session field it carries.
class Phone {
public:
    explicit Phone(const CorvaneProcess& server) : server_(server) {}

    Answer raw(const std::string& target, const std::string& host = "127.0.0.1") const {
        return server_.request("GET " + target + " HTTP/1.0\r\nHost: " + host + "\r\nUser-Agent: " + kAgent +
                               "\r\nAccept: text/vnd.wap.wml, image/png\r\n\r\n");
    }
    // GET path with the Session field first, then query.
    Answer get(const std::string& path, const std::string& query = "", const std::string& host = "127.0.0.1") const {
        std::string fields = "Session=" + session_;
        if (!query.empty()) fields += "&" + query;
        return raw(path + "?" + fields, host);
    }

    // Fetches the login deck for its session id and logs in with it; the
    // login answer (a redirect when it worked).
    Answer logIn(const std::string& name, const std::string& password) {
        const Answer deck = raw("/");
        std::smatch match;
        const std::regex field("name=\"Session\" value=\"([0-9a-f]{40})\"");
        if (std::regex_search(deck.body, match, field)) session_ = match[1].str();
        return get("/Login/", "Username=" + name + "&Password=" + password);
    }
    // Logs in with a session text of the phone's own choosing, sent encoded.
    Answer logInWithSession(const std::string& encodedSession, const std::string& name,
                            const std::string& password) {
        session_ = encodedSession;
        return get("/Login/", "Username=" + name + "&Password=" + password);
    }

private:
    const CorvaneProcess& server_;
    std::string session_;
};

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The lines a file holds once some are there, waiting at most timeoutMs.
std::string waitForFile(const std::string& path, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(path);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!text.empty() && text.back() == '\n') return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

// --- Submenu entries of closed and guarded menus, with the real Playdeck ---

struct PlaylistCase {
    const char* Name;
    std::string GroupAttributes;     // of the Playdeck group
    std::string PlaylistsAttributes;  // of the Playlists option
    const char* User;
    const char* Password;
    bool MenuListed;  // Playdeck on the main menu
    bool Reachable;   // the Mix playlist listed and started
};

void PrintTo(const PlaylistCase& c, std::ostream* out) { *out << c.Name; }

class PlaylistAccess : public ::testing::TestWithParam<PlaylistCase> {
protected:
    void SetUp() override {
        const PlaylistCase& c = GetParam();
        const std::string group =
            "\t<Group ID=\"Playdeck\"" + c.GroupAttributes + ">\r\n" +
            "\t\t<Preference ID=\"Playlist\" " + c.PlaylistsAttributes + " Name=\"Playlists\" Index=\"9\"/>\r\n" +
            "\t\t<Preference ID=\"Playlist name\" Active=\"true\" Value=\"@FOLDER@/My Music/Mix.m3u\" "
            "Submenu=\"Playlist\" Name=\"Mix\" SecurityRequired=\"-1\" Index=\"0\" AddOption=\"true\"/>\r\n"
            "\t</Group>\r\n";
        // The player program lies in the program folder's Windows-path root.
        unsetenv("CORVANE_WINDOWS_ROOT");
        server = std::make_unique<CorvaneProcess>(preferences(group));
        ASSERT_TRUE(server->running()) << server->output();
        started = server->folder() + "/started.txt";
        // In place of the player: a program that writes down its arguments.
        const std::string player = server->folder() + "/windows/c/Program Files/Windows Playdeck/wmplayer.exe";
        fs::remove(player);
        std::ofstream(player) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << started << "'\n";
        ASSERT_EQ(::chmod(player.c_str(), 0755), 0);
    }

    void TearDown() override {
        if (server) {
            EXPECT_EQ(server->stop(), 0) << server->output();
        }
    }

    std::unique_ptr<CorvaneProcess> server;
    std::string started;
};

TEST_P(PlaylistAccess, TheEntryIsListedAndStartedOnlyThroughAnOpenMenuAndParent) {
    const PlaylistCase& c = GetParam();
    Phone phone(*server);
    ASSERT_EQ(phone.logIn(c.User, c.Password).statusLine, "HTTP/1.0 302 Redirect");

    EXPECT_EQ(contains(phone.get("/").body, "<option value=\"Playdeck\">"), c.MenuListed);
    const Answer page = phone.get("/Playdeck/Playlist/");
    EXPECT_EQ(contains(page.body, ">Mix</option>"), c.Reachable) << page.body;
    EXPECT_EQ(contains(page.body, "You don't have access to this page."), !c.Reachable) << page.body;

    const Answer picked = phone.get("/Playdeck/Playlist/Playlist%20name(0)");
    EXPECT_EQ(picked.statusLine, "HTTP/1.0 302 Redirect") << picked.raw;
    // A started player writes at once; one that was not started is given a
    // second to show up all the same.
    const std::string arguments = waitForFile(started, c.Reachable ? 10'000 : 1'000);
    EXPECT_EQ(arguments, c.Reachable ? server->folder() + "/My Music/Mix.m3u\n" : "");
    EXPECT_EQ(contains(server->readFile("access.log"), "Accessed - /Playdeck/Playlist/Playlist name(0)\r\n"),
              c.Reachable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaylistAccess,
    ::testing::Values(
        PlaylistCase{"OpenToAll", "", "Active=\"true\" SecurityRequired=\"-1\"", "zoe", "zpass", true, true},
        // The fault as reported: a level-0 user started a playlist inside Playlists of level 50.
        PlaylistCase{"ParentAboveTheUser", "", "Active=\"true\" SecurityRequired=\"50\"", "zoe", "zpass", false,
                     false},
        PlaylistCase{"ParentAtTheUsersLevel", "", "Active=\"true\" SecurityRequired=\"50\"", "max", "mpass", true,
                     true},
        PlaylistCase{"ParentOff", "", "Active=\"false\" SecurityRequired=\"-1\"", "root", "rpass", true, false},
        PlaylistCase{"MenuOff", " Active=\"false\"", "Active=\"true\" SecurityRequired=\"-1\"", "root", "rpass",
                     false, false},
        PlaylistCase{"MenuAboveTheUser", " SecurityRequired=\"500\"", "Active=\"true\" SecurityRequired=\"-1\"", "max",
                     "mpass", false, false},
        PlaylistCase{"MenuAtTheUsersLevel", " SecurityRequired=\"500\"", "Active=\"true\" SecurityRequired=\"-1\"",
                     "root", "rpass", true, true}),
    [](const ::testing::TestParamInfo<PlaylistCase>& info) { return std::string(info.param.Name); });

// --- The other faults, against the program with its shipped plug-ins and the sample menu ---

class Access : public ::testing::Test {
protected:
    void start(int maxItems = 0) {
        server = std::make_unique<CorvaneProcess>(preferences("", maxItems), std::vector<std::string>{SAMPLE_MENU_PLUGIN});
        ASSERT_TRUE(server->running()) << server->output();
    }
    void TearDown() override {
        if (server) {
            EXPECT_EQ(server->stop(), 0) << server->output();
        }
    }
    std::unique_ptr<CorvaneProcess> server;
};

TEST_F(Access, LinksInTheImagesFolderAreNotServed) {
    start();
    const std::string images = server->folder() + "/Images/";
    fs::create_symlink("../Preferences.xml", images + "Settings.png");
    fs::create_symlink(server->folder() + "/Preferences.xml", images + "Absolute.wbmp");
    fs::create_symlink("Logo.png", images + "Alias.png");
    Phone visitor(*server);  // images need no login
    for (const std::string name : {"Settings.png", "Absolute.wbmp", "Alias.png"}) {
        const Answer answer = visitor.raw("/Images/" + name);
        EXPECT_EQ(answer.statusLine, "HTTP/1.0 404 Not Found") << name;
        EXPECT_FALSE(contains(answer.body, "<Preferences>")) << name;
    }
    const Answer logo = visitor.raw("/Images/Logo.png");
    EXPECT_EQ(logo.statusLine, "HTTP/1.0 200 OK");
    EXPECT_EQ(logo.body, server->readFile("Images/Logo.png"));
}

bool onlyUrlBytes(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return true;
}

TEST_F(Access, HostAndSessionTextsReachRedirectsOnlyAsUrlText) {
    start();
    // A phone's own well-formed id goes out as it came.
    Phone phone(*server);
    const Answer plain = phone.logIn("max", "mpass");
    const std::string location = plain.header("Location");
    ASSERT_TRUE(std::regex_match(location, std::regex("http://127\\.0\\.0\\.1/\\?Session=[0-9a-f]{40}"))) << location;
    EXPECT_EQ(wml_check::contentModelFault(plain.body), "") << plain.body;

    // A session text with blanks, a plus, an ampersand and control bytes is
    // encoded, and the phone that follows the location is still known by it.
    Phone odd(*server);
    const Answer login = odd.logInWithSession("my%20id%2B1%26x%3D%09%01%7F", "max", "mpass");
    ASSERT_EQ(login.statusLine, "HTTP/1.0 302 Redirect") << login.raw;
    const std::string oddLocation = login.header("Location");
    EXPECT_EQ(oddLocation, "http://127.0.0.1/?Session=my%20id%2B1%26x%3D%09%01%7F");
    EXPECT_TRUE(onlyUrlBytes(oddLocation));
    EXPECT_TRUE(contains(login.body, "<go href=\"" + oddLocation + "\"/>")) << login.body;
    EXPECT_EQ(wml_check::contentModelFault(login.body), "") << login.body;
    const Answer followed = odd.raw(oddLocation.substr(std::string("http://127.0.0.1").size()));
    EXPECT_TRUE(contains(followed.body, "<card id=\"Main\"")) << followed.raw;

    // Control bytes of the Host header are dropped, in the header and the deck.
    const Answer hosted = odd.get("/Login/", "", std::string("127.0.\x01") + "0.1\x7f\x1b");
    EXPECT_EQ(hosted.statusLine, "HTTP/1.0 302 Redirect") << hosted.raw;
    EXPECT_EQ(hosted.header("Location"), oddLocation) << hosted.raw;
    EXPECT_TRUE(contains(hosted.body, "<go href=\"" + oddLocation + "\"/>")) << hosted.body;
}

TEST_F(Access, OnlyCarriedOutOptionsAreLogged) {
    start(3);
    Phone phone(*server);
    ASSERT_EQ(phone.logIn("max", "mpass").statusLine, "HTTP/1.0 302 Redirect");
    // Opening, paging and submenu pages, an unknown option and a refused one carry out nothing.
    EXPECT_TRUE(contains(phone.get("/Sample/").body, "label=\"+Page\""));
    EXPECT_TRUE(contains(phone.get("/Sample/", "Page=1").body, "label=\"-Page\""));
    EXPECT_TRUE(contains(phone.get("/Sample/Things/").body, ">One</option>"));
    EXPECT_EQ(phone.get("/Sample/Nothing%20here").statusLine, "HTTP/1.0 302 Redirect");
    EXPECT_TRUE(contains(phone.get("/Sample/Secret").body, "You don't have the required security"));
    const std::string before = server->readFile("access.log");
    EXPECT_FALSE(contains(before, "Accessed")) << before;

    // What was carried out is logged, once each, with its decoded path.
    EXPECT_TRUE(contains(phone.get("/Sample/Extra%20one").body, "Done: Extra one"));
    EXPECT_TRUE(contains(phone.get("/Sample/Things/Two").body, "Picked Two in Things"));
    const std::string log = server->readFile("access.log");
    EXPECT_TRUE(contains(log, "(" + std::string(kAgent) + ")   Accessed - /Sample/Extra one\r\n")) << log;
    EXPECT_TRUE(contains(log, "Accessed - /Sample/Things/Two\r\n")) << log;
    std::size_t lines = 0;
    for (std::size_t at = log.find("Accessed"); at != std::string::npos; at = log.find("Accessed", at + 1)) ++lines;
    EXPECT_EQ(lines, 2u) << log;
}

}  // namespace

std::size_t countOf(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

TEST_F(Access, ALogThatCannotBeWrittenIsSaidOnceItsLostLinesCountedAndThePhoneStillServed) {
    start();
    const std::string file = server->folder() + "/access.log";
    // A folder in the file's place cannot be opened for writing, even by root.
    fs::create_directory(file);
    Phone phone(*server);
    ASSERT_EQ(phone.logIn("max", "mpass").statusLine, "HTTP/1.0 302 Redirect");
    EXPECT_TRUE(contains(phone.get("/Sample/Extra%20one").body, "Done: Extra one"));
    EXPECT_TRUE(contains(phone.get("/").body, "<card id=\"Main\""));
    const std::string said = "Corvane: cannot write the access log " + file +
                             ": Is a directory; phones are served as before, and the lines not written are counted\n";
    EXPECT_EQ(countOf(server->output(), said), 1u) << server->output();

    fs::remove(file);
    EXPECT_TRUE(contains(phone.get("/Sample/Things/Two").body, "Picked Two in Things"));
    EXPECT_TRUE(server->awaitOutput("Corvane: the access log " + file +
                                    " is written again; 2 lines could not be written to it before\n"))
        << server->output();
    const std::string log = server->readFile("access.log");
    EXPECT_TRUE(contains(log, "Accessed - /Sample/Things/Two\r\n")) << log;
    EXPECT_FALSE(contains(log, "Good password")) << log;

    // Failing again at the end: the program's last words give the count.
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_TRUE(contains(phone.get("/Sample/Extra%20one").body, "Done: Extra one"));
    EXPECT_EQ(server->stop(), 0) << server->output();
    EXPECT_EQ(countOf(server->output(), said), 2u) << server->output();
    EXPECT_TRUE(contains(server->output(),
                         "Corvane: at the end, 1 line of the access log could not be written to " + file + "\n"))
        << server->output();
}
