#pragma once
// Case folding of ASCII letters only, so that the result does not depend on
// the locale (Qt sets the user's at start-up): user names and passwords,
// HTTP header names, host names.

#include <string>
#include <string_view>

namespace corvane {

std::string lowerCaseAscii(std::string_view text);

}  // namespace corvane
