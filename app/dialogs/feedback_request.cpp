#include "app/dialogs/feedback_request.h"

#include "server/url_coding.h"

namespace corvane {

bool isValidFeedbackAddress(std::string_view address) {
    const std::size_t at = address.find('@');
    return at != std::string_view::npos && address.find('.', at) != std::string_view::npos;
}

bool feedbackTooLong(std::string_view message) { return message.size() > kMaxFeedbackLength; }

std::string feedbackRequestPath(std::string_view address, std::string_view message, std::string_view title) {
    return std::string(kFeedbackPage) + "?EMail=" + urlEncodeForRedirect(address) +
           "&Message=" + urlEncodeForRedirect(message) + "&Version=" + urlEncodeForRedirect(kFeedbackVersion) +
           "&Title=" + urlEncodeForRedirect(title);
}

}  // namespace corvane
