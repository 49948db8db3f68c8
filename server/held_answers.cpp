/*
 * Holds finished answers in a map keyed by request state until their due time. An entry enters
 * through keep, may be made due early by release, and leaves through sendDue, or unsent through
 * forget or clear. Each way out also resets the state's KeptBy, which must not point here once the
 * entry is gone.
 */
#include "server/held_answers.h"

#include <algorithm>
#include <utility>

#include "server/request_cycle.h"

namespace corvane {

void HeldAnswers::keep(RequestState& state, ConnectionRecord& connection, std::string answer,
                       std::vector<std::uint64_t> holds, Clock::time_point until, AfterSend after,
                       Clock::time_point now) {
    const Clock::time_point latest = now + std::chrono::milliseconds(kMaxHoldMs);
    Kept kept;
    kept.Connection = &connection;
    kept.Answer = std::move(answer);
    kept.Holds = std::move(holds);
    // With holds, until is ignored and the cap alone applies. Without them, 3 s ahead stays 3 s,
    // while 30 s ahead is cut to 10 s.
    kept.Due = kept.Holds.empty() ? std::min(until, latest) : latest;
    kept.After = std::move(after);
    kept_[&state] = std::move(kept);
    state.KeptBy = this;
}

void HeldAnswers::release(std::uint64_t hold) {
    for (auto& [state, kept] : kept_) {
        const auto found = std::find(kept.Holds.begin(), kept.Holds.end(), hold);
        if (found == kept.Holds.end()) continue;
        kept.Holds.erase(found);
        // The earliest possible time counts as due whatever now the next sendDue is given; nothing
        // is sent here.
        if (kept.Holds.empty()) kept.Due = Clock::time_point::min();
    }
}

void HeldAnswers::sendDue(Clock::time_point now, const Sender& send) {
    // Collected first because sending can change the map, which would upset a loop running over
    // it.
    std::vector<std::pair<Clock::time_point, RequestState*>> due;
    for (const auto& [state, kept] : kept_) {
        if (kept.Due <= now) due.emplace_back(kept.Due, state);
    }
    std::sort(due.begin(), due.end());
    for (const auto& [time, state] : due) {
        // Sending one may have discarded another's connection.
        const auto found = kept_.find(state);
        // Until the entry is found, state serves only as a key: the object behind it may be gone.
        if (found == kept_.end()) continue;
        Kept kept = std::move(found->second);
        // Erased before sending, so a forget during the send cannot destroy the answer in use.
        kept_.erase(found);
        state->KeptBy = nullptr;
        ConnectionRecord& connection = *kept.Connection;
        if (connection.closed != 0) continue;
        send(connection, kept.Answer);
        if (kept.After) kept.After(connection);
    }
}

void HeldAnswers::forget(RequestState& state) {
    kept_.erase(&state);
    state.KeptBy = nullptr;
}

void HeldAnswers::clear() {
    for (auto& [state, kept] : kept_) state->KeptBy = nullptr;
    kept_.clear();
}

std::optional<HeldAnswers::Clock::time_point> HeldAnswers::nextDue() const {
    std::optional<Clock::time_point> next;
    for (const auto& [state, kept] : kept_) {
        if (!next || kept.Due < *next) next = kept.Due;
    }
    return next;
}

}  // namespace corvane
