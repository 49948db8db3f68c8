#pragma once
// One HTTP GET run on a curl multi handle: the blocking request and the one
// on a worker thread share it (http_get.cpp, background_http_get.cpp).

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/http_get.h"

namespace platform::detail {

// How long one wait on the network lasts before the transfer looks again
// whether it has been given up; a wake-up ends the wait sooner.
inline constexpr int kPollMs = 1000;
// Beyond the request's own timeout, which curl keeps: only a guard.
inline constexpr auto kDeadlineSlack = std::chrono::seconds(2);

struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
using Multi = std::unique_ptr<CURLM, MultiDeleter>;

// curl's global set-up, once per process.
void initialiseOnce();

// The request on multi until it is answered, fails, passes its deadline or
// is abandoned.
HttpGetResult perform(const HttpGetRequest& request, CURLM* multi, const std::atomic<bool>& abandoned);

}  // namespace platform::detail
