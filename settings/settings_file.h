#pragma once
// Preferences.xml: all persistent state of the program. It is read once at
// start-up and written whole, together with the autostart entry, when the
// Options dialog applies its changes and when the main window closes.

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "menu/menu_tree.h"
#include "settings/preferences.h"
#include "settings/shared_file_guard.h"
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

// Why a settings file that is there did not load completely.
struct SettingsDamage {
    int Line = 0;          // where in the file the problem is; 0 when it could not be read at all
    std::string Problem;   // what is wrong there
    // Where the file's bytes were kept before anything could write over the
    // file; empty when no copy could be made, and then CopyError says why
    // (unless the file could not be read at all).
    std::string CopyPath;
    bool CopyExisted = false;  // an earlier start had kept the same bytes there
    std::string CopyError;
};

struct LoadedSettings {
    // The preference groups read, for the main window to apply.
    std::vector<PreferenceGroup> Groups;
    // Set when the file did not load completely. Reading stops at the first
    // problem: the users and groups then hold what came before it, each
    // record read whole, and nothing of the rest.
    std::optional<SettingsDamage> Damage;
    // The file as it was read (empty when it could not be read).
    std::string Bytes;
};

// Reads the file: users go straight into the host's user list and single
// user; the preference groups (the program's own and one per plug-in) are
// returned for the main window to apply. Nothing only when there is no file
// (a first start). A file that is there counts as damaged when it cannot be
// read, does not begin with the tags ?xml and Preferences, holds a NUL byte,
// ends before </Preferences>, has a tag that ran on into the next line
// because its own was cut off (a "<" outside its quoted values), a User, UID,
// Group or Preference tag that does not read whole (a ">" in a value ends the
// tag early, a stray quote, an attribute these tags always carry missing) or
// a typed preference value cut from its end tag. Values may hold a raw "<"
// or "&": earlier versions wrote names as they were typed. A damaged file is copied aside at once (see
// damagedCopyName) and left where it is; other tags are ignored, as are
// identities and preferences without an owner.
std::optional<LoadedSettings> loadSettings(const SettingsHost& host);

// The name a damaged settings file is kept under: "Preferences.xml.damaged-"
// followed by the local time as YYYYMMDD-HHMMSS, which sorts by time. When
// that name is taken, "-2", "-3" ... follow it.
std::string damagedCopyName(std::time_t when);

// "line 7: the User tag has no Password attribute", or the reason a file
// could not be read at all.
std::string describeDamage(const SettingsDamage& damage);

// Removes what interrupted saves left beside the settings file (beside the
// file its link leads to, when it is one): the named temporary files of this
// program, and files named "Preferences.xml." + six letters and digits that
// earlier versions used, as far as those are plainly cut-off settings texts
// (a complete one may be somebody's copy and stays). How many went.
int removeInterruptedSaves(const std::string& programFolder);

// Applies a loaded plug-in group to its menu: the menu-level settings, then
// every option preference in file order (user-added options are created from
// the template, the plug-in's options get their stored state), then the
// plug-in's SetPreferences with the group's first entry when there is one.
// The group's attribute lists are released afterwards.
void applyMenuGroup(PreferenceGroup& group, MenuPlugin& menu);

// The preference that stores one option's state.
Preference optionPreference(const OptionRecord& option);

// What a save did, in words the desktop user can act on.
struct SaveOutcome {
    // Preferences.xml now holds the settings in memory.
    bool Written = false;
    // Why it was not written ("/opt/Corvane/Preferences.xml is read-only");
    // the previous file is then left as it was.
    std::string Problem;
    // Set when the file was written but the autostart entry could not be
    // made or removed as "Autorun" asks.
    std::string AutostartProblem;
};

// The whole file as a save would write it now.
std::string settingsFileText(const SettingsHost& host);

// Writes the whole file, then, once it is written, sets or deletes the
// autostart entry as the program group's "Autorun" says; "Autorun" itself
// never goes into the file. A settings file that is read-only is left as it
// is: its owner made it so, and replacing it by a rename would go around that.
//
// With a guard (a run that may share the file with another copy, see
// shared_file_guard.h): settings still as the guard saw them are not
// written at all, which counts as saved; changed ones are written only
// over the file the guard saw, and otherwise the file stays as the other
// copy left it (Problem says so). A file written becomes the guard's.
SaveOutcome trySaveSettings(const SettingsHost& host, SharedFileGuard* guard = nullptr);

// trySaveSettings for callers that only need to know whether the file was written.
bool saveSettings(const SettingsHost& host);

}  // namespace corvane
