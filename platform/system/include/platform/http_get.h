#pragma once
// One HTTP GET to a named host, as the internet client's session, connect,
// open-request, send and single read did: the program's own agent and
// referrer, direct access (no proxy), no authentication, no cache, no
// redirect followed, and at most a given number of bytes of the answer kept.
// The transfer is bounded in time, so a host that accepts and never answers
// cannot hold the caller; and it can run on a worker thread of its own, so
// that it holds no window's thread at all.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/message_types.h"

namespace platform {

class Thread;

struct HttpGetRequest {
    // A host name or IPv4 address, without scheme, port or path.
    std::string host;
    uint16_t port = 80;
    // The object to request, beginning with "/", query included, sent as it is.
    std::string path = "/";
    std::string agent;
    // Empty for none.
    std::string referrer;
    // Bytes of the answer's body kept; the transfer stops once they are in.
    std::size_t maxBytes = 0;
    // The whole transfer, connection included.
    unsigned timeoutMs = 5000;
};

struct HttpGetResult {
    // The answer arrived (whatever its status); false when the host could not
    // be reached, did not answer in time, or the request could not be made.
    bool answered = false;
    long status = 0;
    // At most maxBytes of the body.
    std::string body;
    // Why it failed, for a log line; empty when answered.
    std::string error;
};

// The request made on the caller's thread, which waits for it.
HttpGetResult httpGet(const HttpGetRequest& request);

// The same request made on a worker thread of its own, as the framework's
// worker thread with the blocking internet calls did: when it has ended,
// message is posted to window (wParam 1 when answered, else 0; lParam 0) and
// result() holds what came. Destroying it abandons the transfer at once and
// returns without waiting for the host; nothing is posted after that.
class BackgroundHttpGet {
public:
    BackgroundHttpGet(HttpGetRequest request, Hwnd window, UINT message);
    ~BackgroundHttpGet();
    BackgroundHttpGet(const BackgroundHttpGet&) = delete;
    BackgroundHttpGet& operator=(const BackgroundHttpGet&) = delete;

    // What came back; meant for when the message has arrived, and waits for
    // the worker when called before.
    HttpGetResult result();

private:
    struct Worker;
    std::shared_ptr<Worker> worker_;
    std::unique_ptr<Thread> thread_;
};

}  // namespace platform
