// Saving the settings file: the autostart entry, what a plug-in adds, texts
// that need escaping, and saves that fail.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "interrupted_write.h"
#include "platform/autostart.h"
#include "settings_test_support.h"

namespace corvane {
namespace {

using testing::EmptyWindow;

// Tests here save a window through its host, then look at the raw bytes, load them into a fresh
// window, or list the folder to see that no temporary file is left. saveSettings only says whether
// the save worked; trySaveSettings also gives the reasons in its SaveOutcome.
class SettingsSave : public testing::SettingsTest {
protected:
    // A file already there, much shorter than what the next save writes.
    static constexpr const char* kPrevious = "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n</Preferences>";

    // The fixture main window in this test's folder, with 200 more users.
    void makeLarge(testing::FixtureMainWindow& window) const {
        // The window must save into this test's own folder, which is where settingsPath() looks.
        window.folder = programFolder();
        // Adding an element of the vector to the vector itself is allowed even when it has to
        // grow. Each copy takes more than 70 characters in the file, so the 200 come to over 14000
        // bytes, well past the limits of 4096 and 512 used below.
        for (int i = 0; i < 200; ++i) window.users.push_back(window.users[0]);
    }

    // The names of the files in the program folder.
    std::vector<std::string> folderListing() const { return folder_.listing(); }
};

TEST_F(SettingsSave, AutorunSetsAndDeletesTheAutostartEntryAndIsNeverWritten) {
    EmptyWindow window;
    // The host is made once, before the window is filled, and later saves still see each change.
    // It refers to the window's data, so the window has to outlive it.
    SettingsHost host = hostOf(window);
    // The space in the path checks that the entry gives the path back whole.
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
    // The key is removed from a copy, which then changes places with the window's group. The
    // second swap puts the original back.
    withoutAutorun.remove("Autorun");
    std::swap(window.own, withoutAutorun);
    ASSERT_TRUE(saveSettings(host));
    EXPECT_TRUE(platform::readAutostart(kAutostartEntryName).has_value());
    std::swap(window.own, withoutAutorun);

    // A value of false deletes the entry, unlike a missing "Autorun", which leaves it alone.
    window.own.setBool("Autorun", false);
    ASSERT_TRUE(saveSettings(host));
    EXPECT_FALSE(platform::readAutostart(kAutostartEntryName).has_value());
    const std::string written = testing::readBytes(settingsPath());
    EXPECT_EQ(written.find("Autorun"), std::string::npos);
    EXPECT_NE(written.find("<Preference ID=\"Port\" Type=\"1\">80</Preference>"), std::string::npos);
}

// GetPreferences is a plain function pointer as well, so what it sees is passed on through
// globals.
std::vector<Preference>* gStorageSeen = nullptr;
// It starts at a number other than the 0 the test looks for, so a callback that never ran cannot
// pass for one that found the group empty.
std::size_t gEntriesWhenCalled = 99;
// The void pointer really is a vector of Preference. Caller and plug-in have to agree on exactly
// that type, since the cast cannot check it.
void addPluginPreference(void* groupStorage) {
    gStorageSeen = static_cast<std::vector<Preference>*>(groupStorage);
    // The size is taken before the callback adds its own entry.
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
    // The pointer is only compared with null. The vector belongs to the save, so it is not read
    // once the save has returned.
    ASSERT_NE(gStorageSeen, nullptr);
    EXPECT_EQ(gEntriesWhenCalled, 0u);
    const std::string written = testing::readBytes(settingsPath());
    // The plug-in's preference stands directly after the Group tag and before the first option,
    // which shows the order of the two steps in the file as well.
    const std::string group = "\t<Group ID=\"Playdeck\">\r\n"
                              "\t\t<Preference ID=\"Volume step\" Type=\"1\">5</Preference>\r\n"
                              "\t\t<Preference ID=\"Play\" Active=\"true\" Name=\"Play\" SecurityRequired=\"100\" "
                              "Index=\"0\"/>\r\n";
    EXPECT_NE(written.find(group), std::string::npos) << written;
}

TEST_F(SettingsSave, TextsWithQuotesAnglesAndAmpersandsSurviveASaveAndALoad) {
    // Besides raw quotes, angles and ampersands it holds "&amp;" and "&lt;" as plain text. Those
    // must come back letter by letter; if the ampersand were not escaped in saving, "&amp;" would
    // load as "&".
    const std::string awkward = "say \"hi\" <b>&amp; & &lt; > /";
    EmptyWindow window;
    window.users.push_back(UserRecord{awkward, 2, false, "p\"<>&", {}});
    window.users[0].Identities.push_back({"host<&>\"", "", "", KeySource::Cookie, "d\"&lt;"});
    window.single.PasswordDigest = "&quot;";
    window.own.ID = kProgramGroupId;
    window.own.setText("Log file", awkward);
    // Here the same text serves as an ID, so it has to survive inside an attribute as well as
    // between tags.
    window.own.setText(awkward, "value of an awkward ID");
    auto menu = testing::makeBookmarks();
    menu->Name = "Book<marks> & \"more\"";
    setText(menu->Options[0]->Name, awkward);
    setText(menu->Options[0]->Value, "http://x.test/?q=\"a\"&b=<c>");
    OptionRecord* added = addUserOption(*menu, "");
    // The name begins with something that looks like an entity, so the very first character needs
    // escaping too.
    setText(added->Name, "&gt;" + awkward);
    window.menus.push_back(std::move(menu));
    ASSERT_TRUE(saveSettings(hostOf(window)));

    EmptyWindow fresh;
    fresh.menus.push_back(testing::makeBookmarks());
    fresh.menus[0]->Name = window.menus[0]->Name;
    auto groups = testing::loadComplete(hostOf(fresh));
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
    // The file's order and the window's may differ, so both menus are sorted before they are
    // compared.
    sortOptions(*fresh.menus[0]);
    sortOptions(*window.menus[0]);
    EXPECT_EQ(testing::persistedState(*fresh.menus[0]), testing::persistedState(*window.menus[0]));
}

TEST_F(SettingsSave, BinaryValuesRoundTripWhateverTheyHold) {
    std::string bytes = "A\n<";
    // The length of 6 is needed because the first byte is zero; without it nothing would be
    // appended.
    bytes += std::string("\0\t\r\"'\\", 6);
    // The bytes hold a closing tag, a new group and a user, then a backslash right before another
    // closing tag. That backslash must be escaped itself, or it would be read together with the
    // "<" after it.
    bytes += "</Preference><Group ID=\"Injected\"><User Name=\"intruder\"/>\\</Preference>&lt;>";
    EmptyWindow window;
    window.own.ID = kProgramGroupId;
    window.own.setBinary("Blob", bytes);
    // This preference follows the blob in the file, so a value that ended too early or too late
    // would lose or damage it.
    window.own.setInteger("After", 1);
    ASSERT_TRUE(saveSettings(hostOf(window)));

    EmptyWindow fresh;
    auto groups = testing::loadComplete(hostOf(fresh));
    ASSERT_TRUE(groups.has_value());
    EXPECT_TRUE(fresh.users.empty()) << "nothing inside a value is taken for a tag";
    ASSERT_EQ(groups->size(), 1u);
    EXPECT_EQ((*groups)[0].lookup("Blob").Binary, bytes);
    EXPECT_EQ((*groups)[0].lookup("After").Integer, 1);
    EXPECT_EQ((*groups)[0].Preferences.size(), 2u);
}

TEST_F(SettingsSave, PreferencesOfOtherTypesAreWrittenBackAsTheyCame) {
    EmptyWindow window;
    // Type 7 has no reader of its own and the second preference has no type at all. Both are kept
    // as attribute lists, which is what lets them be written again.
    auto groups = loadBody(window,
        "<Group ID=\"Vetch Corvane\"><Preference ID=\"Future\" Type=\"7\" Level=\"3\"/>"
        "<Preference ID=\"Plain\" X=\"1\"/></Group>");
    ASSERT_EQ(groups.size(), 1u);
    window.own = groups[0];
    ASSERT_TRUE(saveSettings(hostOf(window)));
    const std::string written = testing::readBytes(settingsPath());
    // The attributes keep their order and the element stays self-closed, so the settings of a type
    // unknown here are not lost by a save.
    EXPECT_NE(written.find("\t\t<Preference ID=\"Future\" Type=\"7\" Level=\"3\"/>\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\t\t<Preference ID=\"Plain\" X=\"1\"/>\r\n"), std::string::npos) << written;
}

TEST_F(SettingsSave, ASaveReplacesTheFileWholeAndLeavesNothingElse) {
    // The old file is longer than the new one. Writing over it in place without cutting it would
    // leave a tail of x behind.
    writeSettings(std::string(10000, 'x'));
    ASSERT_EQ(::chmod(settingsPath().c_str(), 0640), 0);
    EmptyWindow window;
    ASSERT_TRUE(saveSettings(hostOf(window)));
    const std::string written = testing::readBytes(settingsPath());
    // Searching backwards from position 0 can only match at the start, so this checks what the
    // file begins with.
    EXPECT_EQ(written.rfind("<?xml", 0), 0u);
    // The search starts behind "<?xml ", whose own x is at position 2. It also means that no other
    // x may occur in what an empty window writes.
    EXPECT_EQ(written.find('x', 6), std::string::npos);
    EXPECT_EQ(folderListing(), (std::vector<std::string>{"Preferences.xml"}));
    struct stat info {};
    ASSERT_EQ(::stat(settingsPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the user's choice of who may read it stays";
}

TEST_F(SettingsSave, ANewFileIsForItsOwnerOnly) {
    EmptyWindow window;
    // With the mask cleared the file gets exactly the mode the save asks for. A strict mask would
    // hide a mode that is too open.
    const mode_t old = ::umask(0);
    // The result is kept until the mask is back, since an ASSERT that fails returns at once and
    // would leave the mask changed for later tests.
    const bool saved = saveSettings(hostOf(window));
    ::umask(old);
    ASSERT_TRUE(saved);
    struct stat info {};
    ASSERT_EQ(::stat(settingsPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file holds password digests";
}

TEST_F(SettingsSave, ACrashWhileWritingLeavesThePreviousFileAndNoOtherFile) {
    writeSettings(kPrevious);
    testing::FixtureMainWindow big;
    makeLarge(big);

    // The save needs more than 14000 bytes, so a limit of 4096 stops it with only part of them
    // written. The assertion makes sure that the case under test really took place.
    ASSERT_TRUE(testing::stoppedByTheFileSizeLimit([&] { saveSettings(big.host()); }, 4096))
        << "the save was not stopped midway";

    EXPECT_EQ(testing::readBytes(settingsPath()), kPrevious);
    EXPECT_EQ(folderListing(), (std::vector<std::string>{"Preferences.xml"})) << "a temporary file was left";
}

struct LinkCase {
    // It becomes the end of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    // Makes Preferences.xml lead to the real file in store; returns that file's path.
    std::function<std::string(const std::string& settings, const std::string& store)> link;
    // Decides the mode looked for after the save: 0640 is kept from an existing file, 0600 is
    // given to a new one.
    bool targetThere = true;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class LinkedSettings : public SettingsSave, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkedSettings, AreWrittenThroughTheLinkWhichStays) {
    testing::TempFolder store;
    const std::string target = GetParam().link(settingsPath(), store.path().string());
    // The link's own text is noted before the save. A save that renamed its new file onto the link
    // would replace it with a plain file.
    const std::string before = std::filesystem::read_symlink(settingsPath()).string();
    testing::FixtureMainWindow window;
    window.folder = programFolder();
    ASSERT_TRUE(saveSettings(window.host()));

    EXPECT_TRUE(std::filesystem::is_symlink(settingsPath()));
    EXPECT_EQ(std::filesystem::read_symlink(settingsPath()).string(), before);
    EXPECT_EQ(testing::readBytes(target), testing::readBytes(CORVANE_SETTINGS_FIXTURES "/expected_preferences.xml"));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, GetParam().targetThere ? 0640u : 0600u);
    std::size_t storeFiles = 0;
    // The walk goes into subfolders because one case keeps its file in "deep".
    for (const auto& entry : std::filesystem::recursive_directory_iterator(store.path())) {
        // symlink_status does not follow links, so the middle link of the chain is not counted as
        // a second file.
        if (std::filesystem::is_regular_file(entry.symlink_status())) ++storeFiles;
    }
    EXPECT_EQ(storeFiles, 1u) << "no temporary file stays";
    EXPECT_EQ(folderListing(), (std::vector<std::string>{"Preferences.xml"}));
}

// The real file, with contents to be replaced and a mode to be kept.
std::string realFile(const std::string& path) {
    testing::writeBytes(path, "old");
    ::chmod(path.c_str(), 0640);
    return path;
}

// The cases differ in how the link's text has to be read, and the last one in that the file at its
// end does not exist yet.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkedSettings,
    ::testing::Values(
        LinkCase{"Absolute",
                 [](const std::string& settings, const std::string& store) {
                     const std::string target = realFile(store + "/corvane.xml");
                     std::filesystem::create_symlink(target, settings);
                     return target;
                 }},
        LinkCase{"RelativeToTheLinksFolder",
                 [](const std::string& settings, const std::string& store) {
                     std::filesystem::create_directory(store + "/deep");
                     const std::string target = realFile(store + "/deep/corvane.xml");
                     // A relative link counts from the folder it lies in, not from the current
                     // directory of the process.
                     std::filesystem::create_symlink(
                         std::filesystem::relative(target, std::filesystem::path(settings).parent_path()), settings);
                     return target;
                 }},
        LinkCase{"AChainOfTwoLinks",
                 [](const std::string& settings, const std::string& store) {
                     const std::string target = realFile(store + "/corvane.xml");
                     // This link holds a bare name that is valid only in the store. Read against
                     // the settings folder it would lead to the wrong place, so each link of a
                     // chain needs its own base.
                     std::filesystem::create_symlink("corvane.xml", store + "/current.xml");
                     std::filesystem::create_symlink(store + "/current.xml", settings);
                     return target;
                 }},
        LinkCase{"ToAFileNotThereYet",
                 [](const std::string& settings, const std::string& store) {
                     // The link leads nowhere at first. The save has to create the file at its far
                     // end and keep the link.
                     std::filesystem::create_symlink(store + "/corvane.xml", settings);
                     return store + "/corvane.xml";
                 },
                 false}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

TEST_F(SettingsSave, ALinkToAFolderFailsTheSaveAndTouchesNothing) {
    testing::TempFolder store;
    testing::writeBytes(store.file("inside"), "kept");
    std::filesystem::create_symlink(store.path(), settingsPath());
    EmptyWindow window;
    EXPECT_FALSE(saveSettings(hostOf(window)));
    EXPECT_TRUE(std::filesystem::is_symlink(settingsPath()));
    EXPECT_EQ(testing::readBytes(store.file("inside")), "kept");
    // One entry means that no temporary file was left in the folder the link leads to.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store.path()), std::filesystem::directory_iterator()), 1);
}

TEST_F(SettingsSave, AFolderThatIsNoFolderFailsTheSave) {
    testing::writeBytes(folder_.file("not-a-folder"), "old");
    EmptyWindow window;
    SettingsHost host = hostOf(window);
    host.ProgramFolder = folder_.file("not-a-folder");
    EXPECT_FALSE(saveSettings(host));
    EXPECT_EQ(testing::readBytes(folder_.file("not-a-folder")), "old");
    // Missing folders are not created by a save; it fails instead.
    host.ProgramFolder = folder_.file("missing/folder");
    EXPECT_FALSE(saveSettings(host));
}

TEST_F(SettingsSave, AFailedRenameLeavesTheOldEntryAndNoTemporaryFile) {
    // Preferences.xml is a folder here, so the new file cannot take its place.
    std::filesystem::create_directory(settingsPath());
    // With a file inside, the test can see that the folder was neither emptied nor replaced.
    testing::writeBytes(settingsPath() + "/inside", "kept");
    EmptyWindow window;
    EXPECT_FALSE(saveSettings(hostOf(window)));
    EXPECT_EQ(testing::readBytes(settingsPath() + "/inside"), "kept");
    EXPECT_EQ(folderListing(), (std::vector<std::string>{"Preferences.xml"}));
}

TEST_F(SettingsSave, AReadOnlyFileIsLeftAsItIsAndTheAutostartEntryToo) {
    writeSettings(kPrevious);
    // Renaming needs write permission on the folder and not on the file it replaces, so a rename
    // alone would go through here. The save has to look at the file's mode itself.
    ASSERT_EQ(::chmod(settingsPath().c_str(), 0444), 0);
    EmptyWindow window;
    window.own.setBool("Autorun", true);
    const SaveOutcome outcome = trySaveSettings(hostOf(window));
    EXPECT_FALSE(outcome.Written);
    EXPECT_EQ(outcome.Problem, settingsPath() + " is read-only");
    EXPECT_EQ(testing::readBytes(settingsPath()), kPrevious);
    EXPECT_FALSE(platform::readAutostart(kAutostartEntryName).has_value()) << "nothing of a failed save is written";
    EXPECT_FALSE(saveSettings(hostOf(window)));

    ASSERT_EQ(::chmod(settingsPath().c_str(), 0644), 0);
    // The same window now saves and makes its entry, so it was the file's mode alone that held
    // both back.
    EXPECT_TRUE(trySaveSettings(hostOf(window)).Written);
    EXPECT_TRUE(platform::readAutostart(kAutostartEntryName).has_value());
}

TEST_F(SettingsSave, AFileThatCannotBeWrittenSaysWhy) {
    EmptyWindow window;
    window.own.setBool("Autorun", true);
    SettingsHost host = hostOf(window);
    host.ProgramFolder = folder_.file("missing/folder");
    const SaveOutcome outcome = trySaveSettings(host);
    EXPECT_FALSE(outcome.Written);
    // The part after the colon is the system's own text for the error, so this line depends on the
    // C library's wording.
    EXPECT_EQ(outcome.Problem, settingsFilePath(host.ProgramFolder) + ": No such file or directory");
    EXPECT_FALSE(platform::readAutostart(kAutostartEntryName).has_value());

    std::filesystem::create_directory(settingsPath());
    EXPECT_EQ(trySaveSettings(hostOf(window)).Problem, settingsPath() + ": Is a directory");
}

TEST_F(SettingsSave, AnAutostartEntryThatCannotBeMadeIsToldOnceTheFileIsWritten) {
    // The autostart folder's place is taken by a file.
    std::filesystem::create_directories(folder_.file("config"));
    // A plain file in that place keeps the entry's folder from being created.
    testing::writeBytes(folder_.file("config/autostart"), "");
    EmptyWindow window;
    window.own.setBool("Autorun", true);
    const SaveOutcome outcome = trySaveSettings(hostOf(window));
    // The entry is dealt with after the file, so its failure does not undo the save. It is told in
    // AutostartProblem, while Problem stays empty.
    EXPECT_TRUE(outcome.Written);
    EXPECT_EQ(outcome.Problem, "");
    EXPECT_EQ(outcome.AutostartProblem,
              "the autostart entry " + platform::autostartEntryPath(kAutostartEntryName) + " could not be written");
    // Removing an entry that does not exist counts as done, even with the folder's place still
    // taken.
    window.own.setBool("Autorun", false);
    EXPECT_EQ(trySaveSettings(hostOf(window)).AutostartProblem, "") << "there is no entry to remove";
}

TEST_F(SettingsSave, AWriteThatFailsMidwayLeavesThePreviousFileUntouched) {
    writeSettings(kPrevious);
    testing::FixtureMainWindow big;
    makeLarge(big);

    // A file size limit makes the write of the new file fail part of the way through.
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the limit again
    // without special rights.
    limited.rlim_cur = 512;
    // By default SIGXFSZ ends the process. When it is ignored the write returns an error instead,
    // which is the case wanted here; a save that is stopped dead is tested further up.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is only stored for now. Limit and handler go back before any check, so that they
    // do not affect what the test program itself writes.
    const bool saved = saveSettings(big.host());
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(testing::readBytes(settingsPath()), kPrevious);
    EXPECT_EQ(folderListing(), (std::vector<std::string>{"Preferences.xml"}));
}

}  // namespace
}  // namespace corvane
