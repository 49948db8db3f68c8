// Loading the settings file and applying its groups to menus.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "settings_test_support.h"

namespace corvane {
namespace {

using testing::EmptyWindow;

// A load writes the users and the single user straight into the window behind the host, but only
// returns the groups. A menu changes when applyMenuGroup is given its group, and its options come
// into order when sortOptions is called after that.
class SettingsFile : public testing::SettingsTest {};

// The written bytes are compared before anything is loaded, because a round trip alone would also
// pass if saving and loading were wrong in the same way. A change of the file format therefore
// needs a change of the expected file too.
TEST_F(SettingsFile, TheFixtureMainWindowIsWrittenByteForByteAndReadsBackTheSame) {
    testing::FixtureMainWindow window;
    window.folder = programFolder();
    ASSERT_TRUE(saveSettings(window.host()));
    EXPECT_EQ(testing::readBytes(settingsPath()),
              testing::readBytes(CORVANE_SETTINGS_FIXTURES "/expected_preferences.xml"));

    // A fresh main window: stale users must go, the plug-ins start from their own defaults.
    EmptyWindow fresh;
    // If the load added to the lists instead of replacing them, the sizes checked below would be 3
    // users and 2 single-user identities rather than 2 and 1.
    fresh.users.push_back(UserRecord{"stale", 1, true, "x", {}});
    fresh.single.Identities.push_back({"old.host", "", "", KeySource::Cookie, "old"});
    fresh.menus.push_back(testing::makePlaydeck());
    fresh.menus.push_back(testing::makeBookmarks());
    auto groups = testing::loadComplete(hostOf(fresh));
    ASSERT_TRUE(groups.has_value());

    // The sizes are asserted, not just expected, because the lines after them index into the
    // lists.
    ASSERT_EQ(fresh.users.size(), 2u);
    const UserRecord& alice = fresh.users[0];
    EXPECT_EQ(alice.Name, "alice");
    EXPECT_EQ(alice.Security, 5);
    EXPECT_TRUE(alice.AutoLogin);
    EXPECT_EQ(alice.PasswordDigest, "alice-digest");
    ASSERT_EQ(alice.Identities.size(), 1u) << "the Session-field identity is not stored";
    EXPECT_EQ(alice.Identities[0].Type, KeySource::Cookie);
    EXPECT_EQ(alice.Identities[0].Host, "wap.gw.test");
    EXPECT_EQ(alice.Identities[0].Digest, "cookie-digest");
    EXPECT_EQ(alice.Identities[0].UserAgent, "");
    EXPECT_EQ(alice.Identities[0].SessionKey, "");
    const UserRecord& bob = fresh.users[1];
    EXPECT_EQ(bob.Name, "bob");
    EXPECT_FALSE(bob.AutoLogin);
    EXPECT_TRUE(bob.Identities.empty());

    EXPECT_EQ(fresh.single.Name, kSingleUserName);
    EXPECT_EQ(fresh.single.PasswordDigest, "single-digest");
    EXPECT_TRUE(fresh.single.AutoLogin);
    ASSERT_EQ(fresh.single.Identities.size(), 1u);
    EXPECT_EQ(fresh.single.Identities[0].Type, KeySource::SubscriberNumber);
    EXPECT_EQ(fresh.single.Identities[0].Host, "10.1.2.3");
    EXPECT_EQ(fresh.single.Identities[0].Digest, "msisdn-digest");

    // Groups come back in file order, the program's own first and then one for each menu. The
    // indexes used below depend on that.
    ASSERT_EQ(groups->size(), 3u);
    EXPECT_EQ((*groups)[0].ID, kProgramGroupId);
    EXPECT_EQ((*groups)[1].ID, "Playdeck");
    EXPECT_EQ((*groups)[2].ID, "Bookmarks");

    const PreferenceGroup& own = (*groups)[0];
    EXPECT_EQ(own.lookup("Port").Type, PreferenceType::Integer);
    EXPECT_EQ(own.lookup("Port").Integer, 8080);
    EXPECT_EQ(own.lookup("Log file").Text, "logs/<today> & \"old\".txt");
    EXPECT_TRUE(own.lookup("Log enable").Bool);
    EXPECT_EQ(own.lookup("Max items").Integer, -20);
    // A save takes "Autorun" out of the copy it writes, so a load cannot bring it back.
    EXPECT_FALSE(own.contains("Autorun"));
    EXPECT_EQ(own.lookup("Single user").Type, PreferenceType::Bool);
    EXPECT_FALSE(own.lookup("Single user").Bool);
    EXPECT_EQ(own.lookup("Blob").Binary, "A\n<");
    // The trailing underscore keeps this apart from window, the saved main window, which is needed
    // again at the end of the test.
    const Preference window_ = own.lookup("Window");
    EXPECT_EQ(window_.Type, PreferenceType::Attributes);
    ASSERT_TRUE(window_.Attributes.has_value());
    EXPECT_EQ(attributeValue(*window_.Attributes, "X"), "10");
    EXPECT_EQ(attributeValue(*window_.Attributes, "Y"), "20");
    // Seven are the six values and the one attribute list looked up above. The count would show an
    // extra preference that no lookup asks for.
    EXPECT_EQ(own.Preferences.size(), 7u);

    // A group finds its menu by comparing its ID with the menu's Name. The program's own group
    // matches no menu and is passed over.
    for (auto& menu : fresh.menus) {
        for (PreferenceGroup& group : *groups) {
            if (group.ID == menu->Name) applyMenuGroup(group, *menu);
        }
        sortOptions(*menu);
    }
    // The saved window's menus are sorted as well, so that both sides are compared in the same
    // order of options.
    for (std::size_t i = 0; i < window.menus.size(); ++i) {
        sortOptions(*window.menus[i]);
        EXPECT_EQ(testing::persistedState(*fresh.menus[i]), testing::persistedState(*window.menus[i]));
    }
    // A user-added option is rebuilt from its template.
    const OptionRecord& bookmark = *fresh.menus[1]->Options[2];
    // The plug-in itself brings two options, so the added one stands third after sorting. The next
    // line checks the same for an entry one level down, on a submenu page.
    EXPECT_EQ(bookmark.ValueKind, ValueKind::Text);
    EXPECT_EQ(pageOf(*fresh.menus[1]->Options[1])->Entries[1]->ValueKind, ValueKind::Text);
}

// A missing file gives an empty optional, while a damaged one gives a result with Damage set, so a
// caller can tell the two apart. In both cases the users already in the window stay.
TEST_F(SettingsFile, AMissingFileFails) {
    EmptyWindow window;
    window.users.push_back(UserRecord{"kept", 0, true, "", {}});
    EXPECT_FALSE(loadSettings(hostOf(window)).has_value());
    EXPECT_EQ(window.users.size(), 1u);
}

TEST_F(SettingsFile, AFileWithoutTheTwoOpeningTagsLoadsNothingAndIsReportedAsDamaged) {
    // In turn: an empty file, one without the xml tag, one with another root tag, and one that has
    // both tags but only after its users.
    for (const std::string& text : {
             std::string(""),
             std::string("<Preferences><Users><User Name=\"x\"/></Users></Preferences>"),
             std::string("<?xml version=\"1.0\"><Settings><Users></Users><Group ID=\"G\"></Group></Settings>"),
             std::string("<Users><User Name=\"x\"/></Users><?xml version=\"1.0\"><Preferences>"),
         }) {
        EmptyWindow window;
        window.users.push_back(UserRecord{"kept", 0, true, "", {}});
        writeSettings(text);
        const auto loaded = loadSettings(hostOf(window));
        ASSERT_TRUE(loaded.has_value()) << text;
        EXPECT_TRUE(loaded->Damage.has_value()) << text;
        EXPECT_TRUE(loaded->Groups.empty()) << text;
        // The second and fourth texts hold a user "x", who must neither replace the kept user nor
        // join him. The list may be cleared only after the opening tags have been found.
        ASSERT_EQ(window.users.size(), 1u) << text;
        EXPECT_EQ(window.users[0].Name, "kept") << text;
    }
}

// One opening Group tag and the values it must load as. The test adds the closing tag itself.
struct GroupAttributesCase {
    const char* tag;
    int32_t index;
    int32_t securityRequired;
    bool active;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the struct. A failing case then shows its tag instead of raw bytes.
void PrintTo(const GroupAttributesCase& c, std::ostream* out) { *out << c.tag; }

class GroupAttributes : public testing::SettingsTest,
                                 public ::testing::WithParamInterface<GroupAttributesCase> {};

TEST_P(GroupAttributes, LoadAsWritten) {
    EmptyWindow window;
    const auto groups = loadBody(window, std::string(GetParam().tag) + "</Group>");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].ID, "G");
    EXPECT_EQ(groups[0].Index, GetParam().index);
    EXPECT_EQ(groups[0].SecurityRequired, GetParam().securityRequired);
    EXPECT_EQ(groups[0].Active, GetParam().active);
}

// Only the exact text "false" makes a group inactive; "no" and "FALSE" leave it active. A number
// that is absent or empty reads as -1, while 0 and -5 are taken as they stand, so a reader must
// not treat every value below 1 as missing.
INSTANTIATE_TEST_SUITE_P(Cases, GroupAttributes, ::testing::Values(
    GroupAttributesCase{"<Group ID=\"G\">", -1, -1, true},
    GroupAttributesCase{"<Group ID=\"G\" Active=\"no\">", -1, -1, true},
    GroupAttributesCase{"<Group ID=\"G\" Active=\"FALSE\">", -1, -1, true},
    GroupAttributesCase{"<Group ID=\"G\" Active=\"false\">", -1, -1, false},
    GroupAttributesCase{"<Group ID=\"G\" SecurityRequired=\"20\" Index=\"3\">", 3, 20, true},
    GroupAttributesCase{"<Group ID=\"G\" SecurityRequired=\"\" Index=\"\">", -1, -1, true},
    GroupAttributesCase{"<Group ID=\"G\" Index=\"0\" SecurityRequired=\"-5\">", 0, -5, true}));

TEST_F(SettingsFile, IdentitiesAndPreferencesWithoutAnOwnerAreIgnored) {
    EmptyWindow window;
    // The first UID comes before any User and the first Preference before any Group, so neither
    // has an owner. Each is followed by a like element with an owner, which must still load.
    const auto groups = loadBody(window,
        "<Users><UID Type=\"2\" Host=\"h\" UID=\"orphan\"/>"
        "<User Name=\"alice\" Security=\"1\" AutoLogin=\"true\" Password=\"p\">"
        "<UID Type=\"2\" Host=\"h\" UID=\"mine\"/></User></Users>"
        "<Preference ID=\"Port\" Type=\"1\">80</Preference>"
        "<Group ID=\"G\"><Preference ID=\"Port\" Type=\"1\">81</Preference></Group>");
    ASSERT_EQ(window.users.size(), 1u);
    ASSERT_EQ(window.users[0].Identities.size(), 1u);
    EXPECT_EQ(window.users[0].Identities[0].Digest, "mine");
    // An identity without an owner must not fall to the single user either.
    EXPECT_TRUE(window.single.Identities.empty());
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].Preferences.size(), 1u);
    // 81 is the value inside the group; 80 would mean that the preference outside it had been
    // taken.
    EXPECT_EQ(groups[0].Preferences[0].Integer, 81);
}

