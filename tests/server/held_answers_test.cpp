// Answers kept back: when they go out, what runs after them, and that a
// connection discarded first takes its answer along without being touched.

#include "server/held_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/request_cycle.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Clock = HeldAnswers::Clock;

// One incoming connection with the program's own user data on it, made and
// released as the connection plug-in does.
struct Line {
    // Puts the RequestState into record.userData and sets the release function, so state() may be
    // used from here on until discard().
    Line() { onConnectionAccepted(&record); }
    ~Line() { discard(); }
    RequestState& state() { return *static_cast<RequestState*>(record.userData); }
    void discard() {
        // A null release marks a line already discarded. Without this check the destructor would
        // release the user data a second time after a test has called discard() itself.
        if (record.release == nullptr) return;
        record.release(record.userData);
        record.release = nullptr;
        record.userData = nullptr;
    }
    ConnectionRecord record{};
};

class Held : public ::testing::Test {
protected:
    // Without an until, only the holds and the longest hold decide when the answer goes out; with
    // empty holds, only the time does.
    void keep(Line& line, const std::string& answer, std::vector<std::uint64_t> holds,
              Clock::time_point until = Clock::time_point::max(), HeldAnswers::AfterSend after = {}) {
        held.keep(line.state(), line.record, answer, std::move(holds), until, std::move(after), now);
    }
    void sendDue(Clock::time_point at) {
        held.sendDue(at, [this](ConnectionRecord& connection, const std::string& answer) {
            sent.push_back(answer);
            events.push_back("sent " + answer);
            // The answer must be detached from its connection before it is sent, so that a
            // connection released during the send does not look for it in held.
            EXPECT_EQ(static_cast<RequestState*>(connection.userData)->KeptBy, nullptr);
        });
    }

    // Lines are locals of the test bodies and so are destroyed before held. That order matters, as
    // releasing a line with an answer still kept reaches held through KeptBy.
    HeldAnswers held;
    // A made-up time that stands still: tests pass later times to sendDue instead of waiting.
    Clock::time_point now = Clock::time_point() + 1h;
    std::vector<std::string> sent;
    std::vector<std::string> events;
};

TEST_F(Held, AnAnswerHeldByAPlugInGoesOutWhenItsLastHoldIsReleasedAndThenWhatFollowsIt) {
    Line line;
    keep(line, "A", {7, 8}, Clock::time_point::max(),
         [this](const ConnectionRecord&) { events.push_back("after A"); });
    EXPECT_EQ(line.state().KeptBy, &held);
    held.release(7);
    sendDue(now + 1ms);
    EXPECT_TRUE(sent.empty());
    // An unknown hold must be ignored and not counted as one of the two.
    held.release(99);  // no answer waits for it
    held.release(8);
    sendDue(now + 2ms);
    EXPECT_EQ(events, (std::vector<std::string>{"sent A", "after A"}));
    EXPECT_EQ(line.state().KeptBy, nullptr);
    EXPECT_EQ(held.size(), 0u);
}

TEST_F(Held, AHoldNeverReleasedDelaysTheAnswerByTheLongestHoldOnly) {
    Line line;
    keep(line, "A", {7});
    // With no until given, the longest hold alone sets the time: the answer is still kept one
    // millisecond before now + kMaxHoldMs and goes out exactly then.
    EXPECT_EQ(held.nextDue(), now + std::chrono::milliseconds(kMaxHoldMs));
    sendDue(now + std::chrono::milliseconds(kMaxHoldMs) - 1ms);
    EXPECT_TRUE(sent.empty());
    sendDue(now + std::chrono::milliseconds(kMaxHoldMs));
    EXPECT_EQ(sent, std::vector<std::string>{"A"});
    held.release(7);  // too late: nothing more goes out
    sendDue(now + 1h);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(Held, AnAnswerKeptUntilATimeGoesOutThenAndNeverLaterThanTheLongestHold) {
    Line soon;
    Line late;
    keep(late, "late", {}, now + 1min);
    keep(soon, "soon", {}, now + 1s);
    EXPECT_EQ(held.nextDue(), now + 1s);
    sendDue(now + 999ms);
    EXPECT_TRUE(sent.empty());
    sendDue(now + 1s);
    EXPECT_EQ(sent, std::vector<std::string>{"soon"});
    // "late" asked for a minute, but the longest hold comes no later than that and replaces it as
    // the due time.
    EXPECT_EQ(held.nextDue(), now + std::chrono::milliseconds(kMaxHoldMs));
    sendDue(now + 1min);
    EXPECT_EQ(sent, (std::vector<std::string>{"soon", "late"}));
    EXPECT_FALSE(held.nextDue().has_value());
}

TEST_F(Held, SeveralDueAtOnceGoOutEarliestFirst) {
    Line a;
    Line b;
    Line c;
    // Kept in the order b, c, a, so the order of sending can only come from the due times.
    keep(b, "b", {}, now + 2s);
    keep(c, "c", {}, now + 3s);
    keep(a, "a", {}, now + 1s);
    sendDue(now + 5s);
    EXPECT_EQ(sent, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Held, AConnectionDiscardedFirstTakesItsAnswerAlongUnsent) {
    Line line;
    bool after = false;
    keep(line, "A", {7}, Clock::time_point::max(), [&after](const ConnectionRecord&) { after = true; });
    // The plug-in releases the record's user data (the program's release
    // function): under the sanitizers a later touch of it would be reported.
    line.discard();
    // Releasing the user data has already removed the answer, before any later call to held.
    EXPECT_EQ(held.size(), 0u);
    held.release(7);
    sendDue(now + 1h);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(after);
}

TEST_F(Held, AConnectionClosedMeanwhileGetsNothing) {
    Line line;
    keep(line, "A", {}, now + 1s);
    // The record still exists but is marked closed. Its answer is dropped when due, neither sent
    // nor kept for another try.
    line.record.closed = 1;
    sendDue(now + 1s);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(held.size(), 0u);
    EXPECT_EQ(line.state().KeptBy, nullptr);
}

TEST_F(Held, DroppingThemAllLeavesTheConnectionsFreeOfThem) {
    Line a;
    Line b;
    keep(a, "a", {1});
    keep(b, "b", {}, now + 1s);
    // Nothing is sent by clear(). KeptBy must be null afterwards, since both lines are released
    // later and would otherwise turn to held for answers that are gone.
    held.clear();
    EXPECT_EQ(a.state().KeptBy, nullptr);
    EXPECT_EQ(b.state().KeptBy, nullptr);
    sendDue(now + 1h);
    EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace corvane
