// Request parsing and URL coding: any bytes a phone or gateway may send.
// The parser must not fault and must leave a record the later steps can
// rely on; URL decoding must undo the redirect encoding exactly.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "server/request_parser.h"
#include "server/url_coding.h"

using corvane::fuzz::fail;
using corvane::fuzz::printable;
using corvane::fuzz::require;

namespace {

void checkParsedRequest(const corvane::ParsedRequest& request) {
    require(request.User == nullptr, "the parser set a user");
    require(request.PeerHost == "10.0.0.7", "the peer host was not kept");
    const int32_t source = request.KeySource;
    require(source == corvane::KeySource::None || source == corvane::KeySource::SessionField ||
                source == corvane::KeySource::Cookie || source == corvane::KeySource::SubscriberNumber,
            "key source outside 0, 1, 2, 4");
    if (source == corvane::KeySource::None) {
        // Only an unreadable request line leaves the key source at 0, and
        // then no header was read.
        require(request.SessionKey.empty() && request.Accept.empty() && request.Host.empty(),
                "headers read after an unreadable request line");
    }
    if (source == corvane::KeySource::SessionField) {
        require(request.SessionKey == request.SessionValue, "Session-field key differs from the Session value");
    }
    if ((request.Presence & corvane::Presence::SessionField) == 0) {
        require(request.SessionValue.empty(), "a Session value without its presence flag");
    }
    std::string method = request.Method;
    for (char& c : method) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (method == "get") {
        require(request.Path.find('?') == std::string::npos, "a GET path kept its query");
    } else {
        require(request.Fields.empty() && request.Page.empty() && request.SessionValue.empty(),
                "query fields taken from a request that is not GET");
    }
}

void checkUrlCoding(const std::string& text) {
    const std::string decoded = corvane::urlDecode(text);
    require(decoded.size() <= text.size(), "decoding made the text longer");

    const std::string encoded = corvane::urlEncodeForRedirect(text);
    // Every character the encoding replaces is gone from its result, except
    // the "%" of the escapes themselves.
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (std::string_view(" @&=?:/.#+-\\'\"\r\n").find(c) != std::string_view::npos) {
            fail("encoding left " + printable(std::string(1, c)) + " in " + printable(encoded));
        }
        if (c == '%' && (i + 2 >= encoded.size() || !std::isxdigit(static_cast<unsigned char>(encoded[i + 1])) ||
                         !std::isxdigit(static_cast<unsigned char>(encoded[i + 2])))) {
            fail("a \"%\" without two hex digits in " + printable(encoded));
        }
    }
    const std::string roundTrip = corvane::urlDecode(encoded);
    if (roundTrip != text) {
        fail("urlDecode(urlEncodeForRedirect(x)) != x for x = " + printable(text) + ": " + printable(roundTrip));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const corvane::ParsedRequest request = corvane::parseRequest(text, "10.0.0.7");
    checkParsedRequest(request);
    (void)corvane::acceptsWml(request);
    checkUrlCoding(text);
    return 0;
}
