/*
 * Checks a message's address and length and builds the path that carries it; no state is kept, so
 * the caller runs the checks before building.
 */
#include "app/dialogs/feedback_request.h"

#include "server/url_coding.h"

namespace corvane {

bool isValidFeedbackAddress(std::string_view address) {
    const std::size_t at = address.find('@');
    return at != std::string_view::npos && address.find('.', at) != std::string_view::npos;
}

bool feedbackTooLong(std::string_view message) {
    std::size_t characters = 0;
    for (const char c : message) {
        // UTF-8 continuation bytes are 10xxxxxx, so the mask leaves 0x80 and they are skipped: C3
        // A9 counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    }
    return characters > kMaxFeedbackLength;
}

std::string feedbackRequestPath(std::string_view address, std::string_view message, std::string_view title) {
    return std::string(kFeedbackPage) + "?EMail=" + urlEncodeForRedirect(address) +
           "&Message=" + urlEncodeForRedirect(message) + "&Version=" + urlEncodeForRedirect(kFeedbackVersion) +
           "&Title=" + urlEncodeForRedirect(title);
}

}  // namespace corvane
