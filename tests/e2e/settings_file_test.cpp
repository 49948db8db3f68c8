// The real program with settings files that do not load: damaged, cut off,
// in another encoding, a folder, unreadable, behind a link, with leftovers
// of interrupted saves beside them, or with a port that is no port.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "corvane_process.h"
#include "server/sha1_hex.h"

namespace {

namespace fs = std::filesystem;
using e2e::Answer;
using e2e::CorvaneProcess;

// Starts the real program on settings files in various bad or unusual states and checks what it
// prints, who can log in and what is left in its folder. One good text of fifteen lines is built
// here, and small helpers cut it, replace parts of it or re-encode it, so that each damaged case
// can name the exact line to be reported. A test usually prepares the folder, starts the program,
// reads its output, tries logins, stops it and only then inspects the files, because stopping can
// write the settings again.
std::string userLine(const std::string& name, const std::string& password) {
    return "\t\t<User Name=\"" + name + "\" Security=\"100\" AutoLogin=\"true\" Password=\"" +
           corvane::sha1Hex(password) + "\"/>\r\n";
}

// Four users and the single user. The program's own group comes first here,
// so that the port is known however much of the users block survives and
// phones can find the program.
std::string settings() {
    return "<?xml version=\"1.0\">\r\n"                                     // 1
           "\r\n"                                                             // 2
           "<Preferences>\r\n"                                                // 3
           "\t<Group ID=\"Vetch Corvane\">\r\n"                               // 4
           "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"   // 5
           "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n"  // 6
           "\t</Group>\r\n"                                                   // 7
           "\t<Users>\r\n" +                                                  // 8
           userLine("alice", "secret-a") +                                    // 9
           userLine("bob", "secret-b") +                                      // 10
           userLine("carol", "secret-c") +                                    // 11
           userLine("dave", "secret-d") +                                     // 12
           "\t\t<User Name=\"SINGLE_USER\" AutoLogin=\"true\" Password=\"" + corvane::sha1Hex("solo") +
           "\"/>\r\n"                                                          // 13
           "\t</Users>\r\n"                                                   // 14
           "</Preferences>";                                                  // 15
}

// Changes the first occurrence only. A missing text throws, because otherwise a case would go on
// with undamaged settings after someone edits settings().
std::string replaced(std::string text, const std::string& what, const std::string& with) {
    const std::size_t at = text.find(what);
    if (at == std::string::npos) throw std::logic_error("no " + what + " in the settings text");
    return text.replace(at, what.size(), with);
}

// Keeps the searched text itself: cutting after "<Users>\r\n" leaves eight complete lines and
// nothing of a ninth.
std::string cutAfter(const std::string& text, const std::string& what) {
    const std::size_t at = text.find(what);
    if (at == std::string::npos) throw std::logic_error("no " + what + " in the settings text");
    return text.substr(0, at + what.size());
}

// The text as UTF-16 (little-endian, with its byte order mark), as some editors save it.
std::string utf16(const std::string& text) {
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// Bytes as a binary file has them: anything, NUL bytes included.
std::string binaryGarbage() {
    std::string bytes;
    // A fixed seed gives the same bytes on every call, which damagedCases relies on when it calls
    // this once for the file and once for the expected line.
    uint32_t state = 12345;
    for (int i = 0; i < 600; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every platform.
        // The first step gives 3554416254, whose bits 16 to 23 are 220, the first byte.
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>((state >> 16) & 0xFF);
    }
    return bytes;
}

// Counts the line breaks before the first NUL, so "a\nb" followed by a NUL gives 2. The bytes must
// contain a NUL, since the search result is used without a check.
int lineOfFirstNul(const std::string& bytes) {
    const std::size_t nul = bytes.find('\0');
    return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nul), '\n'));
}

// Parallel to kNames and in the order of the users block, because usersLoaded is compared with the
// index into both.
constexpr const char* kPasswords[] = {"secret-a", "secret-b", "secret-c", "secret-d"};
constexpr const char* kNames[] = {"alice", "bob", "carol", "dave"};

