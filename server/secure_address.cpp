#include "server/secure_address.h"

#include <algorithm>
#include <optional>

namespace corvane {

namespace {

// Names as DNS spells them, and IPv4 addresses.
bool isNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isV6Character(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

bool isDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A host name is at most 253 characters; an IPv6 address, with an IPv4 tail, 45.
constexpr std::size_t kMaxName = 253;
constexpr std::size_t kMaxV6 = 45;

bool isName(std::string_view text) {
    return !text.empty() && text.size() <= kMaxName && std::all_of(text.begin(), text.end(), isNameCharacter);
}

bool isV6(std::string_view text) {
    return text.find(':') != std::string_view::npos && text.size() <= kMaxV6 &&
           std::all_of(text.begin(), text.end(), isV6Character);
}

// The host of a Host header's value, "[v6]" kept in its brackets; none
// when the value is no host with an optional numeric port.
std::optional<std::string> hostOfHeader(std::string_view value) {
    std::string_view host = value;
    std::string_view rest;
    if (value.starts_with('[')) {
        const std::size_t close = value.find(']');
        if (close == std::string_view::npos || !isV6(value.substr(1, close - 1))) return std::nullopt;
        host = value.substr(0, close + 1);
        rest = value.substr(close + 1);
    } else {
        const std::size_t colon = value.find(':');
        if (colon != std::string_view::npos) {
            host = value.substr(0, colon);
            rest = value.substr(colon);
        }
        if (!isName(host)) return std::nullopt;
    }
    if (!rest.empty() && (rest.front() != ':' || !isDigits(rest.substr(1)))) return std::nullopt;
    return std::string(host);
}

// The connection's local address as the host of an address: an IPv6 one in brackets.
std::optional<std::string> hostOfAddress(std::string_view address) {
    if (isV6(address)) return "[" + std::string(address) + "]";
    if (isName(address)) return std::string(address);
    return std::nullopt;
}

}  // namespace

std::string secureAddressFor(std::string_view hostHeader, std::string_view localAddress, int32_t securePort) {
    std::optional<std::string> host = hostOfHeader(hostHeader);
    if (!host) host = hostOfAddress(localAddress);
    if (!host) return {};
    return "https://" + *host + ":" + std::to_string(securePort) + "/";
}

}  // namespace corvane
