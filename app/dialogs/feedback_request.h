#pragma once
// What the message sender checks and sends: the rules a message must pass
// before it goes out, and the request path the feedback page reads.

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

// The feedback page on the update host.
inline constexpr const char* kFeedbackPage = "/Comment.php";
// The program as the feedback page's request names it.
inline constexpr const char* kFeedbackAgent = "Corvane Message Sender";
inline constexpr const char* kFeedbackReferrer = "1.0 Beta 2";
inline constexpr const char* kFeedbackVersion = "Beta 2";

// A longer message does not fit the page's query comfortably; the user is
// asked to send it by e-mail instead.
inline constexpr std::size_t kMaxFeedbackLength = 1024;
inline constexpr const char* kSupportAddress = "support@corvane.example";

// Counted in bytes, as the query carries them: a letter typed as several
// UTF-8 bytes counts as that many.
bool feedbackTooLong(std::string_view message);

// An address holds an "@" and a "." at or after the first "@".
bool isValidFeedbackAddress(std::string_view address);

// "/Comment.php?EMail=e&Message=m&Version=Beta%202&Title=t", each value
// encoded as the program encodes redirect targets.
std::string feedbackRequestPath(std::string_view address, std::string_view message, std::string_view title);

}  // namespace corvane
