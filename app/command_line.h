#pragma once
// The program's command line: the arguments after the program's name as
// one text, as Windows hands it to a program, and the one switch the
// program knows.

#include <string>

namespace corvane {

// Starts the program hidden in the notification area; only a command line
// that is exactly this text counts, letter case and blanks included.
inline constexpr const char* kMinimizedSwitch = "/Minimized";

// argv[1..argc-1] joined by single blanks; an argument that is empty or
// holds a blank, tab or double quote is quoted so that splitting the text
// again gives it back (quotes escaped with a backslash, and backslashes
// doubled where they come before a quote). Empty without arguments.
std::string joinCommandLine(int argc, const char* const* argv);

// Whether the whole command line is the switch.
inline bool isMinimizedSwitch(const std::string& commandLine) { return commandLine == kMinimizedSwitch; }

}  // namespace corvane
