// Playdeck: a menu plug-in that lets the phone drive the PC's media player.
// It finds the player's top-level window and sends it the player's menu
// commands, and starts the player's program; what the phone sees follows
// whether the player runs at the moment of each request.

#include <cstring>
#include <string>

#include "menu_plugin_abi.h"
#include "platform/find_window.h"
#include "platform/shell_execute.h"
#include "player_window.h"

namespace {

using namespace corvane::playdeck;

constexpr const char* kPluginName = "Playdeck";
constexpr const char* kDescription = "Allows access to Windows Playdeck functions.";
constexpr int kOptionCount = 10;

// PluginCode of each option: its position in the array.
enum Code : int32_t {
    kNextCode = 0,
    kPreviousCode = 1,
    kVolumeUpCode = 2,
    kVolumeDownCode = 3,
    kPlayPauseCode = 4,
    kStopCode = 5,
    kSleepCode = 6,
    kOpenCode = 7,
    kCloseCode = 8,
    kPlaylistsCode = 9,
};

// Everything the plug-in hands the program lives here, so that it stays
// valid until the next call, as the interface requires.
OptionRecord options[kOptionCount];
OptionRecord playlistTemplate;
SubmenuDefinition playlists;
constexpr std::size_t kTextBuffer = 256;
char phoneText[kTextBuffer];
// "Open Playdeck" waiting for the player's window.
PlayerOpening opening;

std::string fieldText(const char (&field)[CV_TEXT_FIELD]) { return std::string(field, strnlen(field, CV_TEXT_FIELD)); }

void fillOption(Code code, const char* id, const char* name, const char* value, int32_t phoneKind, int32_t valueKind) {
    OptionRecord& option = options[code];
    cvResetOptionRecord(&option);
    cvSetTextField(option.ID, id);
    cvSetTextField(option.Name, name);
    cvSetTextField(option.Value, value);
    option.PhoneKind = phoneKind;
    option.ValueKind = valueKind;
    option.PluginCode = code;
}

void fillPlaylistTemplate() {
    cvResetOptionRecord(&playlistTemplate);
    cvSetTextField(playlistTemplate.ID, "Playlist name");
    cvSetTextField(playlistTemplate.Name, "Playlist");
    playlistTemplate.FileFilter = "Playlist Files (*.m3u, *.pls)|*.m3u;*.pls|All Files (*.*)|*.*||";
    playlistTemplate.AddCaption = "Add a playlist";
    playlistTemplate.PhoneKind = CV_PHONE_PLAIN;
    playlistTemplate.ValueKind = CV_VALUE_FILE;
    playlistTemplate.Index = 0;
}

void fillPlaylists() {
    std::memset(&playlists, 0, sizeof playlists);
    playlists.Entries = nullptr;
    playlists.EntryCount = 0;
    playlists.AddTemplate = playlistTemplate;
    playlists.CanAdd = 1;
    playlists.FirstUserOption = 0;  // every stored playlist is the user's and removable
    playlists.SecurityRequired = -1;
    playlists.Name = "";
    playlists.Active = 0;
}

void fillOptions() {
    fillOption(kNextCode, "Next Track", "Track +", "", CV_PHONE_PLAIN, CV_VALUE_NONE);
    fillOption(kPreviousCode, "Previous Track", "Track -", "", CV_PHONE_PLAIN, CV_VALUE_NONE);
    fillOption(kVolumeUpCode, "Volume Up", "Volume +", "10", CV_PHONE_PLAIN, CV_VALUE_NUMBER);
    fillOption(kVolumeDownCode, "Volume Down", "Volume -", "10", CV_PHONE_PLAIN, CV_VALUE_NUMBER);
    fillOption(kPlayPauseCode, "Play|Pause", "Play|Pause", "", CV_PHONE_PLAIN, CV_VALUE_NONE);
    fillOption(kStopCode, "Stop", "Stop", "", CV_PHONE_PLAIN, CV_VALUE_NONE);
    fillOption(kSleepCode, "Sleep", "Sleep", "30", CV_PHONE_PLAIN, CV_VALUE_NUMBER);
    fillOption(kOpenCode, "Open Playdeck", "Open Playdeck", "", CV_PHONE_PLAIN, CV_VALUE_NONE);
    fillOption(kCloseCode, "Close Playdeck", "Close Playdeck", "", CV_PHONE_PLAIN, CV_VALUE_NONE);
    // Switched on and off together with "Open Playdeck" in the menu editor.
    options[kCloseCode].LinkedIndex = kOpenCode;
    fillOption(kPlaylistsCode, "Playlist", "Playlists", "", CV_PHONE_SUBMENU, CV_VALUE_SUBMENU);
    options[kPlaylistsCode].SubmenuList = &playlists;
}

// "Volume + 10%": the name, one blank, the value and the percent sign. When
// that does not fit the buffer the name is cut, so that the phone still
// sees the value; only a value too long by itself is cut too.
const char* volumeText(const OptionRecord& option) {
    const std::string tail = " " + fieldText(option.Value) + "%";
    std::string text = fieldText(option.Name);
    if (tail.size() < kTextBuffer) {
        text = text.substr(0, kTextBuffer - 1 - tail.size()) + tail;
    } else {
        text = (text + tail).substr(0, kTextBuffer - 1);
    }
    std::memcpy(phoneText, text.c_str(), text.size() + 1);
    return phoneText;
}

// The playlist's path as the player's one parameter: in double quotes, with
// a double quote or trailing backslash inside escaped the way the player's
// command line is split, so no path can become more than one argument.
std::string playlistParameter(const std::string& path) {
    const std::string quoted = platform::quoteArgument(path);
    return quoted.front() == '"' ? quoted : "\"" + quoted + "\"";
}

platform::WPARAM commandOf(int32_t code) {
    switch (code) {
        case kNextCode: return kNextTrack;
        case kPreviousCode: return kPreviousTrack;
        case kVolumeUpCode: return kVolumeUp;
        case kVolumeDownCode: return kVolumeDown;
        case kPlayPauseCode: return kPlayPause;
        case kStopCode: return kStop;
        default: return 0;
    }
}

}  // namespace

