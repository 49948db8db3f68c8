#pragma once
// Reading and replacing a file so that a crash, a full disk or any failure
// midway never leaves it half-written, loses it, or leaves debris beside it.

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

enum class ReadResult { Read, Missing, Failed };

// Reads the whole file at path into bytes. Missing only when nothing is there
// (also a symbolic link to nothing); a folder, a file that cannot be opened
// or a read error fail, with the reason in error.
ReadResult readWholeFile(const std::string& path, std::string& bytes, std::string& error);

// Writes bytes into a new file at path, readable by its owner only, flushed
// to disk. Never replaces anything: 0 on success, otherwise the errno
// (EEXIST when path is taken), and no file is left behind.
int writeNewFile(const std::string& path, std::string_view bytes);

// writeNewFile for files that must never be seen half-written, with the
// given permissions (0600 for a secret): the bytes are written and flushed
// under another name first, and path appears whole or not at all. It never
// replaces anything, not even a dangling symbolic link: 0 on success,
// otherwise the errno (EEXIST when path is taken).
int writeWholeNewFile(const std::string& path, std::string_view bytes, unsigned mode);

// The file that writing to path really changes: path itself, or where its
// chain of symbolic links ends (relative links are taken from the folder of
// the link). path itself when the chain is too long.
std::string linkTarget(const std::string& path);

// Replaces the contents of path with bytes: a new file is written beside the
// file that path leads to (through symbolic links, which stay), flushed to
// disk and renamed over it, so the file is either the old one or the new
// one. It keeps the permissions of the file it replaces; a new file is
// readable by its owner only, as it holds password digests. The new file
// has no name until it is complete, so a crash while writing leaves nothing
// behind. On any failure the previous file is left untouched and false is
// returned (with the errno of the step that failed in error, when given;
// EISDIR or EINVAL for a path that leads to something other than a file).
bool replaceFileContents(const std::string& path, std::string_view bytes, int* error = nullptr);

// A named temporary file, where one is needed, is called like the file it
// will replace followed by this and six random characters.
inline constexpr std::string_view kTemporaryInfix = ".saving-";
inline constexpr std::size_t kTemporaryRandomLength = 6;

}  // namespace corvane
