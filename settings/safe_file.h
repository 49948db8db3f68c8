#pragma once
// Replacing a file so that a crash, a full disk or any failure midway never
// leaves it half-written.

#include <string>
#include <string_view>

namespace corvane {

// Writes bytes to a new file beside path, flushes it to disk and renames it
// over path. On any failure the previous file at path is left untouched, the
// new file is removed, and false is returned. The file is readable by its
// owner only, as it holds password digests.
bool replaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace corvane
