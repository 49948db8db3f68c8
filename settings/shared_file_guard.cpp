#include "settings/shared_file_guard.h"

#include "settings/safe_file.h"

namespace corvane {

std::optional<std::string> changedSinceGuarded(const std::string& path, const SharedFileGuard& guard) {
    std::string bytes;
    std::string error;
    const ReadResult read = readWholeFile(path, bytes, error);
    if (read == ReadResult::Failed) {
        return path + " cannot be read to tell whether another copy of Corvane wrote it (" + error +
               "), so it is left as it is";
    }
    const std::optional<std::string> now = read == ReadResult::Read ? std::optional(bytes) : std::nullopt;
    if (now == guard.OnDisk) return std::nullopt;
    return path + ": another copy of Corvane wrote it after this one read it, so it is kept as that copy left it, "
                  "and what changed in this copy is not saved";
}

}  // namespace corvane
