// The built Playdeck plug-in, loaded the way the program loads it, against
// a stand-in player running as a separate process.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "menu_plugin_abi.h"
#include "platform/dynamic_library.h"
#include "platform/find_window.h"
#include "platform/message_loop.h"
#include "platform/message_types.h"
#include "platform/reply_hold.h"
#include "stand_in_process.h"

namespace {

namespace fs = std::filesystem;
using playdeck_test::PrivateRuntime;
using playdeck_test::Record;

// The plug-in's handle and the four entry points the tests call directly, without any host program
// between them.
struct Plugin {
    platform::LibraryHandle library = nullptr;
    InitializeProc initialize = nullptr;
    RemoteInitProc remoteInit = nullptr;
    GetPhoneTextProc phoneText = nullptr;
    ExecuteProc execute = nullptr;
};

// The static local runs its loader once, so the tests of a process share one loaded library.
// Nothing here unloads it, and whatever state the plug-in keeps carries over from one test to the
// next.
Plugin& plugin() {
    static Plugin loaded = [] {
        Plugin p;
        p.library = platform::loadLibrary(PLAYDECK_PLUGIN_PATH);
        p.initialize = platform::findExportAs<InitializeProc>(p.library, "Initialize");
        p.remoteInit = platform::findExportAs<RemoteInitProc>(p.library, "RemoteInit");
        p.phoneText = platform::findExportAs<GetPhoneTextProc>(p.library, "GetPhoneText");
        p.execute = platform::findExportAs<ExecuteProc>(p.library, "Execute");
        return p;
    }();
    return loaded;
}

// The plug-in hides an option by returning null. Mapping that to "<hidden>" lets one string
// comparison check both visibility and text, and the copy frees the result from the lifetime of
// the plug-in's buffer.
std::string text(OptionRecord& record) {
    const char* shown = plugin().phoneText(&record);
    return shown != nullptr ? shown : "<hidden>";
}

// Gives a test fresh copies of the plug-in's options, an own runtime folder and record file, and
// an empty player folder. The environment is set before any player starts, because a process takes
// its environment over when it is started.
class PlaydeckPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(plugin().library, nullptr) << platform::lastLibraryError();
        ASSERT_NE(plugin().execute, nullptr);
        ASSERT_NE(plugin().phoneText, nullptr);
        // The first test expects CanAdd 9 and FirstUserOption -1 after remoteInit, the same values
        // as the last two here.
        definition = MenuDefinition{nullptr, 0, nullptr, nullptr, 9, -1};
        plugin().remoteInit(&definition);
        // Must stop the set-up on a mismatch, since the next line reads exactly ten entries.
        ASSERT_EQ(definition.OptionCount, 10);
        // Tests change Name and Value in these copies, which leaves the plug-in's own table alone
        // for the next test. The copy is shallow: options[9].SubmenuList still points at the
        // plug-in's page.
        for (int i = 0; i < 10; ++i) options[i] = definition.Options[i];
        // Comes before the record and the Windows root, which both lie in its folder.
        runtime = std::make_unique<PrivateRuntime>();
        record = std::make_unique<Record>(runtime->folder() + "/record.txt");
        // Players the plug-in starts inherit these.
        setenv("PLAYDECK_STAND_IN_RECORD", record->path().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        windowsRoot = runtime->folder() + "/windows";
        // The Unix form of the player's place on drive C, below a root that CORVANE_WINDOWS_ROOT
        // names. It stays empty until installPlayer is called, so by default there is no program
        // here to start.
        playerFolder = windowsRoot + "/c/Program Files/Windows Playdeck";
        fs::create_directories(playerFolder);
        setenv("CORVANE_WINDOWS_ROOT", windowsRoot.c_str(), 1);
    }

    void TearDown() override {
        // Signals the players the plug-in started too, which are not in children. It has to come
        // before the waits: a player that is still running would otherwise use up the full timeout
        // of waitForEnd before being killed.
        record->endStarters();
        for (pid_t child : children) playdeck_test::waitForEnd(child);
        unsetenv("CORVANE_WINDOWS_ROOT");
    }

