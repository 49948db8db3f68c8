/*
 * Draws random ports below the range for outgoing connections and tries a real bind on each,
 * giving up with 0 after 200 attempts. The probe socket is closed again before the port is
 * returned, so the caller still has to bind it.
 */
#include "tests/support/free_port.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <random>

namespace corvane::test {

namespace {

// The lowest port the system gives outgoing connections (32768 by default).
int ephemeralLow() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    int high = 0;
    if (range >> low >> high && low > 1024) return low;
    return 32768;
}

bool bindable(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return free;
}

}  // namespace

int freeServerPort() {
    const int high = ephemeralLow() - 1;
    // With the default range, high is 32767 and ports start at 10000. If high is 12000 or less,
    // the choice widens down to 1025, just above the privileged ports.
    const int low = high > 12'000 ? 10'000 : 1025;
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(low, high);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = pick(random);
        if (bindable(port)) return port;
    }
    return 0;
}

}  // namespace corvane::test