// Forty users make the vector move its elements several times. A pointer to the current user kept
// across such a move would dangle, and identities would be lost or go astray.
TEST_F(SettingsFile, IdentitiesGoToTheUserBeforeThemAlsoAsTheListGrows) {
    EmptyWindow window;
    std::string body = "<Users>";
    // Name, level and digest all carry the same number, so an identity given to a neighbour shows
    // up as a mismatch.
    for (int i = 0; i < 40; ++i) {
        body += "<User Name=\"u" + std::to_string(i) + "\" Security=\"" + std::to_string(i) +
                "\" AutoLogin=\"true\" Password=\"p\"><UID Type=\"4\" Host=\"h\" UID=\"d" + std::to_string(i) +
                "\"/></User>";
    }
    // This name leads to window.single and not to the list, so the list stays at 40. Coming last,
    // its identity would land on u39 if the loader still held on to the previous user.
    body += "<User Name=\"SINGLE_USER\" Security=\"9\" AutoLogin=\"false\" Password=\"s\">"
            "<UID Type=\"2\" Host=\"h\" UID=\"single\"/></User></Users>";
    loadBody(window, body);
    ASSERT_EQ(window.users.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(window.users[i].Identities.size(), 1u);
        EXPECT_EQ(window.users[i].Identities[0].Digest, "d" + std::to_string(i));
        EXPECT_EQ(window.users[i].Security, i);
    }
    EXPECT_FALSE(window.single.AutoLogin);
    ASSERT_EQ(window.single.Identities.size(), 1u);
    EXPECT_EQ(window.single.Identities[0].Digest, "single");
}

