#pragma once
// Host names resolved off the main thread. The system's resolver waits many
// seconds for a name server that does not answer, and every phone is served
// on the main thread: a name is looked up on a thread of its own, which sends
// what it found through a socket that the carrier watches like any other.
// A numeric address needs no lookup and is read at once.

#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::connection {

// One address to connect to, as the resolver gives it.
struct FoundAddress {
    int family = 0;
    int socketType = 0;
    int protocol = 0;
    socklen_t length = 0;
    sockaddr_storage address{};
};

// The addresses of a numeric host (IPv4 or IPv6) at port, without asking any
// name server; nothing when host is a name that needs a lookup.
std::optional<std::vector<FoundAddress>> numericAddresses(const std::string& host, int32_t port);

// One lookup under way. Its descriptor becomes readable once the answer is
// there; dropping the lookup before then leaves the thread to end by itself,
// its answer going nowhere.
class NameLookup {
public:
    // Looks up host for port (0 to 65535) on a thread of its own; null when
    // no thread could be started.
    static std::unique_ptr<NameLookup> start(const std::string& host, int32_t port);
    ~NameLookup();
    NameLookup(const NameLookup&) = delete;
    NameLookup& operator=(const NameLookup&) = delete;

    int fd() const { return fd_; }
    // Once fd is readable: the addresses found, in the resolver's order;
    // empty when the name does not resolve.
    std::vector<FoundAddress> take();

private:
    explicit NameLookup(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace corvane::connection
