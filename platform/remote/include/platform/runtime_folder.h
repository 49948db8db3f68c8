#pragma once
// The per-user runtime folder where the program's processes meet: the
// sockets through which one process finds and messages another's windows
// live here. It stands in for the session-wide namespace that window names
// and named objects share on Windows, limited to one user.

#include <string>

namespace platform {

// $XDG_RUNTIME_DIR/corvane when XDG_RUNTIME_DIR names an absolute folder,
// otherwise corvane-<uid> in the temporary folder ($TMPDIR when it names an
// absolute folder, else /tmp). Created with mode 0700 when missing.
//
// A folder is used only when it is a real folder (not a symbolic link)
// owned by the calling user and closed to everyone else, in a place nobody
// else can change: every folder above it belongs to the user or to root and
// is writable by its owner only, unless it is sticky like /tmp (where only
// an entry's owner can move it). Anyone who can write into the folder, or
// put another in its place, could pose as one of our processes.
//
// When that folder is not ours (another user made it first, it lies where
// others can change it, or it cannot be made), corvane-runtime in the user's
// cache folder ($XDG_CACHE_HOME, else ~/.cache, made 0700 when missing) is
// used instead, under the same rules; every process of the user that finds
// the first one taken comes to the same second one. A folder that is ours
// but open to others or not a folder is the user's own doing: it is refused,
// not repaired and not passed over.
//
// The result is empty when no folder can be used, and error (when given)
// then says why.
std::string runtimeFolder(std::string* error = nullptr);

}  // namespace platform