TEST_F(SettingsFile, PreferenceValuesAreReadByType) {
    EmptyWindow window;
    // 4294967276 is 2^32 - 20, which reads as -20 in 32 signed bits. "True" is no "true" and so
    // reads as false. In the binary value a backslash and the character after it make one byte,
    // which leaves four: A, a line feed, "<" and zero.
    const auto groups = loadBody(window,
        "<Group ID=\"G\">"
        "<Preference ID=\"Max items\" Type=\"1\">4294967276</Preference>"
        "<Preference ID=\"Text\" Type=\"2\">a b</Preference>"
        "<Preference ID=\"Yes\" Type=\"3\">true</Preference>"
        "<Preference ID=\"No\" Type=\"3\">True</Preference>"
        "<Preference ID=\"Bytes\" Type=\"4\">A\\n\\<\\0</Preference>"
        "<Preference ID=\"Empty\" Type=\"2\"/>"
        "<Preference ID=\"Plain\" X=\"1\"/>"
        "<Preference ID=\"Raw\" Type=\"2\">a <User Name=\"intruder\" Security=\"9\"/> b</Preference>"
        "</Group>");
    ASSERT_EQ(groups.size(), 1u);
    const PreferenceGroup& group = groups[0];
    EXPECT_EQ(group.lookup("Max items").Integer, -20);
    EXPECT_EQ(group.lookup("Text").Text, "a b");
    EXPECT_TRUE(group.lookup("Yes").Bool);
    EXPECT_FALSE(group.lookup("No").Bool);
    // The length is given because a string made from the literal alone would end before the zero
    // byte.
    EXPECT_EQ(group.lookup("Bytes").Binary, std::string("A\n<\0", 4));
    EXPECT_EQ(group.lookup("Empty").Type, PreferenceType::Text);
    EXPECT_EQ(group.lookup("Empty").Text, "") << "a self-closed element has no value of its own";
    // Without a Type the attributes themselves are the value.
    EXPECT_EQ(group.lookup("Plain").Type, PreferenceType::Attributes);
    // Every loaded preference keeps all of its tag's attributes, ID and Type included.
    ASSERT_TRUE(group.lookup("Text").Attributes.has_value());
    EXPECT_EQ(attributeValue(*group.lookup("Text").Attributes, "ID"), "Text");
    EXPECT_EQ(attributeValue(*group.lookup("Text").Attributes, "Type"), "2");
    // A text from a file without entities may hold a "<"; nothing inside it is taken for a tag.
    EXPECT_EQ(group.lookup("Raw").Text, "a <User Name=\"intruder\" Security=\"9\"/> b");
    EXPECT_TRUE(window.users.empty());
    // Eight is the number of Preference elements written above, so the self-closed ones and the
    // tag inside "Raw" neither swallow a neighbour nor add one.
    EXPECT_EQ(group.Preferences.size(), 8u);
}