// One damaged file and the report it should cause. The bytes are a std::string because some cases
// contain NULs, and the name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct DamagedCase {
    const char* name;
    std::string bytes;
    int line;
    std::string problem;
    // How many of the four users, in file order, load before the damage;
    // -1 when not even the port loads, so that no phone can find the program.
    int usersLoaded;
};

// GoogleTest finds this by argument lookup and prints the short name instead of dumping the bytes
// of the whole file.
void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

std::vector<DamagedCase> damagedCases() {
    const std::string good = settings();
    return {
        {"BinaryGarbage", binaryGarbage(), lineOfFirstNul(binaryGarbage()), "a NUL byte", -1},
        {"Utf16", utf16(good), 1, "a NUL byte", -1},
        {"WithoutTheXmlLine", replaced(good, "<?xml version=\"1.0\">\r\n", ""), 2,
         "the file does not begin with the tags <?xml ...> and <Preferences>", -1},
        {"WithoutThePreferencesTag", replaced(good, "<Preferences>\r\n", ""), 3,
         "the file does not begin with the tags <?xml ...> and <Preferences>", -1},
        {"CutAfterUsers", cutAfter(good, "<Users>\r\n"), 8, "the file ends here, before </Preferences>", 0},
        {"CutInsideAUserLine", cutAfter(good, "<User Name=\"carol\" Secu"), 11, "the file ends here, before </Preferences>", 2},
        {"NulInsideAUserLine", replaced(good, "\"carol\"", std::string("\"ca\0rol\"", 8)), 11, "a NUL byte", 2},
        {"RawGreaterThanInAName", replaced(good, "\"carol\"", "\"car>ol\""), 11,
         "the User tag has a value without its closing quote", 2},
        {"ALineCutRunningIntoTheNext",
         replaced(good, userLine("carol", "secret-c"), "\t\t<User Name=\"carol\" Security=\"100\" Auto\r\n"), 11,
         "the User tag holds a \"<\" outside its values (its line was cut off?)", 2},
        {"StrayQuoteInAName", replaced(good, "\"carol\"", "\"car\"ol\""), 11,
         "the User tag has text that is no attribute", 2},
        {"UserWithoutPassword", replaced(good, "\"carol\" Security=\"100\" AutoLogin=\"true\" Password=\"" +
                                                   corvane::sha1Hex("secret-c") + "\"",
                                         "\"carol\" Security=\"100\" AutoLogin=\"true\""),
         11, "the User tag has no Password attribute", 2},
    };
}

// Returns an empty string when the page has no session field, which logsIn takes as a failed
// login.
std::string sessionOf(const Answer& deck) {
    std::smatch match;
    const std::regex field("name=\"Session\" value=\"([0-9a-f]{40})\"");
    return std::regex_search(deck.body, match, field) ? match[1].str() : "";
}

// Sends no cookie, so a session has to travel in the target itself, as logsIn does.
Answer get(const CorvaneProcess& server, const std::string& target) {
    return server.request("GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: TestPhone/1.0\r\n"
                          "Accept: text/vnd.wap.wml\r\n\r\n");
}

// Takes two requests: the first page supplies the session id that the login must carry, and a
// redirect means success. Name and password go into the target unescaped, so they must consist of
// characters that need no escaping there.
bool logsIn(const CorvaneProcess& server, const std::string& name, const std::string& password) {
    const std::string session = sessionOf(get(server, "/"));
    if (session.empty()) return false;
    return get(server, "/Login/?Session=" + session + "&Username=" + name + "&Password=" + password).statusLine ==
           "HTTP/1.0 302 Redirect";
}

// The files beside the settings file whose names begin with its name.
std::vector<std::string> settingsFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (name.rfind("Preferences.xml", 0) == 0) names.push_back(name);
    }
    // Directory order is unspecified. Sorted, the plain name comes before every longer name that
    // begins with it, so a copy is found at index 1.
    std::sort(names.begin(), names.end());
    return names;
}

