// Settings files as earlier versions wrote them: every name, value and text
// exactly as it was typed, nothing escaped. Whatever "<" and "&" they hold
// (and ">" in texts, where a ">" does not end a tag), such a file loads
// whole, and what it loaded loads the same again after this program has
// written it in its own way.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "settings_test_support.h"

namespace corvane {
namespace {

using testing::EmptyWindow;

// What the user typed, in the places where a typed text ends up in the file.
struct Typed {
    const char* name;
    std::string user;      // a user's name
    std::string host;      // the gateway a remembered phone came through
    std::string option;    // a plug-in option renamed in the menu editor
    std::string text;      // a text preference: the log file's name
    std::string bookmark;  // a bookmark's name
    std::string address;   // its address, and that of a site in a submenu
};

void PrintTo(const Typed& c, std::ostream* out) { *out << c.name; }

// The file, line by line and byte by byte as the writer of earlier versions
// made it for this state: CR LF line ends, TAB indents, values as they are.
std::string writtenAsTyped(const Typed& t) {
    return "<?xml version=\"1.0\">\r\n"
           "\r\n"
           "<Preferences>\r\n"
           "\t<Users>\r\n"
           "\t\t<User Name=\"" + t.user + "\" Security=\"5\" AutoLogin=\"true\" Password=\"a-digest\">\r\n"
           "\t\t\t<UID Type=\"2\" Host=\"" + t.host + "\" UID=\"cookie-digest\"/>\r\n"
           "\t\t</User>\r\n"
           "\t\t<User Name=\"bob\" Security=\"0\" AutoLogin=\"false\" Password=\"b-digest\"/>\r\n"
           "\t\t<User Name=\"SINGLE_USER\" AutoLogin=\"true\" Password=\"s-digest\"/>\r\n"
           "\t</Users>\r\n"
           "\t<Group ID=\"Vetch Corvane\">\r\n"
           "\t\t<Preference ID=\"Port\" Type=\"1\">8080</Preference>\r\n"
           "\t\t<Preference ID=\"Log file\" Type=\"2\">" + t.text + "</Preference>\r\n"
           "\t\t<Preference ID=\"Log enable\" Type=\"3\">true</Preference>\r\n"
           "\t\t<Preference ID=\"Max items\" Type=\"1\">4294967276</Preference>\r\n"
           "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n"
           "\t</Group>\r\n"
           "\t<Group ID=\"Playdeck\" Index=\"0\">\r\n"
           "\t\t<Preference ID=\"Play\" Active=\"true\" Name=\"" + t.option + "\" SecurityRequired=\"10\" Index=\"0\"/>\r\n"
           "\t\t<Preference ID=\"Volume\" Active=\"false\" Value=\"50\" Name=\"Volume\" SecurityRequired=\"-100\" "
           "Index=\"1\"/>\r\n"
           "\t</Group>\r\n"
           "\t<Group ID=\"Bookmarks\" SecurityRequired=\"50\" Active=\"false\" Index=\"1\">\r\n"
           "\t\t<Preference ID=\"Go to URL\" Active=\"true\" Name=\"Go to URL\" SecurityRequired=\"0\" Index=\"0\"/>\r\n"
           "\t\t<Preference ID=\"Sites\" Active=\"true\" Name=\"Sites\" SecurityRequired=\"0\" Index=\"1\"/>\r\n"
           "\t\t<Preference ID=\"News\" Active=\"true\" Value=\"" + t.address + "\" Submenu=\"Sites\" "
           "Name=\"News\" SecurityRequired=\"0\" Index=\"0\"/>\r\n"
           "\t\t<Preference ID=\"Bookmark\" Active=\"true\" Value=\"" + t.address + "\" Name=\"" + t.bookmark +
           "\" SecurityRequired=\"0\" Index=\"2\" AddOption=\"true\"/>\r\n"
           "\t</Group>\r\n"
           "</Preferences>";
}

std::vector<Typed> typedCases() {
    return {
        {"LessThansAndAmpersands", "Tom & Jerry <3", "gw&1<2.test", "Play & <pause", "logs/<today> & more.txt",
         "Tom & Jerry <3", "http://x.test/wap?a=1&b=<2"},
        {"GreaterThansInTheText", "carol", "wap.gw.test", "Play", "a > b >> c.txt", "Mine", "http://mine.test/"},
        {"WhatLooksLikeTags", "</User", "</Users", "<Preference ID=", "<Preference ID=x/> </Group> <b>bold</b>",
         "</Preferences", "<!-- <?xml"},
        {"AmpersandsThatStartNoEntity", "R&D &nbsp;", "&#60;gw&", "&amp Play", "&lt &gt ; &quot", "&;",
         "http://x.test/?q=&&a=&amp"},
        {"EveryValueEndingInOne", "Tom <", "<", "&", ">", "<<<", "&"},
        {"OnlyTheCharacters", "<", "&", "<&", "<>&", "&<", "<"},
    };
}

// Everything the settings file keeps, one line per item, for comparing two loads.
std::vector<std::string> stateOf(const EmptyWindow& window) {
    std::vector<std::string> state;
    auto user = [&](const UserRecord& u) {
        state.push_back("user " + u.Name + "|" + std::to_string(u.Security) + "|" + std::to_string(u.AutoLogin) + "|" +
                        u.PasswordDigest);
        for (const UidRecord& id : u.Identities) {
            state.push_back("  uid " + std::to_string(id.Type) + "|" + id.Host + "|" + id.Digest);
        }
    };
    for (const UserRecord& u : window.users) user(u);
    user(window.single);
    for (const Preference& p : window.own.Preferences) {
        state.push_back("pref " + p.ID + "|" + std::to_string(p.Type) + "|" + std::to_string(p.Integer) + "|" + p.Text +
                        "|" + std::to_string(p.Bool) + "|" + p.Binary);
    }
    for (const auto& menu : window.menus) {
        for (const std::string& line : testing::persistedState(*menu)) state.push_back(line);
    }
    return state;
}

class UnescapedValues : public testing::SettingsTest, public ::testing::WithParamInterface<Typed> {
protected:
    // Loads the settings file into a fresh window as the main window does at
    // start-up: the program's group taken as its own, every plug-in group
    // applied to its menu, the options sorted.
    EmptyWindow loadWindow() {
        EmptyWindow window;
        window.menus.push_back(testing::makePlaydeck());
        window.menus.push_back(testing::makeBookmarks());
        std::optional<std::vector<PreferenceGroup>> groups = testing::loadComplete(hostOf(window));
        if (!groups) {
            ADD_FAILURE() << "the settings file is not there";
            return window;
        }
        EXPECT_EQ(groups->size(), 3u);
        for (PreferenceGroup& group : *groups) {
            if (group.ID == kProgramGroupId) window.own = group;
            for (auto& menu : window.menus) {
                if (group.ID == menu->Name) applyMenuGroup(group, *menu);
            }
        }
        for (auto& menu : window.menus) sortOptions(*menu);
        return window;
    }
};

TEST_P(UnescapedValues, LoadWholeAndLoadTheSameAfterASave) {
    const Typed& t = GetParam();
    writeSettings(writtenAsTyped(t));
    EmptyWindow first = loadWindow();

    // Everything came, each text as typed, also what lies after the users.
    ASSERT_EQ(first.users.size(), 2u);
    EXPECT_EQ(first.users[0].Name, t.user);
    EXPECT_EQ(first.users[0].Security, 5);
    ASSERT_EQ(first.users[0].Identities.size(), 1u);
    EXPECT_EQ(first.users[0].Identities[0].Host, t.host);
    EXPECT_EQ(first.users[0].Identities[0].Digest, "cookie-digest");
    EXPECT_EQ(first.users[1].Name, "bob");
    EXPECT_EQ(first.single.PasswordDigest, "s-digest");
    EXPECT_EQ(first.own.lookup("Port").Integer, 8080);
    EXPECT_EQ(first.own.lookup("Log file").Text, t.text);
    EXPECT_EQ(first.own.lookup("Max items").Integer, -20);
    ASSERT_EQ(first.menus[0]->Options.size(), 2u);
    EXPECT_EQ(textOf(first.menus[0]->Options[0]->Name), t.option);
    EXPECT_EQ(first.menus[0]->Options[0]->SecurityRequired, 10);
    EXPECT_EQ(first.menus[0]->Options[1]->Active, 0);
    const MenuPlugin& bookmarks = *first.menus[1];
    EXPECT_FALSE(bookmarks.Active);
    EXPECT_EQ(bookmarks.SecurityRequired, 50);
    ASSERT_EQ(bookmarks.Options.size(), 3u);
    EXPECT_EQ(textOf(pageOf(*bookmarks.Options[1])->Entries[0]->Value), t.address);
    EXPECT_EQ(textOf(bookmarks.Options[2]->Name), t.bookmark);
    EXPECT_EQ(textOf(bookmarks.Options[2]->Value), t.address);
    EXPECT_EQ(bookmarks.Options[2]->AddOption, 1);

    // Written back this program's way and read again: the same in every part.
    const SaveOutcome saved = trySaveSettings(hostOf(first));
    ASSERT_TRUE(saved.Written) << saved.Problem;
    EmptyWindow second = loadWindow();
    EXPECT_EQ(stateOf(second), stateOf(first));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnescapedValues, ::testing::ValuesIn(typedCases()),
                         [](const ::testing::TestParamInfo<Typed>& info) { return info.param.name; });

}  // namespace
}  // namespace corvane
