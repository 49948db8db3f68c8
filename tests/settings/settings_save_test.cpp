// Saving the settings file: the autostart entry, what a plug-in adds, texts
// that need escaping, and saves that fail.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/autostart.h"
#include "settings_test_support.h"

namespace corvane {
namespace {

using testing::EmptyWindow;

class SettingsSave : public testing::SettingsTest {
protected:
    // The names of the files in the program folder.
    std::vector<std::string> folderListing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(SettingsSave, AutorunSetsAndDeletesTheAutostartEntryAndIsNeverWritten) {
    EmptyWindow window;
    SettingsHost host = hostOf(window);
    host.ExecutablePath = "/opt/Corvane Suite/Corvane";
    window.own.ID = kProgramGroupId;
    window.own.setInteger("Port", 80);
    window.own.setBool("Autorun", true);

    ASSERT_TRUE(saveSettings(host));
    EXPECT_EQ(platform::readAutostart(kAutostartEntryName), "/opt/Corvane Suite/Corvane");
    EXPECT_EQ(testing::readBytes(settingsPath()).find("Autorun"), std::string::npos);
    EXPECT_TRUE(window.own.contains("Autorun")) << "only the written copy loses it";

    // No "Autorun" at all: the entry is left as it is.
    PreferenceGroup withoutAutorun = window.own;
    withoutAutorun.remove("Autorun");
    std::swap(window.own, withoutAutorun);
    ASSERT_TRUE(saveSettings(host));
    EXPECT_TRUE(platform::readAutostart(kAutostartEntryName).has_value());
    std::swap(window.own, withoutAutorun);

    window.own.setBool("Autorun", false);
    ASSERT_TRUE(saveSettings(host));
    EXPECT_FALSE(platform::readAutostart(kAutostartEntryName).has_value());
    const std::string written = testing::readBytes(settingsPath());
    EXPECT_EQ(written.find("Autorun"), std::string::npos);
    EXPECT_NE(written.find("<Preference ID=\"Port\" Type=\"1\">80</Preference>"), std::string::npos);
}

std::vector<Preference>* gStorageSeen = nullptr;
std::size_t gEntriesWhenCalled = 99;
void addPluginPreference(void* groupStorage) {
    gStorageSeen = static_cast<std::vector<Preference>*>(groupStorage);
    gEntriesWhenCalled = gStorageSeen->size();
    Preference volume;
    volume.ID = "Volume step";
    volume.Type = PreferenceType::Integer;
    volume.Integer = 5;
    gStorageSeen->push_back(volume);
}

TEST_F(SettingsSave, GetPreferencesGetsTheGroupsStorageBeforeAnyOption) {
    EmptyWindow window;
    window.menus.push_back(testing::makePlaydeck());
    window.menus[0]->GetPreferences = &addPluginPreference;
    gStorageSeen = nullptr;
    ASSERT_TRUE(saveSettings(hostOf(window)));
    ASSERT_NE(gStorageSeen, nullptr);
    EXPECT_EQ(gEntriesWhenCalled, 0u);
    const std::string written = testing::readBytes(settingsPath());
    const std::string group = "\t<Group ID=\"Playdeck\">\r\n"
                              "\t\t<Preference ID=\"Volume step\" Type=\"1\">5</Preference>\r\n"
                              "\t\t<Preference ID=\"Play\" Active=\"true\" Name=\"Play\" SecurityRequired=\"100\" "
                              "Index=\"0\"/>\r\n";
    EXPECT_NE(written.find(group), std::string::npos) << written;
}

TEST_F(SettingsSave, TextsWithQuotesAnglesAndAmpersandsSurviveASaveAndALoad) {
    const std::string awkward = "say \"hi\" <b>&amp; & &lt; > /";
    EmptyWindow window;
    window.users.push_back(UserRecord{awkward, 2, false, "p\"<>&", {}});
    window.users[0].Identities.push_back({"host<&>\"", "", "", KeySource::Cookie, "d\"&lt;"});
    window.single.PasswordDigest = "&quot;";
    window.own.ID = kProgramGroupId;
    window.own.setText("Log file", awkward);
    window.own.setText(awkward, "value of an awkward ID");
    auto menu = testing::makeBookmarks();
    menu->Name = "Book<marks> & \"more\"";
    setText(menu->Options[0]->Name, awkward);
    setText(menu->Options[0]->Value, "http://x.test/?q=\"a\"&b=<c>");
    OptionRecord* added = addUserOption(*menu, "");
    setText(added->Name, "&gt;" + awkward);
    window.menus.push_back(std::move(menu));
    ASSERT_TRUE(saveSettings(hostOf(window)));

    EmptyWindow fresh;
    fresh.menus.push_back(testing::makeBookmarks());
    fresh.menus[0]->Name = window.menus[0]->Name;
    auto groups = loadSettings(hostOf(fresh));
    ASSERT_TRUE(groups.has_value());
    ASSERT_EQ(fresh.users.size(), 1u);
    EXPECT_EQ(fresh.users[0].Name, awkward);
    EXPECT_EQ(fresh.users[0].PasswordDigest, "p\"<>&");
    ASSERT_EQ(fresh.users[0].Identities.size(), 1u);
    EXPECT_EQ(fresh.users[0].Identities[0].Host, "host<&>\"");
    EXPECT_EQ(fresh.users[0].Identities[0].Digest, "d\"&lt;");
    EXPECT_EQ(fresh.single.PasswordDigest, "&quot;");
    ASSERT_EQ(groups->size(), 2u);
    EXPECT_EQ((*groups)[0].lookup("Log file").Text, awkward);
    EXPECT_EQ((*groups)[0].lookup(awkward).Text, "value of an awkward ID");
    ASSERT_EQ((*groups)[1].ID, window.menus[0]->Name);

    applyMenuGroup((*groups)[1], *fresh.menus[0]);
    sortOptions(*fresh.menus[0]);
    sortOptions(*window.menus[0]);
    EXPECT_EQ(testing::persistedState(*fresh.menus[0]), testing::persistedState(*window.menus[0]));
}

TEST_F(SettingsSave, BinaryValuesRoundTripWhateverTheyHold) {
    std::string bytes = "A\n<";
    bytes += std::string("\0\t\r\"'\\", 6);
    bytes += "</Preference><Group ID=\"Injected\"><User Name=\"intruder\"/>\\</Preference>&lt;>";
    EmptyWindow window;
    window.own.ID = kProgramGroupId;
    window.own.setBinary("Blob", bytes);
    window.own.setInteger("After", 1);
    ASSERT_TRUE(saveSettings(hostOf(window)));

    EmptyWindow fresh;
    auto groups = loadSettings(hostOf(fresh));
    ASSERT_TRUE(groups.has_value());
    EXPECT_TRUE(fresh.users.empty()) << "nothing inside a value is taken for a tag";
    ASSERT_EQ(groups->size(), 1u);
    EXPECT_EQ((*groups)[0].lookup("Blob").Binary, bytes);
    EXPECT_EQ((*groups)[0].lookup("After").Integer, 1);
    EXPECT_EQ((*groups)[0].Preferences.size(), 2u);
}

TEST_F(SettingsSave, PreferencesOfOtherTypesAreWrittenBackAsTheyCame) {
    EmptyWindow window;
    auto groups = loadBody(window,
        "<Group ID=\"Vetch Corvane\"><Preference ID=\"Future\" Type=\"7\" Level=\"3\"/>"
        "<Preference ID=\"Plain\" X=\"1\"/></Group>");
    ASSERT_EQ(groups.size(), 1u);
    window.own = groups[0];
    ASSERT_TRUE(saveSettings(hostOf(window)));
    const std::string written = testing::readBytes(settingsPath());
    EXPECT_NE(written.find("\t\t<Preference ID=\"Future\" Type=\"7\" Level=\"3\"/>\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\t\t<Preference ID=\"Plain\" X=\"1\"/>\r\n"), std::string::npos) << written;
}

TEST_F(SettingsSave, ASaveReplacesTheFileWholeAndLeavesNothingElse) {
    writeSettings(std::string(10000, 'x'));
    EmptyWindow window;
    ASSERT_TRUE(saveSettings(hostOf(window)));
    const std::string written = testing::readBytes(settingsPath());
    EXPECT_EQ(written.rfind("<?xml", 0), 0u);
    EXPECT_EQ(written.find('x', 6), std::string::npos);
    EXPECT_EQ(folderListing(), (std::vector<std::string>{"Preferences.xml"}));
    struct stat info {};
    ASSERT_EQ(::stat(settingsPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file holds password digests";
}

TEST_F(SettingsSave, AFolderThatIsNoFolderFailsTheSave) {
    testing::writeBytes(folder_.file("not-a-folder"), "old");
    EmptyWindow window;
    SettingsHost host = hostOf(window);
    host.ProgramFolder = folder_.file("not-a-folder");
    EXPECT_FALSE(saveSettings(host));
    EXPECT_EQ(testing::readBytes(folder_.file("not-a-folder")), "old");
    host.ProgramFolder = folder_.file("missing/folder");
    EXPECT_FALSE(saveSettings(host));
}

TEST_F(SettingsSave, AFailedRenameLeavesTheOldEntryAndNoTemporaryFile) {
    // Preferences.xml is a folder here, so the new file cannot take its place.
    std::filesystem::create_directory(settingsPath());
    testing::writeBytes(settingsPath() + "/inside", "kept");
    EmptyWindow window;
    EXPECT_FALSE(saveSettings(hostOf(window)));
    EXPECT_EQ(testing::readBytes(settingsPath() + "/inside"), "kept");
    EXPECT_EQ(folderListing(), (std::vector<std::string>{"Preferences.xml"}));
}

TEST_F(SettingsSave, AWriteThatFailsMidwayLeavesThePreviousFileUntouched) {
    const std::string previous = "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n</Preferences>";
    writeSettings(previous);
    testing::FixtureMainWindow big;
    big.folder = programFolder();
    for (int i = 0; i < 50; ++i) big.users.push_back(big.users[0]);

    // A file size limit makes the write of the new file fail part of the way through.
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    limited.rlim_cur = 512;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool saved = saveSettings(big.host());
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(testing::readBytes(settingsPath()), previous);
    EXPECT_EQ(folderListing(), (std::vector<std::string>{"Preferences.xml"}));
}

}  // namespace
}  // namespace corvane