CORVANE_EXPORT void Initialize(PluginInfo* info) {
    if (info == nullptr) return;
    info->kind = CV_PLUGIN_KIND_MENU;
    info->name = kPluginName;
    info->description = kDescription;
}

CORVANE_EXPORT void RemoteInit(MenuDefinition* definition) {
    fillPlaylistTemplate();
    fillPlaylists();
    fillOptions();
    if (definition == nullptr) return;
    definition->Options = options;
    definition->OptionCount = kOptionCount;
    definition->MenuName = kPluginName;
    // AddTemplate, CanAdd and FirstUserOption stay as the program set them:
    // no options can be added at the top of this menu.
}

CORVANE_EXPORT const char* GetPhoneText(OptionRecord* option) {
    if (option == nullptr) return nullptr;
    const bool running = findPlayer() != 0;
    if (option->Submenu[0] != '\0') return option->Name;  // a stored playlist
    if (!running) return option->PluginCode == kOpenCode ? option->Name : nullptr;
    switch (option->PluginCode) {
        case kVolumeUpCode:
        case kVolumeDownCode: return volumeText(*option);
        case kNextCode:
        case kPreviousCode:
        case kPlayPauseCode:
        case kStopCode:
        case kSleepCode:
        case kCloseCode:
        case kPlaylistsCode: return option->Name;
        default: return nullptr;  // "Open Playdeck" is hidden while the player runs
    }
}

CORVANE_EXPORT ExecuteResult* Execute(OptionRecord* option, PostedField* /*fields*/) {
    if (option == nullptr) return nullptr;
    const platform::Hwnd player = findPlayer();
    if (option->Submenu[0] != '\0') {
        // A stored playlist starts the player with it, running or not (a
        // running player takes the playlist over).
        const std::string path = fieldText(option->Value);
        if (!path.empty()) startPlayer(kPlayerProgram, playlistParameter(path).c_str());
        return nullptr;
    }
    if (player != 0) {
        if (option->PluginCode == kCloseCode) {
            platform::sendWindowMessage(player, platform::WM_CLOSE, 0, 0);
        } else if (const platform::WPARAM command = commandOf(option->PluginCode)) {
            // A volume option sends its command once; its value is only shown.
            platform::sendWindowMessage(player, platform::WM_COMMAND, command, 0);
        }
        // Sleep, "Open Playdeck" and the Playlists option send nothing.
        return nullptr;
    }
    // The phone's reply waits until the player's window is there (or the
    // looking gives up); other phones are served meanwhile.
    if (option->PluginCode == kOpenCode) opening.open();
    return nullptr;
}
