#include "app/dialogs/phone_addresses.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>

namespace corvane {

using platform::InterfaceAddress;

namespace {

// The order the addresses are offered in; Never is left out.
enum class Rank { PrivateIPv4, UniqueLocalIPv6, PublicIPv4, GlobalIPv6, Never };

Rank rankOf(const InterfaceAddress& address) {
    const auto& b = address.Bytes;
    if (!address.Up || address.Loopback) return Rank::Never;
    if (address.Kind == InterfaceAddress::Family::IPv4) {
        if (b[0] == 0 || b[0] == 127 || b[0] >= 224) return Rank::Never;  // this network, loopback, multicast
        if (b[0] == 169 && b[1] == 254) return Rank::Never;                // link-local
        const bool isPrivate = b[0] == 10 || (b[0] == 172 && (b[1] & 0xF0) == 16) || (b[0] == 192 && b[1] == 168);
        return isPrivate ? Rank::PrivateIPv4 : Rank::PublicIPv4;
    }
    if ((b[0] & 0xFE) == 0xFC) return Rank::UniqueLocalIPv6;  // fc00::/7
    if ((b[0] & 0xE0) == 0x20) return Rank::GlobalIPv6;       // 2000::/3, the global unicast range
    return Rank::Never;  // link-local, loopback, multicast, mapped and the rest
}

std::string hostText(const InterfaceAddress& address) {
    std::array<char, INET6_ADDRSTRLEN> text{};
    const bool v4 = address.Kind == InterfaceAddress::Family::IPv4;
    if (inet_ntop(v4 ? AF_INET : AF_INET6, address.Bytes.data(), text.data(), text.size()) == nullptr) return {};
    return v4 ? std::string(text.data()) : "[" + std::string(text.data()) + "]";
}

std::string address(const char* scheme, const std::string& host, int32_t port, int32_t schemePort) {
    std::string text = std::string(scheme) + "://" + host;
    if (port != schemePort) text += ":" + std::to_string(port);
    return text + "/";
}

}  // namespace

std::vector<std::string> phoneReachableHosts(const std::vector<InterfaceAddress>& addresses) {
    std::vector<std::pair<Rank, std::string>> ranked;
    for (const InterfaceAddress& entry : addresses) {
        const Rank rank = rankOf(entry);
        if (rank == Rank::Never) continue;
        std::string host = hostText(entry);
        if (host.empty()) continue;
        const bool known = std::any_of(ranked.begin(), ranked.end(), [&](const auto& r) { return r.second == host; });
        if (!known) ranked.emplace_back(rank, std::move(host));
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> hosts;
    for (auto& [rank, host] : ranked) hosts.push_back(std::move(host));
    return hosts;
}

std::string httpsAddress(const std::string& host, int32_t port) { return address("https", host, port, 443); }

std::string wapAddress(const std::string& host, int32_t port) { return address("http", host, port, 80); }

}  // namespace corvane