    // A stand-in started by the test; waits until its window can be found.
    void startPlayer(const std::string& title, const std::string& className = "") {
        std::map<std::string, std::string> environment{{"PLAYDECK_STAND_IN_TITLE", title}};
        if (!className.empty()) environment["PLAYDECK_STAND_IN_CLASS"] = className;
        const std::size_t before = record->starters().size();
        children.push_back(playdeck_test::startProcess(STAND_IN_PLAYER, {}, environment));
        ASSERT_TRUE(waitForReadyCount(before + 1)) << "the stand-in did not come up";
    }

    bool waitForReadyCount(std::size_t count) {
        for (int look = 0; look < 750; ++look) {
            std::size_t ready = 0;
            for (const std::string& line : record->lines()) ready += line == "ready" ? 1 : 0;
            if (ready >= count) return true;
            usleep(20'000);
        }
        return false;
    }

    // The stand-in installed where the plug-in starts the player from.
    void installPlayer(const char* program) {
        fs::create_symlink(STAND_IN_PLAYER, playerFolder + "/" + program);
    }

    // A stored playlist as the program keeps it: a copy of the template in the submenu.
    OptionRecord playlist(const char* name, const char* path) const {
        // The template has PluginCode 0, the same as "Next Track". Submenu is set to "Playlist",
        // the ID of option 9, and sets the stored record apart from that option.
        const auto* page = static_cast<const SubmenuDefinition*>(options[9].SubmenuList);
        OptionRecord stored = page->AddTemplate;
        std::snprintf(stored.Submenu, sizeof stored.Submenu, "%s", "Playlist");
        std::snprintf(stored.Name, sizeof stored.Name, "%s", name);
        std::snprintf(stored.Value, sizeof stored.Value, "%s", path);
        stored.AddOption = 1;
        stored.Index = 0;
        return stored;
    }

    // Passes a field list holding nothing but the null pair, and expects null back, which the
    // tests take as the normal answer.
    void pick(OptionRecord& option) {
        PostedField none[] = {{nullptr, nullptr}};
        EXPECT_EQ(plugin().execute(&option, none), nullptr);
    }

    // Picks "Open Playdeck" as the program does for a phone, inside a reply
    // hold scope; the hold the plug-in took, 0 when it took none.
    platform::ReplyHold pickOpen() {
        // Has to be alive while the option is picked, since it collects the holds taken during its
        // lifetime. The hold returned may still be pending when the scope ends; waitForRelease
        // deals with it later.
        const platform::ReplyHoldScope scope;
        pick(options[7]);
        EXPECT_EQ(scope.holds().size(), 1u);
        return scope.holds().empty() ? 0 : scope.holds().front();
    }

    // Handles this thread's messages (the plug-in's timers) until every one
    // of holds is released; false when that took longer than timeoutMs.
    bool waitForRelease(std::vector<platform::ReplyHold> holds, int timeoutMs) {
        // Set before any message is handled, so that a release during the wait is not missed.
        // holds is this function's own copy and shrinks as releases come in; an empty list ends
        // the wait.
        platform::setReplyReleaseHandler([&holds](platform::ReplyHold hold) { std::erase(holds, hold); });
        const bool released = platform::processMessagesUntil([&holds] { return holds.empty(); }, timeoutMs);
        // The handler refers to the local holds, so it must be gone before this function returns.
        platform::setReplyReleaseHandler(nullptr);
        return released;
    }

    MenuDefinition definition{};
    OptionRecord options[10]{};
    // Declared before record and therefore destroyed after it; its destructor removes the folder
    // with the record file in it.
    std::unique_ptr<PrivateRuntime> runtime;
    std::unique_ptr<Record> record;
    std::string windowsRoot;
    std::string playerFolder;
    // Players started by the test itself, which TearDown has to reap. A test that has already
    // waited for one must take it out again.
    std::vector<pid_t> children;
};

TEST_F(PlaydeckPlugin, ReportsItselfAndDeclaresItsTenOptions) {
    // Starts with a kind of -1 and empty texts, so the values checked below can only come from
    // initialize.
    PluginInfo info{-1, "", ""};
    plugin().initialize(&info);
    EXPECT_EQ(info.kind, 3);
    EXPECT_STREQ(info.name, "Playdeck");
    EXPECT_STREQ(info.description, "Allows access to Windows Playdeck functions.");

    EXPECT_STREQ(definition.MenuName, "Playdeck");
    EXPECT_EQ(definition.AddTemplate, nullptr);
    EXPECT_EQ(definition.CanAdd, 9);
    EXPECT_EQ(definition.FirstUserOption, -1);

    struct Expected {
        const char* id;
        const char* name;
        const char* value;
        int32_t phoneKind;
        int32_t valueKind;
    };
    // Indexed by PluginCode, which equals the option's position. The three options with a number
    // as value (Volume Up, Volume Down and Sleep) have valueKind 1, and the submenu entry has 64
    // for both kinds.
    const Expected expected[10] = {
        {"Next Track", "Track +", "", 16, 16},       {"Previous Track", "Track -", "", 16, 16},
        {"Volume Up", "Volume +", "10", 16, 1},      {"Volume Down", "Volume -", "10", 16, 1},
        {"Play|Pause", "Play|Pause", "", 16, 16},    {"Stop", "Stop", "", 16, 16},
        {"Sleep", "Sleep", "30", 16, 1},             {"Open Playdeck", "Open Playdeck", "", 16, 16},
        {"Close Playdeck", "Close Playdeck", "", 16, 16}, {"Playlist", "Playlists", "", 64, 64},
    };
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(options[i].ID, expected[i].id);
        EXPECT_STREQ(options[i].Name, expected[i].name);
        EXPECT_STREQ(options[i].Value, expected[i].value);
        EXPECT_EQ(options[i].PhoneKind, expected[i].phoneKind);
        EXPECT_EQ(options[i].ValueKind, expected[i].valueKind);
        EXPECT_EQ(options[i].PluginCode, i);
        EXPECT_EQ(options[i].SecurityRequired, 100);
        EXPECT_EQ(options[i].Active, 1);
        EXPECT_EQ(options[i].Index, -1);
        // "Close Playdeck" (8) is linked to "Open Playdeck" (7); the others have no link.
        EXPECT_EQ(options[i].LinkedIndex, i == 8 ? 7 : -1);
        EXPECT_STREQ(options[i].Submenu, "");
        EXPECT_EQ(options[i].SubmenuList != nullptr, i == 9);
    }

