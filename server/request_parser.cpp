#include "server/request_parser.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "server/url_coding.h"

namespace corvane {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The white space of the C locale, whatever locale the program runs in: a
// request's bytes mean the same everywhere, and the test is inlined.
bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimLeft(std::string_view text) {
    while (!text.empty() && isWhite(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view trim(std::string_view text) {
    text = trimLeft(text);
    while (!text.empty() && isWhite(text.back())) text.remove_suffix(1);
    return text;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (asciiLower(text[i]) != lowerCase[i]) return false;
    }
    return true;
}

// A header's name as sent, compared without regard to ASCII case with the
// lower-case names the parser reads. Nearly all of those differ in length
// from a given name, so it is compared in place rather than lowered first.
class HeaderName {
public:
    explicit HeaderName(std::string_view name) : name_(name) {}
    bool operator==(std::string_view lowerCase) const { return equalsIgnoringCase(name_, lowerCase); }

private:
    std::string_view name_;
};

// Text split at its first ";" into a fresh item: the part before is its
// value, the part after its parameters (left empty without ";").
void setItem(HeaderItem& item, std::string_view text) {
    const std::size_t semicolon = text.find(';');
    item.Value.assign(text.substr(0, semicolon));
    if (semicolon != std::string_view::npos) item.Parameters.assign(text.substr(semicolon + 1));
}

// The complete lines of the text one after the other: only text followed by
// "\r\n" counts.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}
    // The next line into line; false when no complete line is left.
    bool next(std::string_view& line) {
        const std::size_t end = text_.find(kLineEnd, start_);
        if (end == std::string_view::npos) return false;
        line = text_.substr(start_, end - start_);
        start_ = end + kLineEnd.size();
        return true;
    }

private:
    std::string_view text_;
    std::size_t start_ = 0;
};

// Items between two commas are kept even when empty; the last item only when
// it holds something, so "a, b," gives two items. A gateway's Accept header
// lists a handful of types: the room for several is made at once.
void appendListItems(HeaderList& list, std::string_view value) {
    const std::size_t lastComma = value.rfind(',');
    const std::string_view last = trim(lastComma == std::string_view::npos ? value : value.substr(lastComma + 1));
    if (lastComma != std::string_view::npos) {
        const auto commas = static_cast<std::size_t>(std::count(value.begin(), value.end(), ','));
        list.reserve(list.size() + commas + (last.empty() ? 0 : 1));
    }
    std::size_t start = 0;
    std::size_t comma = 0;
    while ((comma = value.find(',', start)) != std::string_view::npos) {
        setItem(list.emplace_back(), trim(value.substr(start, comma - start)));
        start = comma + 1;
    }
    if (!last.empty()) setItem(list.emplace_back(), last);
}

// A word of the user agent split at its first ";" as a list item is,
// written into the request's own strings, which setUserAgent has cleared.
void setAgentWord(std::pair<std::string, std::string>& word, std::string_view text) {
    const std::size_t semicolon = text.find(';');
    word.first.assign(text.substr(0, semicolon));
    if (semicolon != std::string_view::npos) word.second.assign(text.substr(semicolon + 1));
}

void setUserAgent(ParsedRequest& request, std::string_view value) {
    request.UserAgent.assign(value);
    for (auto& word : request.UserAgentWords) {
        word.first.clear();
        word.second.clear();
    }
    const std::size_t first = value.find(' ');
    if (first == std::string_view::npos) return;
    setAgentWord(request.UserAgentWords[0], value.substr(0, first));
    const std::size_t second = value.find(' ', first + 1);
    if (second == std::string_view::npos) return;
    setAgentWord(request.UserAgentWords[1], value.substr(first + 1, second - first - 1));
    setAgentWord(request.UserAgentWords[2], value.substr(second + 1));
}

// A device header that holds a single text, or nullptr.
std::string* deviceText(DeviceValues& device, const HeaderName& name) {
    if (name == "x-up-devcap-softkeysize") return &device.SoftKeySize;
    if (name == "x-up-devcap-screenpixels") return &device.ScreenPixels;
    if (name == "x-up-uplink") return &device.Uplink;
    if (name == "x-up-fax-limit") return &device.FaxLimit;
    if (name == "x-up-devcap-screenchars") return &device.ScreenChars;
    if (name == "x-up-devcap-max-pdu") return &device.MaxPdu;
    if (name == "x-up-devcap-msize") return &device.MessageSize;
    if (name == "x-up-devcap-screendepth") return &device.ScreenDepth;
    if (name == "x-up-devcap-charset") return &device.Charset;
    if (name == "x-up-devcap-iscolor") return &device.IsColor;
    if (name == "x-up-devcap-numsoftkeys") return &device.NumSoftKeys;
    return nullptr;
}

// A header whose value is a comma-separated list, or nullptr.
HeaderList* headerList(ParsedRequest& request, const HeaderName& name) {
    if (name == "x-up-fax-accepts") return &request.Device.FaxAccepts;
    if (name == "x-up-fax-encodings") return &request.Device.FaxEncodings;
    if (name == "accept-charset") return &request.AcceptCharset;
    if (name == "accept-encoding") return &request.AcceptEncoding;
    if (name == "accept-language") return &request.AcceptLanguage;
    if (name == "accept") return &request.Accept;
    return nullptr;
}

void takeQuery(ParsedRequest& request, std::string_view query) {
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t amp = query.find('&', start);
        if (amp == std::string_view::npos) amp = query.size();
        const std::string_view pair = query.substr(start, amp - start);
        start = amp + 1;
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) continue;
        std::string name = urlDecode(pair.substr(0, equals));
        std::string value = urlDecode(pair.substr(equals + 1));
        if (name == "Session") {
            request.SessionValue = std::move(value);
            request.Presence |= Presence::SessionField;
        } else if (name == "Page") {
            request.Page = std::move(value);
        } else {
            request.Fields.push_back({std::move(name), std::move(value)});
        }
    }
}

