// The reply holds a plug-in takes during a call the program makes for a
// phone, and how their release reaches the program.

#include <gtest/gtest.h>

#include <vector>

#include "platform/reply_hold.h"

namespace {

// Collects in heard the releases that reach the program. The handler captures this fixture, so
// TearDown must take it out before the fixture goes.
class ReplyHold : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setReplyReleaseHandler([this](platform::ReplyHold hold) { heard.push_back(hold); });
    }
    void TearDown() override { platform::setReplyReleaseHandler(nullptr); }

    std::vector<platform::ReplyHold> heard;
};

TEST_F(ReplyHold, OutsideAScopeThereIsNothingToHold) {
    // 0 stands for no hold, and releasing it is ignored rather than passed to the handler.
    EXPECT_EQ(platform::holdReply(), 0u);
    platform::releaseReply(0);
    EXPECT_TRUE(heard.empty());
}

TEST_F(ReplyHold, AHoldTakenInAScopeIsItsAndItsReleaseLaterReachesTheProgram) {
    platform::ReplyHold first = 0;
    platform::ReplyHold second = 0;
    {
        const platform::ReplyHoldScope scope;
        first = platform::holdReply();
        second = platform::holdReply();
        ASSERT_NE(first, 0u);
        EXPECT_NE(second, first);
        EXPECT_EQ(scope.holds(), (std::vector<platform::ReplyHold>{first, second}));
    }
    // Closing the scope releases nothing; its holds stay open until each is released.
    EXPECT_TRUE(heard.empty());
    platform::releaseReply(second);
    platform::releaseReply(first);
    // The handler hears releases in the order they are made, not the order the holds were taken.
    EXPECT_EQ(heard, (std::vector<platform::ReplyHold>{second, first}));
}

TEST_F(ReplyHold, AHoldReleasedBeforeItsCallReturnsLeavesNothingToWaitFor) {
    const platform::ReplyHoldScope scope;
    const platform::ReplyHold kept = platform::holdReply();
    // Released while its scope is still open, the hold is struck from the scope's list and the
    // handler is not told.
    platform::releaseReply(platform::holdReply());
    EXPECT_EQ(scope.holds(), std::vector<platform::ReplyHold>{kept});
    EXPECT_TRUE(heard.empty());
}

TEST_F(ReplyHold, AnInnerScopeKeepsItsOwnHoldsAndAReleaseFindsThemInAnyOpenScope) {
    const platform::ReplyHoldScope outer;
    const platform::ReplyHold outerHold = platform::holdReply();
    {
        const platform::ReplyHoldScope inner;
        const platform::ReplyHold innerHold = platform::holdReply();
        EXPECT_EQ(inner.holds(), std::vector<platform::ReplyHold>{innerHold});
        // The inner scope is the current one here, yet the hold is found and removed in the outer
        // one.
        platform::releaseReply(outerHold);
    }
    EXPECT_TRUE(outer.holds().empty());
    // The outer scope is the innermost again.
    const platform::ReplyHold later = platform::holdReply();
    EXPECT_EQ(outer.holds(), std::vector<platform::ReplyHold>{later});
    EXPECT_TRUE(heard.empty());
}

}  // namespace