    // Option 9 carries a page that starts without entries and holds a template for those the user
    // adds.
    const auto* page = static_cast<const SubmenuDefinition*>(options[9].SubmenuList);
    EXPECT_EQ(page->Entries, nullptr);
    EXPECT_EQ(page->EntryCount, 0);
    EXPECT_EQ(page->CanAdd, 1);
    EXPECT_EQ(page->FirstUserOption, 0);
    EXPECT_EQ(page->SecurityRequired, -1);
    EXPECT_STREQ(page->Name, "");
    EXPECT_EQ(page->Active, 0);
    const OptionRecord& added = page->AddTemplate;
    EXPECT_STREQ(added.ID, "Playlist name");
    EXPECT_STREQ(added.Name, "Playlist");
    EXPECT_STREQ(added.Value, "");
    EXPECT_STREQ(added.FileFilter, "Playlist Files (*.m3u, *.pls)|*.m3u;*.pls|All Files (*.*)|*.*||");
    EXPECT_STREQ(added.AddCaption, "Add a playlist");
    EXPECT_EQ(added.PhoneKind, 16);
    EXPECT_EQ(added.ValueKind, 32);
    EXPECT_EQ(added.Index, 0);
    EXPECT_EQ(added.PluginCode, 0);
    EXPECT_EQ(added.SecurityRequired, 100);
    EXPECT_EQ(added.Active, 1);
}

// "Open Playdeck" is left out of the picks, because it is the one meant to start a player.
TEST_F(PlaydeckPlugin, WithoutThePlayerOnlyOpenPlaydeckAndStoredPlaylistsAreShownAndNothingIsSent) {
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(text(options[i]), i == 7 ? "Open Playdeck" : "<hidden>") << i;
    }
    OptionRecord party = playlist("Party", "/music/party.m3u");
    EXPECT_EQ(text(party), "Party");
    // A player that comes up later must not get what was picked before.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 8, 9}) pick(options[i]);
    startPlayer("Windows Playdeck");
    EXPECT_TRUE(record->messages().empty());
}

