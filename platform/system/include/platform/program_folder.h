#pragma once
// Where the program lives (stands in for GetModuleFileName). Which of its
// files lie beside it is the layout's to say (program_layout.h).

#include <string>

namespace platform {

// Full path of the running executable.
std::string executablePath();

// The folder of the running executable, without a trailing separator.
std::string executableFolder();

}  // namespace platform