TEST_F(SettingsFile, AFileInTheFormatWithoutEntitiesLoadsItsAmpersandsUnchanged) {
    EmptyWindow window;
    window.menus.push_back(testing::makeBookmarks());
    // The bytes are copied straight from the sample file, since saveSettings would write the text
    // in the current format.
    testing::writeBytes(settingsPath(), testing::readBytes(CORVANE_SETTINGS_FIXTURES "/without_entities.xml"));
    auto groups = testing::loadComplete(hostOf(window));
    ASSERT_TRUE(groups.has_value());
    ASSERT_EQ(window.users.size(), 1u);
    EXPECT_EQ(window.users[0].Name, "Tom & Jerry");
    EXPECT_EQ(window.users[0].PasswordDigest, "d&d");
    EXPECT_EQ(window.users[0].Security, 3);
    ASSERT_EQ(groups->size(), 2u);
    // "&nbsp;" and the unfinished "&amp" have to stay as they are, because in this format an
    // ampersand is a plain character.
    EXPECT_EQ((*groups)[0].lookup("Log file").Text, "R&D &nbsp; &amp logs.txt");
    EXPECT_EQ((*groups)[0].lookup("Port").Integer, 80);

    // The menu starts with two options, so a third one shows that the stored bookmark was added
    // rather than merged into an existing option.
    applyMenuGroup((*groups)[1], *window.menus[0]);
    ASSERT_EQ(window.menus[0]->Options.size(), 3u);
    const OptionRecord& added = *window.menus[0]->Options[2];
    EXPECT_EQ(textOf(added.Value), "http://x.test/?a=1&b=2");
    EXPECT_EQ(textOf(added.Name), "Q&A");
}

