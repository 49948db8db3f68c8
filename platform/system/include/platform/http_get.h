#pragma once
// One HTTP GET to a named host (stands in for the internet client's session,
// connection, request and a single read of its answer).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct HttpGetRequest {
    std::string agent;     // the User-Agent line
    std::string host;      // a host name or IPv4 address
    uint16_t port = 80;
    std::string path;      // the object, beginning with '/'
    std::string referrer;  // the Referer line; none when empty
    std::size_t maxBytes = 0;  // the most of the answer's body that is read
    unsigned timeoutMs = 0;    // the whole transfer, resolution included, ends by then
};

// Sends the request directly (never through a proxy, whatever the
// environment names), without an Accept line and without authentication,
// and reads the body of the answer, whatever its status, up to maxBytes.
// Redirects are not followed. Empty when the host cannot be reached, the
// transfer fails or the time runs out before the answer is complete.
std::optional<std::string> httpGet(const HttpGetRequest& request);

}  // namespace platform
