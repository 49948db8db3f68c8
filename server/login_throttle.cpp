/*
 * Keeps one entry per address and user, counting wrong passwords and holding the end of the
 * current wait. A caller asks refuse before checking a password, then reports the outcome through
 * failed or succeeded. Time is passed in by the caller, so one attempt is judged by a single
 * moment.
 */
#include "server/login_throttle.h"

#include <algorithm>

namespace corvane {

// Both conditions matter: an entry whose wait still runs must never be dropped, or the wait would
// end early.
bool LoginThrottle::expired(const Entry& entry, Clock::time_point now) const {
    return now >= entry.WaitEnds && now - entry.LastFailure >= kQuietExpiry;
}

std::optional<LoginThrottle::Refusal> LoginThrottle::refuse(const Key& key, Clock::time_point now) {
    const auto found = entries_.find(key);
    if (found == entries_.end() || now >= found->second.WaitEnds) return std::nullopt;
    // Reads the flag before setting it, so one refusal per wait reports FirstOfWait.
    Refusal refusal{found->second.WaitEnds, !found->second.RefusalLogged};
    found->second.RefusalLogged = true;
    return refusal;
}

void LoginThrottle::failed(const Key& key, Clock::time_point now) {
    auto found = entries_.find(key);
    if (found != entries_.end() && expired(found->second, now)) {
        entries_.erase(found);
        found = entries_.end();
    }
    if (found == entries_.end()) {
        // Room is made before the insertion, which keeps the map within kMaxEntries.
        makeRoom(now);
        found = entries_.emplace(key, Entry{}).first;
    }
    Entry& entry = found->second;
    ++entry.Failures;
    entry.LastFailure = now;
    if (entry.Failures < kFreeFailures) return;
    // Five doublings of the first wait are past the longest already.
    const int doublings = std::min(entry.Failures - kFreeFailures, 5);
    // The fifth failure gives 1 second, the sixth 2, the ninth 16; the tenth would give 32 and is
    // cut to 30.
    const auto delay = std::min<std::chrono::milliseconds>(kFirstDelay * (1 << doublings), kLongestDelay);
    entry.WaitEnds = now + delay;
    entry.RefusalLogged = false;
}

void LoginThrottle::succeeded(const Key& key) { entries_.erase(key); }

void LoginThrottle::makeRoom(Clock::time_point now) {
    std::erase_if(entries_, [&](const auto& item) { return expired(item.second, now); });
    if (entries_.size() < kMaxEntries) return;
    const auto quietest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
        return a.second.LastFailure < b.second.LastFailure;
    });
    entries_.erase(quietest);
}

}  // namespace corvane