// A menu group given as the body of a Group element, loaded and applied.
class MenuGroup : public testing::SettingsTest {
protected:
    // An ASSERT that fails here ends only this helper, not the test that called it, and it
    // compiles only because the return type is void.
    void apply(MenuPlugin& menu, const std::string& preferences) {
        EmptyWindow window;
        auto groups = loadBody(window, "<Group ID=\"" + menu.Name + "\">" + preferences + "</Group>");
        ASSERT_EQ(groups.size(), 1u);
        // The group moves into the fixture before it is applied, because a plug-in's
        // SetPreferences is handed an address inside it, which a test may look at after this
        // helper has returned.
        group_ = std::move(groups[0]);
        applyMenuGroup(group_, menu);
    }
    PreferenceGroup group_;
};

// Options differ from groups here: a Group without Active is active and without SecurityRequired
// has -1, but an option's preference without them gives 0 for both. makePlaydeck starts its
// options at 1 and 100, so the zeros must come from the load.
TEST_F(MenuGroup, MissingActiveAndSecurityRequiredReadAsInactiveAndLevelZero) {
    auto menu = testing::makePlaydeck();
    apply(*menu, "<Preference ID=\"Play\" Name=\"Play\" Index=\"0\"/>");
    EXPECT_EQ(menu->Options[0]->Active, 0);
    EXPECT_EQ(menu->Options[0]->SecurityRequired, 0);
    EXPECT_EQ(menu->Options[1]->Active, 1) << "an option without a preference keeps the plug-in's values";
    EXPECT_EQ(menu->Options[1]->SecurityRequired, 100);
}

TEST_F(MenuGroup, TheMenuTakesTheGroupsSettings) {
    auto menu = testing::makePlaydeck();
    EmptyWindow window;
    // The text is built here and not by apply(), whose Group tag carries nothing but an ID.
    auto groups = loadBody(window, "<Group ID=\"Playdeck\" SecurityRequired=\"7\" Active=\"false\" Index=\"4\"></Group>");
    ASSERT_EQ(groups.size(), 1u);
    applyMenuGroup(groups[0], *menu);
    EXPECT_EQ(menu->SecurityRequired, 7);
    EXPECT_FALSE(menu->Active);
    EXPECT_EQ(menu->Index, 4);
}

TEST_F(MenuGroup, TwoAddedOptionsWithTheSameIdKeepTheirOrderAfterSorting) {
    auto menu = testing::makeBookmarks();
    // The file lists index 3 before index 2, so sorting has to turn the two around. The ID cannot
    // tell them apart, only the index can.
    apply(*menu,
          "<Preference ID=\"Bookmark\" Active=\"true\" Value=\"http://second.test/\" Name=\"Second\" "
          "SecurityRequired=\"0\" Index=\"3\" AddOption=\"true\"/>"
          "<Preference ID=\"Bookmark\" Active=\"true\" Value=\"http://first.test/\" Name=\"First\" "
          "SecurityRequired=\"0\" Index=\"2\" AddOption=\"true\"/>");
    sortOptions(*menu);
    ASSERT_EQ(menu->Options.size(), 4u);
    EXPECT_EQ(textOf(menu->Options[2]->Name), "First");
    EXPECT_EQ(textOf(menu->Options[3]->Name), "Second");
    EXPECT_EQ(menu->Options[2]->Index, 2);
    EXPECT_EQ(menu->Options[3]->Index, 3);
    // The number in parentheses keeps the two values distinct although both options share the ID.
    EXPECT_EQ(phoneValue(*menu->Options[2]), "Bookmark(2)");
    EXPECT_EQ(phoneValue(*menu->Options[3]), "Bookmark(3)");
}

TEST_F(MenuGroup, StoredStateReachesEveryMatchingRecordOfItsList) {
    auto menu = testing::makeBookmarks();
    // Submenu names the list that is searched. The first "News" belongs to the page "Sites", the
    // second to the top level, where there is none. If the list were ignored, the second would
    // overwrite "Headlines" with "Top level".
    apply(*menu,
          "<Preference ID=\"News\" Active=\"false\" Submenu=\"Sites\" Name=\"Headlines\" SecurityRequired=\"3\" "
          "Index=\"5\"/>"
          "<Preference ID=\"News\" Active=\"true\" Name=\"Top level\" SecurityRequired=\"0\" Index=\"0\"/>"
          "<Preference ID=\"Nothing\" Active=\"true\" Name=\"x\" SecurityRequired=\"0\" Index=\"0\"/>");
    const OptionRecord& news = *pageOf(*menu->Options[1])->Entries[0];
    EXPECT_EQ(textOf(news.Name), "Headlines");
    EXPECT_EQ(news.Active, 0);
    EXPECT_EQ(news.SecurityRequired, 3);
    EXPECT_EQ(news.Index, 5);
    EXPECT_EQ(textOf(news.Value), "http://news.test/") << "an empty Value leaves the option's own";
    EXPECT_EQ(textOf(menu->Options[0]->Name), "Go to URL") << "the top level has no News";
    EXPECT_EQ(menu->Options.size(), 2u) << "a preference that matches nothing changes nothing";
}