TEST_F(PlaydeckPlugin, ARunningPlayerGetsEachCommandOnceAndSleepSendsNothing) {
    startPlayer("Windows Playdeck");
    const char* shown[10] = {"Track +", "Track -",  "Volume + 10%",   "Volume - 10%",   "Play|Pause",
                             "Stop",    "Sleep",    "<hidden>",       "Close Playdeck", "Playlists"};
    // The volume texts join Name, Value and a percent sign: "Volume +" and "10" give "Volume +
    // 10%".
    for (int i = 0; i < 10; ++i) EXPECT_EQ(text(options[i]), shown[i]) << i;

    // The PC user's value changes the text only; the command is still sent once.
    std::snprintf(options[2].Value, sizeof options[2].Value, "%s", "5");
    EXPECT_EQ(text(options[2]), "Volume + 5%");

    // Nine picks lead to six commands. Sleep, "Open Playdeck" with a player running, and the
    // submenu entry itself add no line.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 9}) pick(options[i]);
    const std::vector<std::string> expected{"command 32811 0", "command 32810 0", "command 32815 0",
                                            "command 32816 0", "command 32808 0", "command 32809 0"};
    // Compared without waiting, so a command has to be recorded by the time execute returns. The
    // order is that of the picks, option 0 giving 32811.
    EXPECT_EQ(record->messages(), expected);

    pick(options[8]);
    ASSERT_TRUE(record->waitFor("close"));
    // A status of 0 shows that the player ended by itself after the close message and was not
    // killed by a signal.
    ASSERT_EQ(playdeck_test::waitForEnd(children.back()), 0);
    // The process has been reaped, so TearDown must not wait for its id again.
    children.pop_back();
    EXPECT_EQ(text(options[0]), "<hidden>");
    EXPECT_EQ(text(options[7]), "Open Playdeck");
}

// The class alone is enough here, as the title matches nothing the plug-in looks for.
TEST_F(PlaydeckPlugin, AWindowOfClassPlaydeck2WithoutTheTitleCountsAsThePlayer) {
    startPlayer("Some other title", "Playdeck 2");
    EXPECT_EQ(text(options[4]), "Play|Pause");
    EXPECT_EQ(text(options[7]), "<hidden>");
    pick(options[4]);
    EXPECT_EQ(record->messages(), std::vector<std::string>{"command 32808 0"});
}

// The counterpart of the test above: "Playdeck 2" counts as a class name but not as a title.
TEST_F(PlaydeckPlugin, AWindowOnlyTitledPlaydeck2IsNoPlayerForTheCommands) {
    startPlayer("Playdeck 2");
    EXPECT_EQ(text(options[4]), "<hidden>");
    pick(options[4]);
    EXPECT_TRUE(record->messages().empty());
}

TEST_F(PlaydeckPlugin, AVolumeTextTooLongForTheBufferKeepsItsValueAndPercentSign) {
    startPlayer("Windows Playdeck");
    // Fills the name to 255 characters plus the terminator. With " 10%" added the text would need
    // 259 characters, but 255 come back: the name is cut to 251 and the four characters of the
    // value part stay whole.
    std::memset(options[3].Name, 'N', 255);
    options[3].Name[255] = '\0';
    const std::string shown = text(options[3]);
    EXPECT_EQ(shown.size(), 255u);
    EXPECT_EQ(shown.substr(shown.size() - 4), " 10%");
    EXPECT_EQ(shown.substr(0, 251), std::string(251, 'N'));
}

// The parameter tells whether a player is already running when the playlist is picked.
class PlaylistStart : public PlaydeckPlugin, public ::testing::WithParamInterface<bool> {};