class DamagedSettings : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedSettings, AreReportedWithTheirLineKeptAsACopyAndNeverWritten) {
    const DamagedCase& c = GetParam();
    CorvaneProcess server(c.bytes);
    // Taken before the stop, so that the comparison at the end also catches a save made on exit.
    const std::string written = server.readFile("Preferences.xml");  // with the port filled in
    const std::string output = server.output();
    EXPECT_NE(output.find("Preferences.xml did not load completely: line " + std::to_string(c.line) + ": " + c.problem),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("a copy is kept as " + server.folder() + "/Preferences.xml.damaged-"), std::string::npos)
        << output;

    // With 2, alice and bob must get in while carol and dave must be refused; with 0 all four must
    // be refused. The cases with -1 check only the report and the files.
    if (c.usersLoaded >= 0) {
        // The run goes on with what loaded whole before the damage, and nothing after it.
        ASSERT_TRUE(server.running()) << output;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(logsIn(server, kNames[i], kPasswords[i]), i < c.usersLoaded) << kNames[i];
        }
    }

    EXPECT_EQ(server.stop(), 0) << server.output();
    // Asks for the output again, since the string captured above predates the logins and the stop.
    EXPECT_NE(server.output().find("is left as it was"), std::string::npos) << server.output();
    EXPECT_EQ(server.readFile("Preferences.xml"), written) << "the damaged file was written over";
    const std::vector<std::string> files = settingsFiles(server.folder());
    // Must be fatal, because files[1] is read next.
    ASSERT_EQ(files.size(), 2u);
    // The whole name has to match: eight digits, a hyphen and six digits, with nothing after them.
    EXPECT_TRUE(std::regex_match(files[1], std::regex(R"(Preferences\.xml\.damaged-\d{8}-\d{6})"))) << files[1];
    EXPECT_EQ(server.readFile(files[1]), written);
}

