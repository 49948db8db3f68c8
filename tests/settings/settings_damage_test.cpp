// Settings files that are there but do not load completely: where the
// loading stops and what it names, what still counts as a whole file, the
// copy of a damaged file, and the leftovers of interrupted saves.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "settings/safe_file.h"
#include "settings_test_support.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::EmptyWindow;

// A file as the writer makes it, with its line numbers.
const std::string kWhole =
    "<?xml version=\"1.0\">\r\n"                                                                        // 1
    "\r\n"                                                                                                // 2
    "<Preferences>\r\n"                                                                                   // 3
    "\t<Users>\r\n"                                                                                       // 4
    "\t\t<User Name=\"alice\" Security=\"5\" AutoLogin=\"true\" Password=\"a-digest\">\r\n"               // 5
    "\t\t\t<UID Type=\"2\" Host=\"wap.gw.test\" UID=\"cookie-digest\"/>\r\n"                              // 6
    "\t\t</User>\r\n"                                                                                     // 7
    "\t\t<User Name=\"bob\" Security=\"0\" AutoLogin=\"false\" Password=\"b-digest\"/>\r\n"               // 8
    "\t\t<User Name=\"carol\" Security=\"9\" AutoLogin=\"true\" Password=\"c-digest\"/>\r\n"              // 9
    "\t\t<User Name=\"dave\" Security=\"1\" AutoLogin=\"true\" Password=\"d-digest\"/>\r\n"               // 10
    "\t\t<User Name=\"SINGLE_USER\" AutoLogin=\"true\" Password=\"s-digest\"/>\r\n"                       // 11
    "\t</Users>\r\n"                                                                                      // 12
    "\t<Group ID=\"Vetch Corvane\">\r\n"                                                                  // 13
    "\t\t<Preference ID=\"Port\" Type=\"1\">8080</Preference>\r\n"                                        // 14
    "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n"                                // 15
    "\t</Group>\r\n"                                                                                      // 16
    "\t<Group ID=\"Bookmarks\" Index=\"1\">\r\n"                                                          // 17
    "\t\t<Preference ID=\"Go to URL\" Active=\"true\" Name=\"Go to URL\" SecurityRequired=\"0\" Index=\"0\"/>\r\n"  // 18
    "\t</Group>\r\n"                                                                                      // 19
    "</Preferences>";                                                                                     // 20

std::string replaced(const std::string& what, const std::string& with) {
    std::string text = kWhole;
    const std::size_t at = text.find(what);
    if (at == std::string::npos) throw std::logic_error("no " + what + " in the fixture");
    return text.replace(at, what.size(), with);
}

std::string cutAfter(const std::string& what) {
    const std::size_t at = kWhole.find(what);
    if (at == std::string::npos) throw std::logic_error("no " + what + " in the fixture");
    return kWhole.substr(0, at + what.size());
}

// Keeps order and duplicates, so one comparison also catches a record loaded twice or out of turn.
std::vector<std::string> namesOf(const std::vector<UserRecord>& users) {
    std::vector<std::string> names;
    for (const UserRecord& user : users) names.push_back(user.Name);
    return names;
}

std::vector<std::string> idsOf(const std::vector<PreferenceGroup>& groups) {
    std::vector<std::string> ids;
    for (const PreferenceGroup& group : groups) ids.push_back(group.ID);
    return ids;
}

using Names = std::vector<std::string>;
const Names kNoUsers;
const Names kTwoUsers{"alice", "bob"};
const Names kAllUsers{"alice", "bob", "carol", "dave"};
const Names kNoGroups;
const Names kOwnGroup{"Vetch Corvane"};
const Names kBothGroups{"Vetch Corvane", "Bookmarks"};

// One damaged file and what must be left of it. The name becomes part of the test's name, so it
// has to be unique and made of letters and digits.
struct DamagedCase {
    const char* name;
    std::string bytes;
    int line;
    // Compared as a part of the reported problem, so the report may say more around it.
    std::string problem;
    Names users;   // loaded, in order
    Names groups;  // loaded, in order
};

// GoogleTest finds this by argument-dependent lookup and prints the short name in its messages
// instead of the bytes of the whole struct.
void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

