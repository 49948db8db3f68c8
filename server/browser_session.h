#pragma once
// What keeps a browser's session on the secure listener its own: the
// session cookie's header lines, and the token every form that changes
// something carries, so that a page of another site cannot submit it.

#include <string>
#include <string_view>

namespace corvane {

// The form field that carries the token; it is taken out of the fields
// before a plug-in sees them.
inline constexpr std::string_view kFormTokenField = "FormToken";

// The token of the session whose key is sessionKey: 64 hex digits, an HMAC
// of the key under a secret drawn from the operating system's random source
// when the program starts. Only this program can make it, and it is worth
// nothing for another session or after a restart.
std::string formToken(std::string_view sessionKey);

// Whether token is the token of sessionKey, compared in constant time. An
// empty session key has no valid token.
bool formTokenMatches(std::string_view sessionKey, std::string_view token);

// How long the browser keeps the cookie: until it closes, or as long as a
// phone keeps its "ID10" cookie (for users who log in automatically).
enum class CookieLifetime { BrowserSession, Remembered };

// The Set-Cookie line (with its CR LF) giving the browser sessionKey: sent
// over TLS only, out of reach of scripts, and with no request that another
// site starts.
std::string sessionCookieLine(std::string_view sessionKey, CookieLifetime lifetime);

// The Set-Cookie line that makes the browser drop the cookie (logging out).
std::string clearedCookieLine();

}  // namespace corvane
