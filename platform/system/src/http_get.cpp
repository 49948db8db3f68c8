#include "platform/http_get.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

#include "http_transfer.h"

namespace platform {

namespace {

using detail::kDeadlineSlack;
using detail::kPollMs;


// Host names and addresses only: anything else would let the setting's
// text change where, or as whom, the request goes.
bool plainHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == '_';
    });
}

struct Sink {
    std::string* body;
    std::size_t limit;
};

// Keeps what fits; returning less than offered once the limit is reached ends
// the transfer, as the single read of a bounded buffer did.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<Sink*>(user);
    const std::size_t offered = size * count;
    const std::size_t room = sink.limit - std::min(sink.limit, sink.body->size());
    const std::size_t taken = std::min(room, offered);
    sink.body->append(data, taken);
    // Any count but the offered one stops curl.
    if (sink.body->size() >= sink.limit && taken == offered) return 0;
    return taken;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Runs the easy handle on multi until it is done, given up or past its
// deadline; curl's result for it.
CURLcode run(CURLM* multi, CURL* easy, const std::atomic<bool>& abandoned, unsigned timeoutMs, std::string& error) {
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        error = "no HTTP session";
        return CURLE_FAILED_INIT;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs) + kDeadlineSlack;
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        bool done = running == 0;
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            code = message->data.result;
            done = true;
        }
        if (done) break;
        if (abandoned.load()) {
            code = CURLE_ABORTED_BY_CALLBACK;
            error = "given up";
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            code = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    return code;
}

}  // namespace

namespace detail {

void initialiseOnce() {
    // curl's global set-up is not thread-safe; the monitor thread and the
    // main window may both make requests.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpGetResult perform(const HttpGetRequest& request, CURLM* multi, const std::atomic<bool>& abandoned) {
    HttpGetResult result;
    if (!plainHost(request.host) || request.path.empty() || request.path.front() != '/') {
        result.error = "not a plain host and path";
        return result;
    }
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl || multi == nullptr) {
        result.error = "no HTTP session";
        return result;
    }
    const std::string url = "http://" + request.host + ":" + std::to_string(request.port) + request.path;
    Sink sink{&result.body, request.maxBytes};

    // No accept types; the origin server answers, not a cache.
    curl_slist* headers = curl_slist_append(nullptr, "Accept:");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    const std::unique_ptr<curl_slist, HeaderListDeleter> headerList(headers);

    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, request.agent.c_str());
    if (!request.referrer.empty()) curl_easy_setopt(h, CURLOPT_REFERER, request.referrer.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutMs));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeoutMs));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);

    std::string error;
    const CURLcode code = run(multi, h, abandoned, request.timeoutMs, error);
    // Stopping at the byte limit is how a full read ends, not a failure.
    const bool stoppedAtLimit = code == CURLE_WRITE_ERROR && result.body.size() >= request.maxBytes;
    if (code != CURLE_OK && !stoppedAtLimit) {
        result.error = error.empty() ? curl_easy_strerror(code) : error;
        result.body.clear();
        return result;
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    result.answered = true;
    return result;
}

}  // namespace detail

HttpGetResult httpGet(const HttpGetRequest& request) {
    using namespace detail;
    initialiseOnce();
    const Multi multi(curl_multi_init());
    const std::atomic<bool> never{false};
    return perform(request, multi.get(), never);
}

}  // namespace platform
