#include "server/http_answer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "server/html_pages.h"
#include "server/url_coding.h"
#include "server/wml.h"

namespace corvane {

namespace {

constexpr std::string_view kNoCacheBlock =
    "Expires: Mon, 26 Jul 1997 05:00:00 GMT\r\n"
    "Last-Modified: Mon, 26 Jul 1997 05:00:00 GMT\r\n"
    "Cache-Control: no-store, private, no-cache, must-revalidate\r\n"
    "Pragma: no-cache\r\n";

struct ContentTypeInfo {
    std::string_view Text;
    bool NoCache;
};

// Expects the code without the NotFound flag, which would send it to the default. An unknown code
// gets an empty type and the no-cache block; the three image types go without that block.
ContentTypeInfo contentTypeOf(int32_t code) {
    switch (code) {
        case 0:
        case 1: return {"text/vnd.wap.wml; charset=UTF-8", true};
        case ContentType::Png: return {"image/png", false};
        case ContentType::Wbmp: return {"image/vnd.wap.wbmp", false};
        case ContentType::Bmp: return {"image/bmp", false};
        default: return {"", true};
    }
}

// Continuing after the inserted text keeps the loop from matching inside it, so it ends even if to
// contains from. from must not be empty.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

// A line break in the location would end the Location header and let the
// rest of the target pose as further header lines.
std::string withoutLineBreaks(std::string text) {
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

// A Host header is the phone's text: its control bytes must not reach the
// Location line or the deck.
std::string withoutControlBytes(std::string_view text) {
    std::string kept;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) kept += c;
    }
    return kept;
}

std::string locationOf(std::string_view target, const ConnectionRecord& connection, const ParsedRequest& request) {
    if (!target.empty() && target.front() == '/') {
        std::string location = "http://";
        const std::string host = withoutControlBytes(request.Host);
        // Tested after cleaning, so a Host made only of control bytes falls back to the local
        // address, just as an empty one does.
        if (!host.empty()) {
            location += host;
        } else if (connection.localAddress != nullptr) {
            location += connection.localAddress;
        }
        std::string encoded = urlEncodeForRedirect(target);
        replaceAll(encoded, "%2F", "/");
        location += encoded;
        if (!request.SessionValue.empty()) location += "?Session=" + urlEncodeFieldValue(request.SessionValue);
        return location;
    }
    if (target.find("://") == std::string_view::npos) return "http://" + std::string(target);
    return std::string(target);
}

// The pieces of an answer's header in order, so that it can be put into
// the answer's own buffer without a text of its own.
class HeaderPieces {
public:
    // The flag is taken out of code before the type is looked up, so Wml with NotFound gives a 404
    // status and still the WML type. cookieValue is kept as a view, so its text must last until
    // copyTo has run.
    HeaderPieces(int32_t code, std::size_t bodyLength, std::string_view cookieValue) {
        if ((code & ContentType::NotFound) != 0) {
            add("HTTP/1.0 404 Not Found\r\n");
            code &= ~ContentType::NotFound;
        } else {
            add("HTTP/1.0 200 OK\r\n");
        }
        const ContentTypeInfo type = contentTypeOf(code);
        add("Connection: close\r\nContent-type: ");
        add(type.Text);
        add("\r\nContent-length: ");
        // digits_ has room for the longest size_t, 20 digits when it is 64 bits wide, so the
        // conversion cannot fail and error is not tested.
        const auto [end, error] = std::to_chars(digits_, digits_ + sizeof digits_, bodyLength);
        add(std::string_view(digits_, static_cast<std::size_t>(end - digits_)));
        add("\r\n");
        if (!cookieValue.empty()) {
            add("Set-Cookie: ID10=");
            add(cookieValue);
            add("; Max-Age=");
            add(kCookieLifetime);
            add("; path=/\r\n");
        }
        if (type.NoCache) add(kNoCacheBlock);
        add("\r\n");
    }
    // One of the pieces views this object's own digits_, so a copy would still point into the
    // original.
    HeaderPieces(const HeaderPieces&) = delete;
    HeaderPieces& operator=(const HeaderPieces&) = delete;

