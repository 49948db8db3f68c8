#pragma once
// The self-update's side of HTTP/1.0: the request texts it sends and what it
// reads of an answer's header block (status, redirect location, content
// length). Deliberately the small subset the update host is known to speak.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

inline constexpr const char* kUpdaterAgent = "Corvane Updater (Beta 2)";
// The update host's redirect to the current installer.
inline constexpr const char* kInstallerRedirectPath = "/r.aspx?a=Corvane";

// The first request of an update (no object path yet, and no Host line) or
// the request for objectPath, whose Host line names hostName.
std::string downloadRequest(const std::string& objectPath, const std::string& hostName);

// Where the header block ends (just past its blank line "\r\n\r\n") in the
// bytes received so far, read as text up to their first zero byte; empty
// while it has not all arrived.
std::optional<std::size_t> headerBlockEnd(std::string_view received);

struct AnswerHead {
    // atoi of the block from its tenth character: the digits after "HTTP/1.x ".
    int status = 0;
    // After "location: " in any case, up to the line's end, in its own case; empty when absent.
    std::string location;
    // atoi of the text after "content-length: " in any case; empty when absent.
    std::optional<int32_t> contentLength;
};

AnswerHead readAnswerHead(std::string_view headerBlock);

// A location split as a URL: the server and the object path it names
// ("/" when it names none). "http://host[:port]/path" (scheme in any case,
// a port is dropped, an IPv6 host loses its brackets) names a server; a
// path of its own ("/path") keeps currentServer. Empty for anything else:
// another scheme, no host, a relative path, a bracket inside the host or
// anything but a port after its closing one.
struct LocationTarget {
    std::string server;
    std::string objectPath;
};
std::optional<LocationTarget> splitLocation(const std::string& location, const std::string& currentServer);

}  // namespace corvane