TEST_P(PlaylistStart, StartsThePlayerWithTheWholePathInDoubleQuotes) {
    const bool playerRuns = GetParam();
    installPlayer("wmplayer.exe");
    if (playerRuns) startPlayer("Windows Playdeck");
    const std::size_t before = record->starters().size();

    // Picked first, so that a start caused by the empty path would add to the count checked below.
    OptionRecord empty = playlist("Nothing", "");
    pick(empty);
    OptionRecord party = playlist("Party", "/home/me/My Music/Party \"Mix\".m3u");
    pick(party);
    // With a player already running its own "start " line satisfies the first wait at once; the
    // ready count is what waits for the new process.
    ASSERT_TRUE(record->waitFor("start ") && waitForReadyCount(before + 1));
    const std::vector<std::string> lines = record->lines();
    std::vector<std::string> starts;
    for (const std::string& line : lines) {
        // Cuts off "start " and the process id, which differs from run to run: the search from
        // position 6 finds the space behind the id, so "start 4711 1 [a]" becomes "1 [a]".
        if (line.rfind("start ", 0) == 0) starts.push_back(line.substr(line.find(' ', 6) + 1));
    }
    ASSERT_EQ(starts.size(), before + 1);
    // One argument, quotes inside the path included; the empty playlist started nothing.
    EXPECT_EQ(starts.back(), "1 [/home/me/My Music/Party \"Mix\".m3u]");
    EXPECT_TRUE(record->messages().empty());
}

// Runs the test twice, with false and with true.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutPlayer, PlaylistStart, ::testing::Bool());

TEST_F(PlaydeckPlugin, OpenPlaydeckStartsThePlayerAndReturnsOnceItsWindowIsThere) {
    installPlayer("wmplayer.exe");
    ASSERT_TRUE(waitForRelease({pickOpen()}, 15000));
    ASSERT_EQ(record->starters().size(), 1u);
    EXPECT_NE(platform::findWindow(nullptr, "Windows Playdeck"), 0u);
    EXPECT_EQ(text(options[7]), "<hidden>");
    EXPECT_EQ(text(options[0]), "Track +");
}

TEST_F(PlaydeckPlugin, OpenPlaydeckFallsBackToTheOlderPlayerAfterTheFirstWait) {
    installPlayer("mplayer2.exe");  // wmplayer.exe is missing
    // Allows more time than the test above, because the wait for the first player has to run out
    // before the older one is started.
    ASSERT_TRUE(waitForRelease({pickOpen()}, 25000));
    ASSERT_EQ(record->starters().size(), 1u);
    EXPECT_NE(platform::findWindow(nullptr, "Playdeck 2"), 0u);
    // Found by title, but it is no player: it has neither the title nor the class.
    EXPECT_EQ(text(options[7]), "Open Playdeck");
}

TEST_F(PlaydeckPlugin, OpenPlaydeckHoldsTheReplyWhileItWaitsAndASecondOneStartsNoSecondPlayer) {
    installPlayer("wmplayer.exe");
    // The player inherits the delay when it is started, which has to happen inside pickOpen as the
    // variable is removed right after. The 1.5 seconds leave time for the second pick before a
    // window exists.
    setenv("PLAYDECK_STAND_IN_DELAY_MS", "1500", 1);
    const platform::ReplyHold first = pickOpen();
    unsetenv("PLAYDECK_STAND_IN_DELAY_MS");
    // The call returned at once: the player is not up yet, and the reply is held.
    ASSERT_NE(first, 0u);
    EXPECT_EQ(text(options[7]), "Open Playdeck");
    const platform::ReplyHold second = pickOpen();
    ASSERT_NE(second, 0u);
    // Two waiting phones need separate holds, so that each reply can be let go by itself.
    EXPECT_NE(second, first);

    ASSERT_TRUE(waitForRelease({first, second}, 15000));
    EXPECT_NE(platform::findWindow(nullptr, "Windows Playdeck"), 0u);
    EXPECT_EQ(record->starters().size(), 1u);
    EXPECT_EQ(text(options[0]), "Track +");
}

TEST_F(PlaydeckPlugin, OpenPlaydeckWithoutAWaitingPhoneTakesNoHoldAndStillOpensThePlayer) {
    installPlayer("wmplayer.exe");
    pick(options[7]);  // as the menu editor tries it out: no reply to hold
    // Messages have to be handled here, since opening goes on after the pick has returned; the
    // window is looked for until it appears.
    EXPECT_TRUE(platform::processMessagesUntil(
        [] { return platform::findWindow(nullptr, "Windows Playdeck") != 0; }, 15000));
    EXPECT_EQ(record->starters().size(), 1u);
}

}  // namespace
