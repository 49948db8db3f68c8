#pragma once
// Start with the desktop session: stands in for the registry value "Corvane"
// under ...\CurrentVersion\Run. The value exists while the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/Corvane.desktop exists (~/.config when the
// variable is unset); its Exec line is the value.

#include <optional>
#include <string>

namespace platform {

// Path of the autostart entry for the given application name.
std::string autostartEntryPath(const std::string& name);

// The program the entry starts (its Exec line, unquoted), or nothing when there is no entry.
std::optional<std::string> readAutostart(const std::string& name);

// Creates or replaces the entry so that the session starts the program at
// programPath (quoted in the Exec line as the entry format wants). False when
// it cannot be written.
bool setAutostart(const std::string& name, const std::string& programPath);

// Removes the entry; true when there is none afterwards.
bool deleteAutostart(const std::string& name);

}  // namespace platform
