/*
 * Runs a small HTTP server for tests on a background thread, bound to a loopback port. The thread
 * polls the listener together with a pipe, reads a request's head, records it under the mutex, and
 * then sends the answer's pieces or, in silent mode, holds the connection open. The destructor
 * writes to the pipe to end the loop and joins the thread before closing the descriptors it uses.
 */
#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace corvane::test {

namespace {

// A request's head larger than this is not what the tests send.
constexpr std::size_t kMaxHead = 64 * 1024;
// Long enough for the client to have read one piece before the next comes.
constexpr int kPiecePauseMs = 60;

// The port in the address is left at 0, so the system picks a free one and getsockname reads it
// back. The caller owns the returned descriptor; on failure it is closed before the exception
// leaves.
int loopbackListener(uint16_t& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("cannot listen on loopback");
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(std::string reply, Mode mode)
    : LoopbackHttpServer([reply = std::move(reply)](const std::string&) { return Pieces{reply}; }) {
    mode_ = mode;
}

LoopbackHttpServer::LoopbackHttpServer(std::function<Pieces(const std::string& request)> answer)
    : answer_(std::move(answer)), mode_(Mode::Answer) {
    listener_ = loopbackListener(port_);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    thread_ = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The byte's value does not matter and it is never read, so the pipe stays readable and stops
    // both the wait for a connection and the wait for a request.
    const char stop = 'x';
    (void)!write(wakeWrite_, &stop, 1);
    thread_.join();
    close(listener_);
    close(wakeRead_);
    close(wakeWrite_);
}

std::vector<std::string> LoopbackHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool LoopbackHttpServer::waitForRequests(std::size_t count, unsigned timeoutMs) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        if (requests().size() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look after the deadline, which also makes a timeout of 0 a single check.
    return requests().size() >= count;
}

// Serves one connection at a time; a silent connection stays open until the
// server stops, as a host that accepted and never answers.
void LoopbackHttpServer::run() {
    std::vector<int> held;
    for (;;) {
        pollfd watched[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) continue;
        if (watched[1].revents != 0) break;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::string head;
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHead) {
            pollfd in[2] = {{client, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
            // Waits up to 5 seconds for each read. Whatever has arrived by then is recorded, even
            // an incomplete or empty head.
            if (poll(in, 2, 5000) <= 0 || in[1].revents != 0) break;
            char buffer[4096];
            const ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(head);
        }
        if (mode_ == Mode::Silent) {
            held.push_back(client);
            continue;
        }
        const Pieces pieces = answer_(head);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // Pauses between pieces, not before the first: three pieces take two pauses, 120 ms.
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(kPiecePauseMs));
            (void)!send(client, pieces[i].data(), pieces[i].size(), MSG_NOSIGNAL);
        }
        shutdown(client, SHUT_WR);
        close(client);
    }
    for (const int client : held) close(client);
}

// The listener is closed at once, so the returned port is one on which nothing from here listens
// any more.
uint16_t unusedLoopbackPort() {
    uint16_t port = 0;
    close(loopbackListener(port));
    return port;
}

}  // namespace corvane::test
