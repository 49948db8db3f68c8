#pragma once
// The exact text of the settings file: CR LF line ends, TAB indentation, the
// users block, then one element per preference group.

#include <string>
#include <vector>

#include "settings/preferences.h"
#include "settings/user_record.h"

namespace corvane {

// The whole file for these users, the single user and the groups in order.
// Only identities of the cookie and subscriber-number kinds are written; the
// Session-field kind lives only as long as the program runs.
std::string settingsText(const std::vector<UserRecord>& users, const UserRecord& singleUser,
                         const std::vector<PreferenceGroup>& groups);

}  // namespace corvane
