#pragma once
// Where the program lives (stands in for GetModuleFileName), and where its
// own files lie: the plug-ins, the images served to phones, the help pages
// and the Windows-path root.
//
// Two layouts, told apart by what lies around the executable, never by
// what happens to be writable:
// - the program folder (the build's bin/, a copied folder): a Plugins
//   folder beside the executable, and every file of the program beside it;
// - the installed layout (<prefix>/bin/corvane): no Plugins folder beside
//   the executable, but <prefix>/lib/corvane/Plugins; the platform library
//   and the plug-ins lie in <prefix>/lib/corvane, the images, help pages and
//   the Windows-path root in <prefix>/share/corvane.
// Where neither is found, everything is looked for beside the executable,
// so that what is missing is reported where it always was.

#include <string>

namespace platform {

// Full path of the running executable.
std::string executablePath();

// The folder of the running executable, without a trailing separator.
std::string executableFolder();

struct ProgramFiles {
    bool Installed = false;
    std::string Libraries;  // holds Plugins/
    std::string Data;       // holds Images/, QuickStart.htm, WhatsNew.htm and windows/
};

// The program's own files for an executable in executableFolder.
ProgramFiles programFilesOf(const std::string& executableFolder);

// The program's own files for the running executable.
ProgramFiles programFiles();

}  // namespace platform
