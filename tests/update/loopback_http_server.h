#pragma once
// A tiny HTTP server on 127.0.0.1 that plays the update host: it answers
// every connection with one canned answer (or with silence), remembers the
// requests it got and stops by itself when the test ends.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane::testing {

class LoopbackHttpServer {
public:
    // answer: the bytes sent back after a request's header block; silent:
    // accept, read and never answer until the server stops.
    explicit LoopbackHttpServer(std::string answer, bool silent = false)
        : answer_(std::move(answer)), silent_(silent) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 8);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackHttpServer() {
        stopping_ = true;
        thread_.join();
        close(listener_);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    uint16_t port() const { return port_; }
    std::string hostValue() const { return "127.0.0.1:" + std::to_string(port_); }

    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    static std::string okAnswer(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    // Waits at most a tenth of a second, so that the loop sees the stop soon.
    bool readable(int fd) const {
        pollfd entry{fd, POLLIN, 0};
        return poll(&entry, 1, 100) > 0;
    }

    void serve() {
        while (!stopping_) {
            if (!readable(listener_)) continue;
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            std::string request;
            char buffer[4096];
            while (!stopping_ && request.find("\r\n\r\n") == std::string::npos) {
                if (!readable(connection)) continue;
                const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            if (silent_) {
                while (!stopping_) readable(connection);
            } else {
                std::size_t sent = 0;
                while (sent < answer_.size()) {
                    const ssize_t put = send(connection, answer_.data() + sent, answer_.size() - sent, MSG_NOSIGNAL);
                    if (put <= 0) break;
                    sent += static_cast<std::size_t>(put);
                }
            }
            close(connection);
        }
    }

    std::string answer_;
    bool silent_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace corvane::testing
