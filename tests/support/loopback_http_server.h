#pragma once
// A one-thread HTTP server on 127.0.0.1 for tests that play a remote host:
// it records each request's bytes up to the blank line and answers with a
// fixed reply, or holds the connection open without a word. It stops by
// itself when destroyed; every wait in it is bounded.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane::test {

class LoopbackHttpServer {
public:
    enum class Mode { Answer, Silent };

    explicit LoopbackHttpServer(std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok",
                                Mode mode = Mode::Answer);
    // The answer chosen by the request's head, sent in pieces with a pause
    // after each, so that the client reads each piece on its own.
    using Pieces = std::vector<std::string>;
    explicit LoopbackHttpServer(std::function<Pieces(const std::string& request)> answer);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    uint16_t port() const { return port_; }
    // The server as a host setting's text ("127.0.0.1:PORT").
    std::string hostValue() const { return "127.0.0.1:" + std::to_string(port_); }
    // A complete 200 answer carrying body.
    static std::string okAnswer(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }
    // The requests received so far, each up to and including its blank line.
    std::vector<std::string> requests() const;
    // Waits up to timeoutMs for count requests; true when they came.
    bool waitForRequests(std::size_t count, unsigned timeoutMs) const;

private:
    void run();

    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    uint16_t port_ = 0;
    std::function<Pieces(const std::string& request)> answer_;
    Mode mode_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A loopback port nothing listens on (bound, then closed).
uint16_t unusedLoopbackPort();

}  // namespace corvane::test
