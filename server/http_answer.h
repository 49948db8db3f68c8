#pragma once
// The HTTP/1.0 answers a phone gets: the header of an ordinary answer, the
// complete redirect answer and the page for browsers without WML.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "connection_plugin_abi.h"
#include "server/parsed_request.h"

namespace corvane {

// Content type codes of answerHeader; NotFound may be added to any of them.
namespace ContentType {
enum : int32_t {
    Wml = 0,          // 1 means WML as well
    Png = 2,
    Wbmp = 4,
    Bmp = 8,
    NotFound = 1 << 23,  // a "404 Not Found" status
};
}

// How long, in seconds, a phone keeps its session cookie: about 231 days,
// across restarts of its browser.
inline constexpr std::string_view kCookieLifetime = "20000000";

// "HTTP/1.0 200 OK" (or 404 with the NotFound flag), the content type, the
// length, the "ID10" session cookie when cookieValue is not empty, the
// no-cache block for WML and unknown codes, and the blank line.
std::string answerHeader(int32_t code, std::size_t bodyLength, std::string_view cookieValue);

// The same header appended to out.
void appendAnswerHeader(std::string& out, int32_t code, std::size_t bodyLength, std::string_view cookieValue);

// The same header put in front of the body that answer holds, for its
// length: an answer built in a buffer reserved for header and body is sent
// as it stands.
void prependAnswerHeader(std::string& answer, int32_t code, std::string_view cookieValue);

// A complete 302 answer with a WML deck that follows the location in both
// directions. A target beginning with "/" stays on this server (the request's
// host, or the connection's local address) and carries the request's Session
// value; any other target is an absolute address ("http://" added when it
// names no scheme).
std::string redirectAnswer(std::string_view target, const ConnectionRecord& connection,
                           const ParsedRequest& request, std::string_view paragraphText);

// The answer for browsers that cannot show WML, which says where such a
// browser is served instead: with securePort 0 there is no HTTPS listener
// and the page tells how it is turned on; otherwise it links to
// secureAddress (see secureAddressFor), or names the port when that is
// empty.
std::string noWmlPage(int32_t securePort, std::string_view secureAddress);

// "HTTP/1.0 400 Bad Request" with the reason as a short plain-text body, for
// a request the server will not handle at all.
std::string badRequestAnswer(std::string_view reason);

}  // namespace corvane
