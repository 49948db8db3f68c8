#pragma once
// The per-user runtime folder where the program's processes meet: the
// sockets through which one process finds and messages another's windows
// live here. It stands in for the session-wide namespace that window names
// and named objects share on Windows, limited to one user.

#include <string>

namespace platform {

// $XDG_RUNTIME_DIR/corvane when XDG_RUNTIME_DIR names an absolute folder,
// otherwise /tmp/corvane-<uid>. Created with mode 0700 when missing. The
// folder is used only when it is a real folder (not a symbolic link) owned
// by the calling user and closed to everyone else; otherwise the result is
// empty and error (when given) says why. Anyone who can write into the
// folder could pose as one of our processes, so a folder that fails the
// check is refused, not repaired.
std::string runtimeFolder(std::string* error = nullptr);

}  // namespace platform