// Reads the request line; false when it cannot be read, which ends parsing.
bool takeRequestLine(ParsedRequest& request, std::string_view line) {
    const std::size_t firstBlank = line.find(' ');
    if (firstBlank == std::string_view::npos) return false;
    request.Method.assign(line.substr(0, firstBlank));

    std::string_view path;
    const std::size_t quote = line.find('"');
    if (quote != std::string_view::npos) {
        const std::size_t closing = line.find('"', quote + 1);
        if (closing == std::string_view::npos) return false;
        path = line.substr(quote + 1, closing - quote - 1);
    } else {
        const std::size_t lastBlank = line.rfind(' ');
        if (lastBlank > firstBlank) path = line.substr(firstBlank + 1, lastBlank - firstBlank - 1);
        request.ProtocolVersion.assign(line.substr(lastBlank + 1));
    }

    if (equalsIgnoringCase(request.Method, "get")) {
        const std::size_t question = path.find('?');
        if (question != std::string_view::npos) {
            takeQuery(request, path.substr(question + 1));
            path = path.substr(0, question);
        }
    }
    request.Path.assign(path);
    return true;
}

void takeHeaderLine(ParsedRequest& request, std::string_view line, SubscriberNumber subscriberNumber) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon + 1 == line.size()) return;
    const HeaderName name(line.substr(0, colon));
    const std::string_view value = trimLeft(line.substr(colon + 1));

    if (name == "user-agent") {
        setUserAgent(request, value);
    } else if (name == "host") {
        request.Host.assign(value);
    } else if (std::string* device = deviceText(request.Device, name)) {
        device->assign(value);
    } else if (HeaderList* list = headerList(request, name)) {
        appendListItems(*list, value);
    } else if (name == "x-up-subno") {
        if (subscriberNumber == SubscriberNumber::Ignored) return;
        request.Presence |= Presence::SubscriberNumber;
        if (request.KeySource < KeySource::SubscriberNumber) {
            request.SessionKey.assign(value);
            request.KeySource = KeySource::SubscriberNumber;
        }
    } else if (name == "cookie") {
        request.Presence |= Presence::Cookie;
        constexpr std::string_view kCookieName = "ID10=";
        const std::size_t at = value.find(kCookieName);
        if (request.KeySource < KeySource::Cookie && at != std::string_view::npos) {
            std::string_view key = value.substr(at + kCookieName.size());
            key = key.substr(0, key.find(';'));
            request.SessionKey.assign(key);
            request.KeySource = KeySource::Cookie;
        }
    }
}

// Where a request's header block ends: after the first empty line.
std::optional<std::size_t> headerBlockEnd(std::string_view text) {
    std::optional<std::size_t> end;
    if (const std::size_t crlf = text.find("\r\n\r\n"); crlf != std::string_view::npos) end = crlf + 4;
    if (const std::size_t lf = text.find("\n\n"); lf != std::string_view::npos && (!end || lf + 2 < *end)) end = lf + 2;
    return end;
}

// What a browser's header block says about the body and the session.
struct BrowserHeaders {
    std::optional<std::size_t> ContentLength;  // none when absent or no decimal number
    bool FormBody = false;                     // Content-Type application/x-www-form-urlencoded
    std::optional<std::string_view> SessionCookie;
    bool ConnectionClose = false;  // "close" among the Connection header's options
    bool TransferCoded = false;    // a Transfer-Encoding: a body whose end we do not read
};

// Whether a comma-separated header value holds the token, in any case.
bool holdsToken(std::string_view value, std::string_view lowerCaseToken) {
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        if (equalsIgnoringCase(trim(value.substr(0, comma)), lowerCaseToken)) return true;
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    }
    return false;
}

// The value of the cookie called name in a Cookie header's "a=1; b=2" list.
std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        const std::size_t semicolon = header.find(';');
        const std::string_view pair = trim(header.substr(0, semicolon));
        header = semicolon == std::string_view::npos ? std::string_view() : header.substr(semicolon + 1);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && trim(pair.substr(0, equals)) == name) {
            return trim(pair.substr(equals + 1));
        }
    }
    return std::nullopt;
}

