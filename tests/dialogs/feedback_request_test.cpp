// The message sender's checks and the request path it sends.

#include "app/dialogs/feedback_request.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

// One case of the table below: an address and the verdict the check must give it.
struct AddressCase {
    const char* address;
    bool valid;
};

TEST(FeedbackAddress, NeedsAnAtAndADotAtOrAfterIt) {
    const AddressCase cases[] = {
        {"user@example.org", true},
        {"user@.", true},          // a dot right after the "@" is enough
        {"a.b@c.d", true},
        {"a.b@cd", false},         // the only dot stands before the "@"
        {"user.example.org", false},
        {"user@example", false},
        {"", false},
        {"@.", true},
        {".@", false},
        {"x@y@z.", true},          // the dot counts from the first "@"
    };
    for (const AddressCase& c : cases) {
        EXPECT_EQ(isValidFeedbackAddress(c.address), c.valid) << c.address;
    }
}

TEST(FeedbackLength, ExactlyTheLimitPassesOneMoreIsRefused) {
    EXPECT_FALSE(feedbackTooLong(std::string(1024, 'm')));
    EXPECT_TRUE(feedbackTooLong(std::string(1025, 'm')));
    EXPECT_FALSE(feedbackTooLong(""));
    // Bytes count, as they travel: 512 letters of two bytes each fill the
    // limit, and one more byte is past it.
    std::string accented;
    for (int i = 0; i < 512; ++i) accented += "\xc3\xa9";
    EXPECT_FALSE(feedbackTooLong(accented));
    EXPECT_TRUE(feedbackTooLong(accented + "x"));
    EXPECT_TRUE(feedbackTooLong(accented + "\xc3\xa9"));
}

TEST(FeedbackRequest, EncodesEveryValueWithPercentFirst) {
    // The "%" of "50%" must be encoded before the other characters. Done after them, it would also
    // hit the "%20" made from a space and turn it into "%2520".
    const std::string path = feedbackRequestPath("me@x.org", "50% off: a+b", "Bug Report");
    EXPECT_EQ(path, "/Comment.php?EMail=me%40x%2Eorg&Message=50%25%20off%3A%20a%2Bb&Version=Beta%202&Title=Bug%20Report");
}

TEST(FeedbackRequest, ValuesCannotBreakOutOfTheirField) {
    // The raw "&Title=" in the address would start a second Title field, and the CR LF would end
    // the request line early.
    const std::string path = feedbackRequestPath("a&Title=x@y.z", "line 1\r\nk=v&q?#/\\'\"-.", "General/Other");
    EXPECT_EQ(path,
              "/Comment.php?EMail=a%26Title%3Dx%40y%2Ez"
              "&Message=line%201%0D%0Ak%3Dv%26q%3F%23%2F%5C%27%22%2D%2E"
              "&Version=Beta%202&Title=General%2FOther");
}

TEST(FeedbackRequest, OtherBytesPassUnchanged) {
    // Only the space is encoded here. The closing "&" in the search proves that the value ends
    // right after ";".
    const std::string path = feedbackRequestPath("a@b.c", "caf\xc3\xa9 <ok>;", "Comment");
    EXPECT_NE(path.find("&Message=caf\xc3\xa9%20<ok>;&"), std::string::npos) << path;
}

}  // namespace
}  // namespace corvane
