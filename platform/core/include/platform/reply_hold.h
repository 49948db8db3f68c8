#pragma once
// Holding back the reply to a phone's request while a plug-in waits.
//
// A menu plug-in's Execute returns its result at once, and the program
// answers the phone from it. A plug-in that had to wait for something
// outside (another program's window coming up) used to wait inside that
// call, and with it the whole main thread: no other phone was answered
// meanwhile. Instead the plug-in takes a hold during the call, returns, and
// does its waiting on timers of its own; when it is done it releases the
// hold from its timer handler, and only then does the program send the reply
// it built from the call. The program bounds how long it keeps a reply, so
// a hold that is never released only delays the reply, it never loses it.
//
// Everything here belongs to one thread, the main thread, where the program
// calls its plug-ins and where their timers run.

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// One hold; 0 is no hold.
using ReplyHold = std::uint64_t;

// Called by a plug-in during a call the program made inside a ReplyHoldScope:
// the program keeps the reply to that call until releaseReply(hold). Outside
// any scope (a call no phone waits for, such as a try-out from the menu
// editor) there is nothing to hold: 0, and releasing 0 does nothing.
ReplyHold holdReply();

// Lets a held reply go: the release handler hears of it. Releasing 0, a
// hold released already or one the program gave up on does no harm.
void releaseReply(ReplyHold hold);

// The program's side, set once: told of every release of a hold that was
// taken inside a scope and outlived it. Empty: releases go unheard.
void setReplyReleaseHandler(std::function<void(ReplyHold)> handler);

// Opened by the program around one call into a plug-in. The holds taken
// while it is the calling thread's innermost scope and not released before
// it closes are the ones the reply must wait for.
class ReplyHoldScope {
public:
    ReplyHoldScope();
    ~ReplyHoldScope();
    ReplyHoldScope(const ReplyHoldScope&) = delete;
    ReplyHoldScope& operator=(const ReplyHoldScope&) = delete;

    // The holds taken in this scope and still held.
    const std::vector<ReplyHold>& holds() const { return holds_; }

private:
    friend ReplyHold holdReply();
    friend void releaseReply(ReplyHold hold);

    ReplyHoldScope* outer_ = nullptr;
    std::vector<ReplyHold> holds_;
};

}  // namespace platform