bool isFormType(std::string_view value) {
    constexpr std::string_view kFormType = "application/x-www-form-urlencoded";
    const std::string_view type = trim(value.substr(0, value.find(';')));
    return equalsIgnoringCase(type, kFormType);
}

BrowserHeaders readBrowserHeaders(std::string_view head) {
    BrowserHeaders headers;
    Lines lines(head);
    std::string_view line;
    if (!lines.next(line)) return headers;  // the request line
    while (lines.next(line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const HeaderName name(line.substr(0, colon));
        const std::string_view value = trim(line.substr(colon + 1));
        if (name == "content-length") {
            std::size_t length = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
            // A number too large to hold is surely too large to read.
            if (error == std::errc::result_out_of_range) length = std::numeric_limits<std::size_t>::max();
            if ((error == std::errc() || error == std::errc::result_out_of_range) && end == value.data() + value.size() &&
                !value.empty()) {
                headers.ContentLength = length;
            }
        } else if (name == "content-type") {
            headers.FormBody = isFormType(value);
        } else if (name == "cookie" && !headers.SessionCookie) {
            headers.SessionCookie = cookieValue(value, kBrowserCookieName);
        } else if (name == "connection") {
            headers.ConnectionClose = headers.ConnectionClose || holdsToken(value, "close");
        } else if (name == "transfer-encoding") {
            headers.TransferCoded = true;
        }
    }
    return headers;
}

}  // namespace

bool browserRequestComplete(std::string_view text) {
    const std::optional<std::size_t> headEnd = headerBlockEnd(text);
    if (!headEnd) return false;
    const BrowserHeaders headers = readBrowserHeaders(text.substr(0, *headEnd));
    if (!headers.ContentLength || *headers.ContentLength > kMaxFormBodyBytes) return true;
    return text.size() - *headEnd >= *headers.ContentLength;
}

ParsedRequest parseBrowserRequest(std::string_view text, std::string_view peerHost) {
    const std::optional<std::size_t> headerEnd = headerBlockEnd(text);
    const std::size_t headEnd = headerEnd.value_or(text.size());
    const std::string_view head = text.substr(0, headEnd);
    ParsedRequest request = parseRequest(head, peerHost, SubscriberNumber::Ignored);
    const BrowserHeaders headers = readBrowserHeaders(head);

    // Only a GET's query is read by the phone's parser; a form's target may
    // hold one too.
    if (const std::size_t question = request.Path.find('?'); question != std::string::npos) {
        takeQuery(request, std::string_view(request.Path).substr(question + 1));
        request.Path.erase(question);
    }
    if (equalsIgnoringCase(request.Method, "post") && headers.FormBody && headers.ContentLength &&
        *headers.ContentLength <= kMaxFormBodyBytes) {
        takeQuery(request, text.substr(headEnd, *headers.ContentLength));
    }
    // The next request on the connection starts where this one ends, which
    // only a body we read to its announced length tells; an HTTP/1.0 browser
    // gets its answer and the end, as every browser did before.
    const std::size_t bodyLength = headers.ContentLength.value_or(0);
    request.KeepsConnection = headerEnd && request.ProtocolVersion == "HTTP/1.1" && !headers.ConnectionClose &&
                              !headers.TransferCoded && bodyLength <= kMaxFormBodyBytes &&
                              text.size() == headEnd + bodyLength;

    request.SessionValue.clear();
    request.SessionKey.clear();
    request.KeySource = KeySource::None;
    request.Presence = 0;
    if (headers.SessionCookie && !headers.SessionCookie->empty()) {
        request.SessionKey = std::string(*headers.SessionCookie);
        request.SessionValue = request.SessionKey;
        request.KeySource = KeySource::Cookie;
        request.Presence = Presence::Cookie;
    }
    return request;
}

RequestRoom roomOf(ParsedRequest&& done) {
    RequestRoom room{std::move(done.UserAgent), std::move(done.SessionKey), std::move(done.Accept)};
    room.UserAgent.clear();
    room.SessionKey.clear();
    room.Accept.clear();
    return room;
}

ParsedRequest parseRequest(std::string_view text, std::string_view peerHost, SubscriberNumber subscriberNumber,
                           RequestRoom room) {
    ParsedRequest request;
    request.UserAgent = std::move(room.UserAgent);
    request.SessionKey = std::move(room.SessionKey);
    request.Accept = std::move(room.Accept);
    request.PeerHost.assign(peerHost);
    Lines lines(text);
    std::string_view line;
    if (!lines.next(line) || !takeRequestLine(request, line)) return request;

    // An empty line does not end the headers: everything up to the last line
    // ending is read.
    while (lines.next(line)) takeHeaderLine(request, line, subscriberNumber);

    if (request.KeySource == KeySource::None) {
        request.KeySource = KeySource::SessionField;
        if (!request.SessionValue.empty()) request.SessionKey = request.SessionValue;
    }
    return request;
}

bool acceptsWml(const ParsedRequest& request) {
    for (const HeaderItem& item : request.Accept) {
        if (item.Value == "text/vnd.wap.wml") return true;
    }
    return false;
}

}  // namespace corvane
