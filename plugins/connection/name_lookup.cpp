#include "plugins/connection/name_lookup.h"

#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <system_error>
#include <thread>

namespace corvane::connection {

namespace {

// More addresses than a download's host ever has; the first ones are tried
// in order, so the rest would only be tried after these all failed.
constexpr std::size_t kMostAddresses = 16;

std::vector<FoundAddress> addressesOf(const addrinfo* found) {
    std::vector<FoundAddress> addresses;
    for (const addrinfo* entry = found; entry != nullptr && addresses.size() < kMostAddresses;
         entry = entry->ai_next) {
        if (entry->ai_addr == nullptr || entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
        FoundAddress address;
        address.family = entry->ai_family;
        address.socketType = entry->ai_socktype;
        address.protocol = entry->ai_protocol;
        address.length = entry->ai_addrlen;
        std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
        addresses.push_back(address);
    }
    return addresses;
}

// getaddrinfo as the carrier asks it; nothing when it fails.
std::optional<std::vector<FoundAddress>> resolve(const std::string& host, int32_t port, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | flags;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return std::nullopt;
    std::vector<FoundAddress> addresses = addressesOf(found);
    freeaddrinfo(found);
    return addresses;
}

// The lookup thread: the resolver's answer as one packet on its end of the
// pair, then its end closed. It touches nothing but its own arguments, so
// it may run on after the carrier that started it is gone.
void lookUp(const std::string& host, int32_t port, int fd) {
    const std::vector<FoundAddress> addresses = resolve(host, port, 0).value_or(std::vector<FoundAddress>{});
    // The main thread may have closed its end: no SIGPIPE for that.
    ::send(fd, addresses.data(), addresses.size() * sizeof(FoundAddress), MSG_NOSIGNAL);
    ::close(fd);
}

// A lookup thread may outlive the plug-in being unloaded: a name server that
// never answers keeps it for as long as the resolver waits, and the program
// unloads the plug-in when it ends. The code the thread runs must stay
// mapped until then, so the first lookup keeps this library loaded for the
// rest of the process.
void keepThisLibraryLoaded() {
    static const bool kept = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&lookUp), &info) == 0 || info.dli_fname == nullptr) return false;
        return dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    }();
    (void)kept;
}

}  // namespace

std::optional<std::vector<FoundAddress>> numericAddresses(const std::string& host, int32_t port) {
    return resolve(host, port, AI_NUMERICHOST);
}

std::unique_ptr<NameLookup> NameLookup::start(const std::string& host, int32_t port) {
    // Packets keep the answer whole: one read takes all of it.
    std::array<int, 2> ends{};
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends.data()) != 0) return nullptr;
    keepThisLibraryLoaded();
    try {
        std::thread(lookUp, host, port, ends[1]).detach();
    } catch (const std::system_error&) {
        ::close(ends[0]);
        ::close(ends[1]);
        return nullptr;
    }
    return std::unique_ptr<NameLookup>(new NameLookup(ends[0]));
}

NameLookup::~NameLookup() {
    if (fd_ >= 0) ::close(fd_);
}

std::vector<FoundAddress> NameLookup::take() {
    std::array<FoundAddress, kMostAddresses> packet{};
    const ssize_t got = ::recv(fd_, packet.data(), sizeof packet, 0);
    if (got <= 0) return {};
    const auto count = static_cast<std::size_t>(got) / sizeof(FoundAddress);
    return std::vector<FoundAddress>(packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace corvane::connection
