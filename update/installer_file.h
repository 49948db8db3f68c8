#pragma once
// Where a downloaded installer is kept until it runs: a new file of its own
// in the temporary folder, named "imb" and six random characters, ".exe".

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// $TMPDIR when it names a folder, else /tmp.
std::string temporaryFolder();

// Writes bytes to a new file there, made only by this call (never an
// existing file or a link). It is executable by its owner alone (0700) when
// executable is set, else readable and writable by its owner alone (0600).
// Its path, or empty when it could not be created or written whole (nothing
// is left behind then).
std::optional<std::string> storeInstaller(std::string_view bytes, bool executable);

}  // namespace corvane