// Names each instance after its case, as in Files/DamagedSettings with the ending BinaryGarbage.
INSTANTIATE_TEST_SUITE_P(Files, DamagedSettings, ::testing::ValuesIn(damagedCases()),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// A plain TEST can share this suite name because the parameterised tests are registered under the
// prefix Files/.
TEST(DamagedSettings, ASecondStartKeepsNoSecondCopyOfTheSameBytes) {
    CorvaneProcess first(cutAfter(settings(), "<User Name=\"carol\""));
    ASSERT_EQ(first.stop(), 0);
    const std::string folder = first.folder();
    const std::vector<std::string> before = settingsFiles(folder);
    ASSERT_EQ(before.size(), 2u);

    // The same folder again, started by hand: the program is the one just copied.
    e2e::StartOptions options;
    // Read back from the first run instead of built anew: the port has been filled in by then, and
    // the kept copy must equal the file byte for byte to be recognised.
    const std::string bytes = first.readFile("Preferences.xml");
    const std::string copy = first.readFile(before[1]);
    // Captures by reference, so copy and before have to stay alive until the second program has
    // been constructed.
    options.prepare = [&](const std::string& again) {
        std::ofstream(again + "/" + before[1], std::ios::binary) << copy;
    };
    CorvaneProcess second(bytes, options);
    EXPECT_NE(second.output().find("its copy from an earlier start is kept as " + second.folder() + "/" + before[1]),
              std::string::npos)
        << second.output();
    EXPECT_EQ(second.stop(), 0);
    // The same two names as before, so the second start added no copy with a newer time in its
    // name.
    EXPECT_EQ(settingsFiles(second.folder()), before);
}

// A file as earlier versions wrote it: names exactly as they were typed,
// raw "&" and "<" in them, the users block before the program's own group.
std::string settingsAsTyped() {
    return "<?xml version=\"1.0\">\r\n"
           "\r\n"
           "<Preferences>\r\n"
           "\t<Users>\r\n" +
           userLine("Tom & Jerry <3", "secret-t") +
           userLine("bob", "secret-b") +
           "\t\t<User Name=\"SINGLE_USER\" AutoLogin=\"true\" Password=\"" + corvane::sha1Hex("solo") + "\"/>\r\n"
           "\t</Users>\r\n"
           "\t<Group ID=\"Vetch Corvane\">\r\n"
           "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"Log file\" Type=\"2\">logs/<today> & more.txt</Preference>\r\n"
           "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n"
           "\t</Group>\r\n"
           "</Preferences>";
}

// A phone that keeps the ID10 cookie, logging in with a name as typed (URL-encoded).
bool logsInWithCookie(const CorvaneProcess& server, const std::string& encodedName, const std::string& password) {
    const std::string head = "Host: 127.0.0.1\r\nUser-Agent: TestPhone/1.0\r\nAccept: text/vnd.wap.wml\r\n"
                             "Cookie: ID10=typed-phone\r\n\r\n";
    return server.request("GET /Login/?Username=" + encodedName + "&Password=" + password + " HTTP/1.0\r\n" + head)
               .statusLine == "HTTP/1.0 302 Redirect";
}

bool recognisesTheCookiePhone(const CorvaneProcess& server) {
    const Answer deck = server.request("GET / HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: TestPhone/1.0\r\n"
                                       "Accept: text/vnd.wap.wml\r\nCookie: ID10=typed-phone\r\n\r\n");
    return deck.body.find("<card id=\"Main\"") != std::string::npos;
}

TEST(SettingsAsTyped, LoadWholeServeTheirPortAndKeepTheRunsLoginsAcrossASave) {
    CorvaneProcess first(settingsAsTyped());
    ASSERT_TRUE(first.running()) << first.output();
    EXPECT_EQ(first.output().find("did not load completely"), std::string::npos) << first.output();
    EXPECT_TRUE(logsIn(first, "bob", "secret-b")) << "the user after the one with the raw name";
    EXPECT_TRUE(logsInWithCookie(first, "Tom%20%26%20Jerry%20%3C3", "secret-t"));
    EXPECT_EQ(first.stop(), 0) << first.output();
    EXPECT_EQ(first.output().find("is left as it was"), std::string::npos) << first.output();
    const std::string saved = first.readFile("Preferences.xml");
    EXPECT_NE(saved.find("<UID Type=\"2\""), std::string::npos) << "the run's login was not saved:\n" << saved;
    EXPECT_EQ(settingsFiles(first.folder()), std::vector<std::string>{"Preferences.xml"});

    // The file as this program wrote it, on a port of the second start's.
    const std::string port = ">" + std::to_string(first.port()) + "<";
    CorvaneProcess second(replaced(saved, port, ">@PORT@<"));
    ASSERT_TRUE(second.running()) << second.output();
    EXPECT_EQ(second.output().find("did not load completely"), std::string::npos) << second.output();
    EXPECT_TRUE(recognisesTheCookiePhone(second));
    EXPECT_TRUE(logsIn(second, "Tom%20%26%20Jerry%20%3C3", "secret-t"));
    EXPECT_TRUE(logsIn(second, "bob", "secret-b"));
    EXPECT_EQ(second.stop(), 0) << second.output();
    EXPECT_EQ(second.readFile("Preferences.xml"), replaced(saved, port, ">" + std::to_string(second.port()) + "<"))
        << "the file reads back as it was written";
}

TEST(UnreadableSettings, AFolderInItsPlaceIsReportedAndLeftAlone) {
    e2e::StartOptions options;
    options.prepare = [](const std::string& folder) {
        fs::create_directory(folder + "/Preferences.xml");
        // Content in the folder makes it visible if the program empties or replaces it.
        std::ofstream(folder + "/Preferences.xml/inside") << "kept";
    };
    CorvaneProcess server("", options);
    EXPECT_NE(server.output().find("Preferences.xml did not load completely: it cannot be read: it is a folder; "
                                   "starting with defaults"),
              std::string::npos)
        << server.output();
    EXPECT_EQ(server.stop(), 0) << server.output();
    EXPECT_TRUE(fs::is_directory(server.folder() + "/Preferences.xml"));
    EXPECT_EQ(server.readFile("Preferences.xml/inside"), "kept");
    EXPECT_EQ(settingsFiles(server.folder()), std::vector<std::string>{"Preferences.xml"});
}

TEST(UnreadableSettings, AFileThatCannotBeReadIsReportedAndLeftAlone) {
    e2e::StartOptions options;
    // Permission bits do not hold back root, so mode 000 makes the file unreadable only for an
    // ordinary user.
    options.unprivileged = true;
    options.prepare = [](const std::string& folder) { fs::permissions(folder + "/Preferences.xml", fs::perms::none); };
    CorvaneProcess server(settings(), options);
    EXPECT_NE(server.output().find("Preferences.xml did not load completely: it cannot be read: Permission denied"),
              std::string::npos)
        << server.output();
    EXPECT_EQ(server.stop(), 0) << server.output();
    struct stat info {};
    ASSERT_EQ(::stat((server.folder() + "/Preferences.xml").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0u);
    // The mode has just been checked, so it may now be loosened for the test to read the file
    // itself.
    fs::permissions(server.folder() + "/Preferences.xml", fs::perms::owner_read);
    EXPECT_NE(server.readFile("Preferences.xml").find(corvane::sha1Hex("secret-d")), std::string::npos);
    EXPECT_EQ(settingsFiles(server.folder()), std::vector<std::string>{"Preferences.xml"});
}

// Two cut-off files with different endings must go, and a complete one must stay. The ending
// "backup" has six characters like "Xy34Zw", so length alone cannot mark a leftover.
TEST(InterruptedSaves, TheirLeftoversAreRemovedAtStartAndCopiesStay) {
    const std::string complete = settings();
    e2e::StartOptions options;
    options.prepare = [&](const std::string& folder) {
        auto write = [&](const std::string& name, const std::string& bytes, fs::perms mode) {
            std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
            fs::permissions(folder + "/" + name, mode);
        };
        const fs::perms owner = fs::perms::owner_read | fs::perms::owner_write;
        write("Preferences.xml.saving-Ab12Cd", complete.substr(0, 100), owner);
        write("Preferences.xml.Xy34Zw", complete.substr(0, 50), owner);
        write("Preferences.xml.backup", complete, owner);
    };
    CorvaneProcess server(complete, options);
    ASSERT_TRUE(server.running()) << server.output();
    EXPECT_NE(server.output().find("removed 2 temporary files that interrupted saves had left"), std::string::npos)
        << server.output();
    EXPECT_EQ(settingsFiles(server.folder()),
              (std::vector<std::string>{"Preferences.xml", "Preferences.xml.backup"}));
    // dave is the last of the four users, so his login shows that the settings loaded past the
    // others.
    EXPECT_TRUE(logsIn(server, "dave", "secret-d"));
    EXPECT_EQ(server.stop(), 0);
    // Listed again after the stop, in case the exit leaves a temporary file of its own.
    EXPECT_EQ(settingsFiles(server.folder()),
              (std::vector<std::string>{"Preferences.xml", "Preferences.xml.backup"}));
}

TEST(LinkedSettings, AreWrittenThroughTheLinkKeepingTheLinkAndTheMode) {
    e2e::StartOptions options;
    options.prepare = [](const std::string& folder) {
        fs::create_directory(folder + "/store");
        fs::rename(folder + "/Preferences.xml", folder + "/store/corvane.xml");
        // Mode 0640 differs from the 0600 of a file the program creates itself, so a target
        // replaced without keeping its mode would show.
        fs::permissions(folder + "/store/corvane.xml",
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // A relative target is resolved from the link's own folder, so the link holds wherever
        // that folder lies.
        fs::create_symlink("store/corvane.xml", folder + "/Preferences.xml");
    };
    CorvaneProcess server(settings(), options);
    ASSERT_TRUE(server.running()) << server.output();
    EXPECT_TRUE(logsIn(server, "alice", "secret-a"));
    EXPECT_EQ(server.stop(), 0);

    const std::string link = server.folder() + "/Preferences.xml";
    // Must be fatal, as read_symlink throws on a path that is no link.
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "store/corvane.xml");
    const std::string saved = server.readFile("store/corvane.xml");
    // settings() has no Bookmarks group, so finding one proves that the program has written the
    // file.
    EXPECT_NE(saved.find("<Group ID=\"Bookmarks\""), std::string::npos) << "the program's save reached the target";
    EXPECT_NE(saved.find("<User Name=\"dave\""), std::string::npos);
    struct stat info {};
    // stat follows the link, so this is the mode of the target.
    ASSERT_EQ(::stat(link.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    std::vector<std::string> store;
    for (const auto& entry : fs::directory_iterator(server.folder() + "/store")) {
        store.push_back(entry.path().filename().string());
    }
    // A temporary file left beside the target would appear here, and one beside the link in the
    // next check.
    EXPECT_EQ(store, std::vector<std::string>{"corvane.xml"});
    EXPECT_EQ(settingsFiles(server.folder()), std::vector<std::string>{"Preferences.xml"});
}

TEST(NewSettings, AFileTheProgramCreatesIsForItsOwnerOnly) {
    CorvaneProcess server("");
    EXPECT_EQ(server.stop(), 0);
    struct stat info {};
    ASSERT_EQ(::stat((server.folder() + "/Preferences.xml").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// One port value as stored in the file, as the report words it, and as the file holds it
// afterwards.
struct PortCase {
    const char* name;
    const char* stored;
    const char* reported;
    const char* savedAs;  // how the file holds it after the run
};

void PrintTo(const PortCase& c, std::ostream* out) { *out << c.name; }

class StoredPort : public ::testing::TestWithParam<PortCase> {};

TEST_P(StoredPort, ThatIsNoPortIsReportedAndPort80IsUsed) {
    const PortCase& c = GetParam();
    // Fills the placeholder itself, so the file carries the bad value instead of a usable port.
    CorvaneProcess server(replaced(settings(), "@PORT@", c.stored));
    const std::string output = server.output();
    EXPECT_NE(output.find(std::string("the stored Port ") + c.reported +
                          ", which is not a port number (1 to 65535); using port 80"),
              std::string::npos)
        << output;
    // Port 80 may be taken or not permitted here; what counts is that no other port is tried.
    EXPECT_TRUE(output.find("serving phones on port 80\n") != std::string::npos ||
                output.find("could not start: Port 80:") != std::string::npos)
        << output;
    // The line break inside the lookahead matters: "port 8080" also begins with 80 but is followed
    // by more digits, so it matches here and fails the test.
    EXPECT_EQ(std::regex_search(output, std::regex("serving phones on port (?!80\n)")), false) << output;
    EXPECT_EQ(server.stop(), 0);
    // The fallback port 80 must not reach the file: "abc" is saved as 0, while 70000 stays 70000.
    EXPECT_NE(server.readFile("Preferences.xml").find(std::string("<Preference ID=\"Port\" Type=\"1\">") + c.savedAs +
                                                      "</Preference>"),
              std::string::npos)
        << server.readFile("Preferences.xml");
}

// 4294967295 has all 32 bits set, which reads as -1 when signed and is written back as the same
// unsigned number.
INSTANTIATE_TEST_SUITE_P(Values, StoredPort,
                         ::testing::Values(PortCase{"NotANumber", "abc", "reads as 0", "0"},
                                           PortCase{"Zero", "0", "reads as 0", "0"},
                                           PortCase{"TooLarge", "70000", "reads as 70000", "70000"},
                                           PortCase{"Negative", "4294967295", "reads as -1", "4294967295"}),
                         [](const ::testing::TestParamInfo<PortCase>& info) { return info.param.name; });

}  // namespace
