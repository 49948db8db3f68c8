#pragma once
// The deck a phone gets until it is logged in: user name (unless in
// single-user mode) and password, sent as the query of a GET for /Login/.

#include <string>

namespace corvane {

// The login deck; a non-empty sessionId travels with the login as its
// Session field.
std::string loginDeck(const std::string& sessionId, bool singleUserMode);

}  // namespace corvane
