#pragma once
// A settings file that another copy of the program may write as well: a run
// that cannot tell whether another copy runs keeps what it last read or
// wrote, and never writes over what another copy saved since. The file on
// disk is then the newer one, and it stays.

#include <optional>
#include <string>

namespace corvane {

struct SharedFileGuard {
    // The file's bytes as this run last read or wrote them; nothing when
    // there was no file.
    std::optional<std::string> OnDisk;
    // This run's settings as they stood then, in the words the file would
    // hold them: while they are still the same, this run has nothing to save.
    std::string Settings;
};

// Why the file at path must be left as it is: it is no longer what the guard
// saw (another copy wrote it, made it or removed it since), or it cannot be
// read to tell. Nothing when it may be written.
std::optional<std::string> changedSinceGuarded(const std::string& path, const SharedFileGuard& guard);

}  // namespace corvane