TEST_F(MenuGroup, AnAddedOptionIsNotOverwrittenByAPluginOptionOfTheSameId) {
    auto menu = testing::makeBookmarks();
    // The plug-in's own option takes the same ID and the third place before the group is applied.
    testing::addOption(menu->Options, "Bookmark", "Plug-in bookmark", 2);
    // The added option comes first in the file. If the second preference were matched by ID alone,
    // after the first had been added, it would also give "Mine" its name and level 4.
    apply(*menu,
          "<Preference ID=\"Bookmark\" Active=\"true\" Value=\"http://mine.test/\" Name=\"Mine\" "
          "SecurityRequired=\"0\" Index=\"1\" AddOption=\"true\"/>"
          "<Preference ID=\"Bookmark\" Active=\"true\" Name=\"Plug-in bookmark\" SecurityRequired=\"4\" "
          "Index=\"2\"/>");
    ASSERT_EQ(menu->Options.size(), 4u);
    EXPECT_EQ(menu->Options[2]->SecurityRequired, 4);
    // The options are not sorted in this test, so the added one is still at the end although its
    // index is 1.
    EXPECT_EQ(textOf(menu->Options[3]->Name), "Mine");
    EXPECT_EQ(menu->Options[3]->SecurityRequired, 0);
    EXPECT_EQ(menu->Options[3]->Index, 1);
}

TEST_F(MenuGroup, OverlongTextsAreCutToTheRecordField) {
    auto menu = testing::makeBookmarks();
    // Both texts are longer than the field, by 45 and by 745 characters. 255 of each are kept and
    // a zero follows at position 255; a copy without that limit would run on into the next field
    // of the record.
    const std::string longValue(300, 'v');
    const std::string longName(1000, 'n');
    apply(*menu, "<Preference ID=\"Bookmark\" Active=\"true\" Value=\"" + longValue + "\" Name=\"" + longName +
                     "\" SecurityRequired=\"0\" Index=\"2\" AddOption=\"true\"/>");
    ASSERT_EQ(menu->Options.size(), 3u);
    const OptionRecord& added = *menu->Options[2];
    EXPECT_EQ(textOf(added.Value), std::string(255, 'v'));
    EXPECT_EQ(textOf(added.Name), std::string(255, 'n'));
    EXPECT_EQ(added.Value[255], '\0');
    EXPECT_EQ(added.Name[255], '\0');
    EXPECT_EQ(textOf(added.LastText), "") << "the neighbouring field is untouched";
}

// SetPreferences is a plain function pointer and cannot carry state of its own, so what it was
// given is kept in globals.
void* gSetPreferencesArgument = nullptr;
int gSetPreferencesCalls = 0;
void recordSetPreferences(void* firstEntry) {
    gSetPreferencesArgument = firstEntry;
    ++gSetPreferencesCalls;
}

TEST_F(MenuGroup, SetPreferencesGetsTheFirstEntryOnlyWhenThereIsOne) {
    // The globals outlive a test, so they are set back before use.
    gSetPreferencesArgument = nullptr;
    gSetPreferencesCalls = 0;
    auto menu = testing::makePlaydeck();
    menu->SetPreferences = &recordSetPreferences;
    apply(*menu, "<Preference ID=\"Play\" Active=\"true\" Name=\"Play\" SecurityRequired=\"1\" Index=\"0\"/>");
    EXPECT_EQ(gSetPreferencesCalls, 1);
    ASSERT_FALSE(group_.Preferences.empty());
    // The plug-in gets the address of the stored entry and not of a copy. Stepping on from there
    // reaches the rest, as a vector keeps its elements side by side.
    EXPECT_EQ(gSetPreferencesArgument, &group_.Preferences.front());
    EXPECT_EQ(static_cast<Preference*>(gSetPreferencesArgument)->ID, "Play");
    EXPECT_FALSE(group_.Preferences.front().Attributes.has_value()) << "attribute lists are released";

    // An empty group has no first entry to point to, so the plug-in is not called and the count
    // stays at 1.
    PreferenceGroup empty;
    applyMenuGroup(empty, *menu);
    EXPECT_EQ(gSetPreferencesCalls, 1);
}

}  // namespace
}  // namespace corvane
