#pragma once
// Preferences.xml: all persistent state of the program. It is read once at
// start-up and written whole, together with the autostart entry, when the
// Options dialog applies its changes and when the main window closes.

#include <optional>
#include <string>
#include <vector>

#include "menu/menu_tree.h"
#include "settings/preferences.h"
#include "settings/user_record.h"

namespace corvane {

inline constexpr const char* kSettingsFileName = "Preferences.xml";
// The autostart entry the "Autorun" preference stands for.
inline constexpr const char* kAutostartEntryName = "Corvane";

// What the main window lends the settings file while it reads or writes.
struct SettingsHost {
    std::string ProgramFolder;    // where Preferences.xml lies
    std::string ExecutablePath;   // what the autostart entry starts
    std::vector<UserRecord>& Users;
    UserRecord& SingleUser;
    PreferenceGroup& ProgramGroup;  // "Vetch Corvane"
    MenuList& Menus;
};

// Program folder + "/Preferences.xml".
std::string settingsFilePath(const std::string& programFolder);

// Reads the file: users go straight into the host's user list and single
// user; the preference groups (the program's own and one per plug-in) are
// returned for the main window to apply. Nothing only when the file cannot be
// opened; a file that does not start with the expected two tags loads nothing
// and still counts as read.
std::optional<std::vector<PreferenceGroup>> loadSettings(const SettingsHost& host);

// Applies a loaded plug-in group to its menu: the menu-level settings, then
// every option preference in file order (user-added options are created from
// the template, the plug-in's options get their stored state), then the
// plug-in's SetPreferences with the group's first entry when there is one.
// The group's attribute lists are released afterwards.
void applyMenuGroup(PreferenceGroup& group, MenuPlugin& menu);

// The preference that stores one option's state.
Preference optionPreference(const OptionRecord& option);

// Sets or deletes the autostart entry as the program group's "Autorun" says,
// then writes the whole file; "Autorun" itself never goes into the file.
// False when the file could not be written, in which case the previous file
// is left as it was.
bool saveSettings(const SettingsHost& host);

}  // namespace corvane