    std::size_t size() const { return size_; }
    // Writes the header to out, which has room for size() bytes.
    void copyTo(char* out) const {
        for (std::size_t i = 0; i < count_; ++i) out = std::copy(pieces_[i].begin(), pieces_[i].end(), out);
    }

private:
    // There is no bounds test: the constructor adds at most 13 pieces, with cookie and no-cache
    // block, and the array holds 14. Recount before adding more.
    void add(std::string_view piece) {
        pieces_[count_++] = piece;
        size_ += piece.size();
    }

    char digits_[std::numeric_limits<std::size_t>::digits10 + 1]{};
    std::array<std::string_view, 14> pieces_{};
    std::size_t count_ = 0;
    std::size_t size_ = 0;
};

}  // namespace

std::string answerHeader(int32_t code, std::size_t bodyLength, std::string_view cookieValue) {
    std::string header;
    appendAnswerHeader(header, code, bodyLength, cookieValue);
    return header;
}

void appendAnswerHeader(std::string& out, int32_t code, std::size_t bodyLength, std::string_view cookieValue) {
    const HeaderPieces header(code, bodyLength, cookieValue);
    // The header starts at the old end. The pointer for copyTo is taken after resize, which may
    // move the buffer.
    const std::size_t at = out.size();
    out.resize(at + header.size());
    header.copyTo(out.data() + at);
}

void prependAnswerHeader(std::string& answer, int32_t code, std::string_view cookieValue) {
    // Built before the insert, while answer.size() is still the body's length. The insert shifts
    // the body back, and copyTo overwrites all the zero bytes put in front.
    const HeaderPieces header(code, answer.size(), cookieValue);
    answer.insert(0, header.size(), '\0');
    header.copyTo(answer.data());
}

std::string redirectAnswer(std::string_view target, const ConnectionRecord& connection,
                           const ParsedRequest& request, std::string_view paragraphText) {
    // Line breaks are removed before the escaped copy is made, so header and deck name the same
    // address. Only the deck takes the escaped form.
    const std::string location = withoutLineBreaks(locationOf(target, connection, request));
    const std::string href = escapeWml(location);

    std::string body = wmlPrologue("<meta http-equiv=\"Cache-Control\" content=\"must-revalidate\" forua=\"true\"/>");
    body += "<card title=\"Redirect\"><onevent type=\"onenterforward\"><go href=\"";
    body += href;
    body += "\"/></onevent><onevent type=\"onenterbackward\"><go href=\"";
    body += href;
    body += "\"/></onevent><p>";
    appendEscapedWml(body, paragraphText);
    body += "</p></card></wml>";

    std::string answer = "HTTP/1.0 302 Redirect\r\nContent-Type: text/vnd.wap.wml\r\n";
    answer += kNoCacheBlock;
    answer += "Location: " + location;
    answer += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    return answer + body;
}

std::string noWmlPage(int32_t securePort, std::string_view secureAddress) {
    std::string page =
        "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n"
        "<html><head><title>Corvane</title>"
        // The browsers pointed on are mostly phones': without this, they
        // would lay the page out for a desktop's width, too small to read.
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<link rel=\"stylesheet\" href=\""
        "http://www.corvane.example/style.css"
        "\" type=\"text/css\"></head><h1>A WML 1.1 compliant device is required to use this website.</h1>";
    // Today's browsers are served on the HTTPS port: the page points there,
    // or says how it is turned on, so that nobody is left at a dead end.
    if (securePort == 0) {
        page +=
            "<p>Today's browsers can use Corvane over HTTPS, which is turned off. To turn it on at the PC, open "
            "Corvane's Options, Phones page and check \"Serve today's phone browsers (HTTPS)\" (the \"HTTPS "
            "port\" preference).</p>";
    } else if (secureAddress.empty()) {
        page += "<p>This browser can use Corvane over HTTPS instead, on port " + std::to_string(securePort) +
                " of this PC.</p>";
    } else {
        const std::string address = html::escape(secureAddress);
        page += "<p>This browser can use Corvane over HTTPS instead: <a href=\"" + address + "\">" + address +
                "</a></p>";
    }
    page +=
        "<p>Generated by <a href=\""
        "http://www.corvane.example/"
        "\">Corvane Beta 2</a></p></html>";
    return page;
}

// The line end is added before the size is read, so a reason of 10 bytes gives a Content-length of
// 12.
std::string badRequestAnswer(std::string_view reason) {
    std::string body(reason);
    body += "\r\n";
    return "HTTP/1.0 400 Bad Request\r\nConnection: close\r\nContent-type: text/plain\r\nContent-length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace corvane
