/*
 * Issues numbered holds inside a ReplyHoldScope and settles each release in one of two ways.
 * Scopes form a per-thread chain through outer_, and holdReply records its number in the innermost
 * one. releaseReply takes the number out of a scope still open on its own thread, or else passes
 * it to the handler.
 */
#include "platform/reply_hold.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace platform {

namespace {

thread_local ReplyHoldScope* innermost = nullptr;
std::atomic<ReplyHold> lastHold{0};

std::function<void(ReplyHold)>& releaseHandler() {
    static auto* handler = new std::function<void(ReplyHold)>;
    return *handler;
}

}  // namespace

ReplyHoldScope::ReplyHoldScope() : outer_(innermost) { innermost = this; }

ReplyHoldScope::~ReplyHoldScope() { innermost = outer_; }

ReplyHold holdReply() {
    if (innermost == nullptr) return 0;
    // Incremented before use, so the first hold is 1 and 0 stays free to mean none.
    const ReplyHold hold = ++lastHold;
    innermost->holds_.push_back(hold);
    return hold;
}

void releaseReply(ReplyHold hold) {
    if (hold == 0) return;
    // Released before its call returned: the reply need not wait for it.
    for (ReplyHoldScope* scope = innermost; scope != nullptr; scope = scope->outer_) {
        const auto found = std::find(scope->holds_.begin(), scope->holds_.end(), hold);
        if (found != scope->holds_.end()) {
            scope->holds_.erase(found);
            return;
        }
    }
    // A copy: the handler may replace itself.
    const std::function<void(ReplyHold)> handler = releaseHandler();
    if (handler) handler(hold);
}

void setReplyReleaseHandler(std::function<void(ReplyHold)> handler) { releaseHandler() = std::move(handler); }

}  // namespace platform