const std::string kNotSettings = "the file does not begin with the tags <?xml ...> and <Preferences>";
const std::string kCut = "the file ends here, before </Preferences> (it was cut off)";
const std::string kNul = "a NUL byte";
const std::string kOpenQuote = "has a value without its closing quote";
const std::string kStray = "has text that is no attribute";
const std::string kCutLine = "holds a \"<\" outside its values (its line was cut off?)";

std::vector<DamagedCase> damagedCases() {
    return {
        {"Empty", "", 1, "the file is empty", kNoUsers, kNoGroups},
        {"TextWithoutTags", "just words\r\nand more", 1, kNotSettings, kNoUsers, kNoGroups},
        {"WithoutTheXmlLine", replaced("<?xml version=\"1.0\">", ""), 3, kNotSettings, kNoUsers, kNoGroups},
        {"WithoutThePreferencesTag", replaced("<Preferences>", ""), 4, kNotSettings, kNoUsers, kNoGroups},
        {"OnlyTheXmlLine", cutAfter("<?xml version=\"1.0\">\r\n\r\n"), 1, kCut, kNoUsers, kNoGroups},
        {"Utf16", std::string("\xFF\xFE<\0?\0x\0m\0l\0", 12), 1, kNul, kNoUsers, kNoGroups},
        {"CutAfterUsers", cutAfter("<Users>\r\n"), 4, kCut, kNoUsers, kNoGroups},
        {"CutInsideAnIdentity", cutAfter("<UID Type=\"2\" Host=\"wap.g"), 6, kCut, {"alice"}, kNoGroups},
        {"CutInsideAUserLine", cutAfter("<User Name=\"carol\" Secu"), 9, kCut, kTwoUsers, kNoGroups},
        {"NulInsideAUserLine", replaced("\"carol\"", std::string("\"ca\0rol\"", 8)), 9, kNul, kTwoUsers, kNoGroups},
        {"ALineCutRunningIntoTheNext",
         replaced("<User Name=\"carol\" Security=\"9\" AutoLogin=\"true\" Password=\"c-digest\"/>",
                  "<User Name=\"carol\" Secu"),
         9, "the User tag " + kCutLine, kTwoUsers, kNoGroups},
        {"ALineCutInsideAValue",
         replaced("<User Name=\"carol\" Security=\"9\" AutoLogin=\"true\" Password=\"c-digest\"/>",
                  "<User Name=\"car"),
         9, "the User tag " + kStray + " (a stray quote?), or its line was cut off", kTwoUsers, kNoGroups},
        {"ALineCutInsideATagName",
         replaced("<User Name=\"carol\" Security=\"9\" AutoLogin=\"true\" Password=\"c-digest\"/>", "<Us"), 9,
         "a tag " + kCutLine, kTwoUsers, kNoGroups},
        {"AnEndTagCutRunningIntoAGroup", replaced("\t</Group>\r\n\t<Group ID=\"Bookmarks\"", "\t</Gro\r\n\t<Group ID=\"Bookmarks\""),
         16, "a tag " + kCutLine, kAllUsers, kOwnGroup},
        {"AnIdentityCutRunningIntoItsEndTag", replaced("UID=\"cookie-digest\"/>", "UID=\"cookie-digest\""), 6,
         "the UID tag " + kCutLine, {"alice"}, kNoGroups},
        {"RawGreaterThanInAName", replaced("\"carol\"", "\"car>ol\""), 9, "the User tag " + kOpenQuote, kTwoUsers,
         kNoGroups},
        {"RawGreaterThanAfterALessThanInAName", replaced("\"carol\"", "\"Tom <3 >\""), 9, "the User tag " + kOpenQuote,
         kTwoUsers, kNoGroups},
        {"StrayQuoteInAName", replaced("\"carol\"", "\"car\"ol\""), 9, "the User tag " + kStray, kTwoUsers,
         kNoGroups},
        {"StrayQuoteAtTheEnd", replaced("Password=\"c-digest\"", "Password=\"c-digest\"\""), 9,
         "the User tag " + kStray, kTwoUsers, kNoGroups},
        {"UserWithoutPassword", replaced(" Password=\"c-digest\"", ""), 9, "the User tag has no Password attribute",
         kTwoUsers, kNoGroups},
        {"UserWithoutSecurity", replaced(" Security=\"9\"", ""), 9, "the User tag has no Security attribute",
         kTwoUsers, kNoGroups},
        {"UserWithASpaceBeforeTheEquals", replaced("Name=\"carol\"", "Name =\"carol\""), 9,
         "the User tag has no Name attribute", kTwoUsers, kNoGroups},
        {"SingleUserWithoutAutoLogin", replaced("\"SINGLE_USER\" AutoLogin=\"true\"", "\"SINGLE_USER\""), 11,
         "the User tag has no AutoLogin attribute", kAllUsers, kNoGroups},
        {"IdentityWithAStrayQuote", replaced("Host=\"wap.gw.test\"", "Host=\"wap.gw.test"), 6, "the UID tag " + kStray,
         {"alice"}, kNoGroups},
        {"IdentityWithoutItsDigest", replaced(" UID=\"cookie-digest\"", ""), 6, "the UID tag has no UID attribute",
         {"alice"}, kNoGroups},
        {"GroupWithAStrayQuote", replaced("<Group ID=\"Bookmarks\"", "<Group ID=\"Book\"marks\""), 17,
         "the Group tag " + kStray, kAllUsers, kOwnGroup},
        {"GroupWithoutID", replaced("<Group ID=\"Bookmarks\" Index", "<Group Index"), 17,
         "the Group tag has no ID attribute", kAllUsers, kOwnGroup},
        {"PreferenceWithoutID", replaced("<Preference ID=\"Go to URL\" ", "<Preference "), 18,
         "the Preference tag has no ID attribute", kAllUsers, kBothGroups},
        {"IntegerCutFromItsEndTag", replaced("8080</Preference>", "8080"), 14,
         "the value of the Preference \"Port\" is not closed by </Preference>", kAllUsers, kOwnGroup},
        {"BoolWithoutAnyEndTag",
         replaced("false</Preference>", "false"), 15,
         "the value of the Preference \"Single user\" is not closed by </Preference>", kAllUsers, kOwnGroup},
        {"BinaryRunningIntoTheNextTag",
         replaced("<Preference ID=\"Single user\" Type=\"3\">false</Preference>",
                  "<Preference ID=\"Blob\" Type=\"4\">A\\n\\<"),
         15, "the value of the Preference \"Blob\" is not closed by </Preference>", kAllUsers, kOwnGroup},
        {"AttributesElementSwallowingTheNext",
         replaced("\t\t<Preference ID=\"Port\"", "\t\t<Preference ID=\"Window\" X=\"10\">\r\n\t\t<Preference ID=\"Port\""),
         14, "the value of the Preference \"Window\" is not closed by </Preference>", kAllUsers, kOwnGroup},
        {"WithoutTheEndTag", replaced("</Preferences>", ""), 19, kCut, kAllUsers, kBothGroups},
        {"CutInsideTheLastGroup", cutAfter("Index=\"0\"/>\r\n"), 18, kCut, kAllUsers, kBothGroups},
    };
}

