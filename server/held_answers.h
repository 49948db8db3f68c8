#pragma once
// Answers the request cycle has built and keeps back for a while instead of
// sending them at once: a login refused while its address waits out a delay,
// or the answer to an option whose plug-in holds its reply until what it
// waits for has happened (platform/reply_hold.h). A kept answer goes out when
// its holds are released or its time has come, and never later than
// kMaxHoldMs after it was kept. The main window drives the times with one
// timer for the earliest; everything here runs on its thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "connection_plugin_abi.h"

namespace corvane {

struct RequestState;

// The longest an answer is kept. The connection plug-in closes a connection
// on which nothing has arrived for 15 s, and a phone that has sent its
// request sends nothing more while it waits: an answer kept longer than
// that would find its connection gone. Well below it, so that the answer
// is sure to arrive.
inline constexpr int kMaxHoldMs = 10'000;

class HeldAnswers {
public:
    using Clock = std::chrono::steady_clock;
    // Hands one answer to the connection plug-in (Send with the flag 1).
    using Sender = std::function<void(ConnectionRecord& connection, const std::string& answer)>;
    // What is due once the answer has gone out (the log-out line).
    using AfterSend = std::function<void(const ConnectionRecord& connection)>;

    HeldAnswers() = default;
    HeldAnswers(const HeldAnswers&) = delete;
    HeldAnswers& operator=(const HeldAnswers&) = delete;
    ~HeldAnswers() { clear(); }

    // Keeps answer for the connection whose user data is state: until every
    // one of holds is released, or, without holds, until until; in any case
    // no longer than kMaxHoldMs from now. after (may be empty) runs once the
    // answer has gone out. The state is marked as keeping an answer.
    void keep(RequestState& state, ConnectionRecord& connection, std::string answer,
              std::vector<std::uint64_t> holds, Clock::time_point until, AfterSend after, Clock::time_point now);

    // A hold was released: an answer that waited for it and no other is due now.
    // A hold no kept answer waits for (its answer went out at its time) is ignored.
    void release(std::uint64_t hold);

    // Sends every answer that is due at now, the earliest first, and runs
    // what is due after each. An answer whose connection has closed
    // meanwhile is dropped.
    void sendDue(Clock::time_point now, const Sender& send);

    // The connection is being discarded (the release function of its user
    // data): its kept answer is dropped unsent, and the record is not touched.
    void forget(RequestState& state);

    // Drops every kept answer unsent (the program is ending).
    void clear();

    // When the next answer is due; none when nothing is kept.
    std::optional<Clock::time_point> nextDue() const;

    std::size_t size() const { return kept_.size(); }

private:
    struct Kept {
        ConnectionRecord* Connection = nullptr;
        std::string Answer;
        std::vector<std::uint64_t> Holds;
        Clock::time_point Due;
        AfterSend After;
    };

    std::unordered_map<RequestState*, Kept> kept_;
};

}  // namespace corvane
