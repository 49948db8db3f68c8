#pragma once
// Where the program lives: every file it reads or writes lies beside the
// executable (stands in for GetModuleFileName).

#include <string>

namespace platform {

// Full path of the running executable.
std::string executablePath();

// The folder of the running executable, without a trailing separator.
std::string executableFolder();

}  // namespace platform