class DamagedFile : public testing::SettingsTest, public ::testing::WithParamInterface<DamagedCase> {};

// Runs once for each damaged case, through the whole path: write the bytes, load them, then
// compare the report, the loaded records, the original file and its copy.
TEST_P(DamagedFile, StopsAtTheFirstProblemNamesItsLineAndIsCopiedAside) {
    const DamagedCase& c = GetParam();
    writeSettings(c.bytes);
    EmptyWindow window;
    // Users arrive in the window through the host, while groups and damage come back in the
    // result, so both places are checked below.
    const std::optional<LoadedSettings> loaded = loadSettings(hostOf(window));
    ASSERT_TRUE(loaded.has_value()) << "a file that is there is no first start";
    ASSERT_TRUE(loaded->Damage.has_value());
    const SettingsDamage& damage = *loaded->Damage;
    EXPECT_EQ(damage.Line, c.line) << damage.Problem;
    EXPECT_NE(damage.Problem.find(c.problem), std::string::npos) << damage.Problem;
    // A search from position 0 that must give 0 is a test for the beginning of the text.
    EXPECT_EQ(describeDamage(damage).rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << describeDamage(damage);

    // What came before the problem, each record whole; nothing after it.
    EXPECT_EQ(namesOf(window.users), c.users);
    EXPECT_EQ(idsOf(loaded->Groups), c.groups);
    // Password is the last attribute of a User tag here, so an empty digest would betray a record
    // taken over half read.
    for (const UserRecord& user : window.users) EXPECT_FALSE(user.PasswordDigest.empty()) << user.Name;

    EXPECT_EQ(testing::readBytes(settingsPath()), c.bytes) << "loading never changes the file";
    ASSERT_FALSE(damage.CopyPath.empty()) << damage.CopyError;
    EXPECT_FALSE(damage.CopyExisted);
    EXPECT_EQ(fs::path(damage.CopyPath).parent_path(), folder_.path());
    // The pattern allows no number after the time, since nothing else in the fresh folder holds
    // that name.
    EXPECT_TRUE(std::regex_match(fs::path(damage.CopyPath).filename().string(),
                                 std::regex(R"(Preferences\.xml\.damaged-\d{8}-\d{6})")))
        << damage.CopyPath;
    EXPECT_EQ(testing::readBytes(damage.CopyPath), c.bytes);
    struct stat info {};
    ASSERT_EQ(::stat(damage.CopyPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the copy holds password digests too";
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFile, ::testing::ValuesIn(damagedCases()),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

struct WholeCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const WholeCase& c, std::ostream* out) { *out << c.name; }

class WholeFile : public testing::SettingsTest, public ::testing::WithParamInterface<WholeCase> {};

// The counterpart to the damaged cases: deviations from the writer's format that must not be
// reported, because a false report would also leave a needless copy.
TEST_P(WholeFile, LoadsCompletelyAndLeavesNoCopy) {
    writeSettings(GetParam().bytes);
    EmptyWindow window;
    const std::optional<LoadedSettings> loaded = loadSettings(hostOf(window));
    ASSERT_TRUE(loaded.has_value());
    // The message is built only when the expectation fails, and then Damage has a value, so the
    // dereference is not reached with an empty optional.
    EXPECT_FALSE(loaded->Damage.has_value()) << describeDamage(*loaded->Damage);
    EXPECT_EQ(namesOf(window.users), kAllUsers);
    EXPECT_EQ(idsOf(loaded->Groups), kBothGroups);
    // The settings file itself is the one entry allowed in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeFile,
    ::testing::Values(
        WholeCase{"AsWritten", kWhole},
        WholeCase{"WithUnknownTags", replaced("\t</Users>", "<Window X=\"1\"/><!-- a note --><Extra>text</Extra></Users>")},
        WholeCase{"WithWordsAndANulAfterTheEnd", kWhole + "\r\nnotes <here" + std::string(1, '\0') + "tail"},
        WholeCase{"WithASpaceBeforeTheSlash", replaced("Password=\"b-digest\"/>", "Password=\"b-digest\" />")},
        WholeCase{"WithTwoSpacesBetweenAttributes", replaced("Index=\"0\"/>", " Index=\"0\"/>")},
        WholeCase{"WithARawLessThanInAText",
                  replaced("\t</Group>\r\n\t<Group ID=\"Bookmarks\"",
                           "\t\t<Preference ID=\"Log file\" Type=\"2\">a <b> c</Preference>\r\n\t</Group>\r\n"
                           "\t<Group ID=\"Bookmarks\"")},
        WholeCase{"WithARawLessThanInAUserLine", replaced("\"c-digest\"", "\"c<digest &\"")},
        WholeCase{"WithARawLessThanInAnIdentity", replaced("Host=\"wap.gw.test\"", "Host=\"<gw & 1\"")},
        WholeCase{"WithARawLessThanInAPreferenceID", replaced("ID=\"Go to URL\"", "ID=\"Go <to & URL\"")},
        WholeCase{"WithLineBreaksInsideValues", replaced("Name=\"carol\"", "Name=\"ca\r\nrol\"")},
        WholeCase{"WithEmptyValues", replaced("Name=\"Go to URL\"", "Name=\"\"")},
        WholeCase{"WithLfLineEnds", std::regex_replace(kWhole, std::regex("\r\n"), "\n")}),
    [](const ::testing::TestParamInfo<WholeCase>& info) { return info.param.name; });

class DamagedSettings : public testing::SettingsTest {
protected:
    // The window lasts only for this call, so the loaded users are gone afterwards. The tests that
    // use it look at the result and at the folder.
    std::optional<LoadedSettings> load() {
        EmptyWindow window;
        return loadSettings(hostOf(window));
    }
    // Sorted because a directory iterator gives its entries in no particular order.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_.path())) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(DamagedSettings, AFolderInTheFilesPlaceCannotBeReadAndIsLeftAlone) {
    fs::create_directory(settingsPath());
    // The file inside would show if the loading had emptied or replaced the folder.
    testing::writeBytes(settingsPath() + "/inside", "kept");
    const auto loaded = load();
    ASSERT_TRUE(loaded.has_value());
    ASSERT_TRUE(loaded->Damage.has_value());
    EXPECT_EQ(loaded->Damage->Line, 0);
    EXPECT_EQ(describeDamage(*loaded->Damage), "it cannot be read: it is a folder");
    EXPECT_TRUE(loaded->Damage->CopyPath.empty());
    EXPECT_TRUE(loaded->Groups.empty());
    EXPECT_EQ(testing::readBytes(settingsPath() + "/inside"), "kept");
    EXPECT_EQ(listing(), std::vector<std::string>{kSettingsFileName});
}

TEST_F(DamagedSettings, AFifoInTheFilesPlaceDoesNotHoldUpTheStart) {
    // Opening a FIFO to read normally waits for a writer. There is none here, so a loader that
    // opened it that way would hang this test rather than fail it.
    ASSERT_EQ(::mkfifo(settingsPath().c_str(), 0600), 0);
    const auto loaded = load();
    ASSERT_TRUE(loaded.has_value());
    ASSERT_TRUE(loaded->Damage.has_value());
    EXPECT_EQ(describeDamage(*loaded->Damage), "it cannot be read: it is not a plain file");
}

TEST_F(DamagedSettings, TheSameDamageAgainKeepsNoSecondCopy) {
    writeSettings(cutAfter("<Users>"));
    const auto first = load();
    ASSERT_TRUE(first && first->Damage && !first->Damage->CopyPath.empty());
    // The second load sees the same bytes, finds the copy made by the first and names that one
    // again.
    const auto second = load();
    ASSERT_TRUE(second && second->Damage);
    EXPECT_TRUE(second->Damage->CopyExisted);
    EXPECT_EQ(second->Damage->CopyPath, first->Damage->CopyPath);
    // The two entries are the settings file and its single copy.
    EXPECT_EQ(listing().size(), 2u);

    // Other damage is other data: it gets a copy of its own.
    writeSettings(cutAfter("<User Name=\"carol\""));
    const auto third = load();
    ASSERT_TRUE(third && third->Damage);
    EXPECT_FALSE(third->Damage->CopyExisted);
    // Both copies may fall within one second and so want the same name, which is why only a
    // difference is asked for and no exact name.
    EXPECT_NE(third->Damage->CopyPath, first->Damage->CopyPath);
    EXPECT_EQ(testing::readBytes(first->Damage->CopyPath), cutAfter("<Users>"));
    EXPECT_EQ(testing::readBytes(third->Damage->CopyPath), cutAfter("<User Name=\"carol\""));
}

TEST_F(DamagedSettings, ACopyNeverReplacesAFileOfTheSameName) {
    // Every name the next half minute could give is taken by something else.
    const std::time_t now = std::time(nullptr);
    // Starts one second early and covers 32 names, so the loading finds its first choice taken as
    // long as it begins within about half a minute.
    for (std::time_t t = now - 1; t <= now + 30; ++t) testing::writeBytes(folder_.file(damagedCopyName(t)), "other");
    writeSettings(cutAfter("<Users>"));
    const auto loaded = load();
    ASSERT_TRUE(loaded && loaded->Damage);
    const std::string name = fs::path(loaded->Damage->CopyPath).filename();
    // The first way out of a taken name is the suffix -2, added after the time.
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(Preferences\.xml\.damaged-\d{8}-\d{6}-2)"))) << name;
    EXPECT_EQ(testing::readBytes(loaded->Damage->CopyPath), cutAfter("<Users>"));
    // The same range is read again, to show that none of the occupied names was written over.
    for (std::time_t t = now - 1; t <= now + 30; ++t) EXPECT_EQ(testing::readBytes(folder_.file(damagedCopyName(t))), "other");
}

TEST(DamagedCopyName, IsTheLocalTimeInAnOrderThatSorts) {
    const char* old = std::getenv("TZ");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable. An unset TZ is remembered as no value, which differs from an empty
    // one.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The name is built from local time, so these fixed names hold only while the zone is UTC.
    EXPECT_EQ(damagedCopyName(0), "Preferences.xml.damaged-19700101-000000");
    EXPECT_EQ(damagedCopyName(1797618645), "Preferences.xml.damaged-20261218-183045");
    // Forty days later is in January of the next year. With the year first, the plain comparison
    // of the strings still follows time.
    EXPECT_LT(damagedCopyName(1797618645), damagedCopyName(1797618645 + 86400 * 40));
    // The checks above do not end the test when they fail, so the zone is put back for later tests
    // in either case.
    if (saved) {
        ::setenv("TZ", saved->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

// A file placed beside the settings and whether the cleaning must take it. The mode is part of the
// case, since it helps to tell a save's leftover from somebody's own file.
struct LeftoverCase {
    const char* name;
    std::string bytes;
    unsigned mode;
    bool removed;
};

TEST_F(DamagedSettings, LeftoversOfInterruptedSavesGoAndEverythingElseStays) {
    // The first 200 bytes end long before the closing Preferences tag, so this content counts as
    // cut off.
    const std::string cut = kWhole.substr(0, 200);
    // Two name patterns are at work. After "saving-", six letters or digits are enough, whatever
    // the content or mode: the whole file and the empty one with mode 0644 both go. Six characters
    // straight after the dot also fit ordinary words, so there the file must be incomplete and
    // have mode 0600 as well: "backup" stays because it is complete, "broken" because its mode is
    // 0644. Three characters after "saving-", or a hyphen as in "old-one", fit neither pattern.
    const std::vector<LeftoverCase> files{
        {"Preferences.xml.saving-Ab3dE9", kWhole, 0600, true},  // this program's own, whatever it holds
        {"Preferences.xml.saving-zzzzzz", "", 0644, true},
        {"Preferences.xml.k3JxQ2", cut, 0600, true},             // an earlier version's, cut off
        {"Preferences.xml.Q00000", "", 0600, true},
        {"Preferences.xml.backup", kWhole, 0600, false},         // complete: somebody's copy
        {"Preferences.xml.broken", cut, 0644, false},            // not made by a save
        {"Preferences.xml.saving-abc", cut, 0600, false},        // not the pattern
        {"Preferences.xml.old-one", cut, 0600, false},
        {"Preferences.xml.damaged-20261218-183000", cut, 0600, false},
        {"Other.xml.saving-Ab3dE9", cut, 0600, false},
        {"Preferences.xml", kWhole, 0600, false},
    };
    for (const LeftoverCase& file : files) {
        testing::writeBytes(folder_.file(file.name), file.bytes);
        // Set explicitly because "k3JxQ2" and "broken" hold the same bytes and both have six
        // characters, so only the mode separates them.
        fs::permissions(folder_.file(file.name), static_cast<fs::perms>(file.mode));
    }
    // The name fits the first pattern, but a save leaves a plain file, so neither the link nor the
    // backup it leads to may go.
    fs::create_symlink(folder_.file("Preferences.xml.backup"), folder_.file("Preferences.xml.saving-L1nk00"));

    // Four is the number of rows above marked as removed; the link is not counted.
    EXPECT_EQ(removeInterruptedSaves(programFolder()), 4);
    std::vector<std::string> expected{"Preferences.xml.saving-L1nk00"};
    for (const LeftoverCase& file : files) {
        if (!file.removed) expected.push_back(file.name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listing(), expected);
}

// The settings path is a link here, so both the folder to search and the beginning of the names
// come from its target: "corvane.xml" in the other folder, not "Preferences.xml" in the program's
// own.
TEST_F(DamagedSettings, LeftoversAreLookedForBesideTheFileALinkLeadsTo) {
    testing::TempFolder store;
    testing::writeBytes(store.file("corvane.xml"), kWhole);
    testing::writeBytes(store.file("corvane.xml.saving-Ab3dE9"), "cut");
    // Has the right beginning and is cut off, but four characters after the dot do not fit the
    // pattern of six.
    testing::writeBytes(store.file("corvane.xml.kept"), "cut");
    fs::create_symlink(store.file("corvane.xml"), settingsPath());
    EXPECT_EQ(removeInterruptedSaves(programFolder()), 1);
    EXPECT_FALSE(fs::exists(store.file("corvane.xml.saving-Ab3dE9")));
    EXPECT_TRUE(fs::exists(store.file("corvane.xml.kept")));
    // The target must outlive the cleaning, as the settings would be lost with it.
    EXPECT_TRUE(fs::exists(store.file("corvane.xml")));
}

}  // namespace
}  // namespace corvane
