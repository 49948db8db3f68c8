#pragma once
// Where the program's files lie, decided by how the program is laid out and
// never by whether a folder happens to be writable (root can write /usr/bin).
//
// - Beside the executable: its Plugins/ folder lies next to it (the build
//   folder build/bin/, a portable copy). Everything is in that folder, as
//   on the system the program was first written for: plug-ins, images,
//   help pages, Preferences.xml, the HTTPS certificate and the default log.
// - Installed: no Plugins/ beside the executable, which lies in a folder
//   named bin/ with ../lib/corvane/Plugins/ next to it. The program's own
//   files are under the prefix (lib/corvane/ for the plug-ins,
//   share/corvane/ for images, help pages and the player bridge's root);
//   the user's go to the XDG base directories: settings and certificate in
//   $XDG_CONFIG_HOME/corvane/ (~/.config/corvane/), the default log file in
//   $XDG_STATE_HOME/corvane/ (~/.local/state/corvane/).
// - Anything else counts as beside the executable, as it always did.

#include <string>

namespace platform {

struct ProgramLayout {
    bool Installed = false;
    std::string ProgramFolder;   // the executable's folder
    std::string LibraryFolder;   // the folder whose Plugins/ are loaded
    std::string DataFolder;      // Images/, QuickStart.htm, WhatsNew.htm, windows/
    std::string SettingsFolder;  // Preferences.xml and the HTTPS certificate and key
    std::string LogFolder;       // the default log file, and a log file named without a folder

    // Every file in folder, as beside the executable.
    static ProgramLayout beside(const std::string& folder);
};

// The variables of the XDG base directories the layout reads, as set
// ("" when unset); home stands for HOME.
struct BaseDirectories {
    std::string Home;
    std::string ConfigHome;  // XDG_CONFIG_HOME
    std::string StateHome;   // XDG_STATE_HOME
};

// The layout of a program whose executable lies in executableFolder. A
// variable that is empty or holds a relative path counts as unset, and its
// default under Home is used; without a Home the password database's home
// folder stands in.
ProgramLayout programLayoutFor(const std::string& executableFolder, const BaseDirectories& directories);

// The running program's layout: its executable and its environment.
ProgramLayout programLayout();

// Makes the folders the user's files go to in the installed layout, each
// missing folder on the way with mode 0700, as the XDG base directories
// ask; "" when they are there, else what could not be made and why.
// Beside the executable nothing is made.
std::string makeUserFolders(const ProgramLayout& layout);

// One line for the start-up: which folder the program keeps its files in.
std::string describeLayout(const ProgramLayout& layout);

}  // namespace platform
