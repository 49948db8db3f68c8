/*
 * Performs one blocking HTTP GET with libcurl and returns at most a set number of body bytes. The
 * write callback collects the data and ends the transfer early once the limit is passed, and the
 * final check tells that deliberate stop from a real failure. The HTTP status is not looked at, so
 * the body of an error answer is returned like any other.
 */
#include "platform/http_get.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace platform {

namespace {

struct Body {
    std::string bytes;
    std::size_t limit = 0;
    bool full = false;
};

// Keeps what fits; a short count then stops the transfer, which is how the
// read stops at its limit.
std::size_t keep(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const std::size_t offered = size * count;
    // Cannot wrap below zero: no call appends more than the room left, so the size never exceeds
    // the limit.
    const std::size_t room = body->limit - body->bytes.size();
    const std::size_t taken = std::min(offered, room);
    body->bytes.append(data, taken);
    if (body->bytes.size() == body->limit) body->full = true;
    return taken;
}

// curl's global set-up must come before the first handle and run once, even when several threads
// make their first request together.
void initializeOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::optional<std::string> httpGet(const HttpGetRequest& request) {
    initializeOnce();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return std::nullopt;
    // A header name with nothing after the colon makes curl leave out the Accept header it would
    // send by itself. curl does not copy this list, so it has to live until the transfer is over.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(curl_slist_append(nullptr, "Accept:"),
                                                                             &curl_slist_free_all);
    const std::string url = "http://" + request.host + ":" + std::to_string(request.port) + request.path;
    Body body;
    body.limit = request.maxBytes;
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    // Keeps curl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, request.agent.c_str());
    if (!request.referrer.empty()) curl_easy_setopt(handle, CURLOPT_REFERER, request.referrer.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutMs));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &keep);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(handle);
    // A body of exactly the limit ends with CURLE_OK; a longer one ends with a write error and
    // full set, and its first maxBytes bytes count as success.
    if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && body.full)) return body.bytes;
    return std::nullopt;
}

}  // namespace platform
