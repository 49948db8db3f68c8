#pragma once
// ShellExecute without a verb: start a program with parameters, or open a
// document or web page with the desktop's default handler. Nothing goes
// through a shell: the parameters become the program's arguments and can
// never change which program runs.
//
// Windows-style paths. Programs and documents named by a drive path such as
// "C:\Program Files\Windows Playdeck\wmplayer.exe" live in the Windows-path
// root: drive C: is the folder "c" in it, and the rest of the path follows
// with "/" for "\" and its case as written, so the example is
// <root>/c/Program Files/Windows Playdeck/wmplayer.exe. The root is, first
// of all, what setWindowsRoot set; else the environment variable
// CORVANE_WINDOWS_ROOT; else the folder "windows" among the program's data
// (beside the executable in the build folder, share/corvane/ when
// installed; see program_layout.h), where the programs the shipped
// plug-ins start are laid out.

#include <string>
#include <vector>

namespace platform {

// The Windows-path root (see above), without a trailing "/".
std::string windowsRoot();
// The program's setting for the root; an empty text goes back to the
// environment variable and the default.
void setWindowsRoot(const std::string& folder);

// A drive path ("C:\a\b", "c:/a/b", "C:" alone) mapped into the root: "."
// and empty parts are dropped and ".." never climbs above the drive, as on
// Windows. Any other text (a Linux path, a URL, a relative name) is
// returned unchanged.
std::string mapWindowsPath(const std::string& path);

// CommandLineToArgvW's splitting of a parameter text: blanks and tabs
// separate arguments; double quotes group, and are removed; inside quotes
// two double quotes give one; 2n backslashes before a double quote give n
// backslashes and the quote groups, 2n+1 give n backslashes and a literal
// quote; other backslashes are literal.
std::vector<std::string> splitCommandLine(const std::string& parameters);

// The opposite: one argument quoted so that splitCommandLine gives it back
// whole (a plain argument stays as it is).
std::string quoteArgument(const std::string& argument);

// ShellExecuteA(no verb, file, parameters, directory, SW_SHOWNORMAL). file
// is mapped with mapWindowsPath. An executable regular file is started with
// the split parameters as its arguments, in directory when that is not
// empty; anything else (a document, a folder, a URL) is handed to
// xdg-open. The started program runs on by itself: it is not a child this
// process must wait for. True when the program (or xdg-open) was started;
// false with the reason in error otherwise (a missing file, a program that
// could not be run, no xdg-open).
bool shellExecute(const std::string& file, const std::string& parameters, const std::string& directory = {},
                  std::string* error = nullptr);

}  // namespace platform
