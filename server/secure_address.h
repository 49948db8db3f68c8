#pragma once
// The HTTPS address of this server for a browser that came to the phones'
// port: the host the browser used to reach it, with the secure port.

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// "https://HOST:PORT/", where HOST is the host of the request's Host header
// (a name, an IPv4 address or a bracketed IPv6 address; its port dropped),
// or, when that is missing or no such host, the connection's local address.
// Empty when neither names a host. A Host header is the browser's text:
// nothing but a well-formed host gets into the address.
std::string secureAddressFor(std::string_view hostHeader, std::string_view localAddress, int32_t securePort);

}  // namespace corvane
