#pragma once
// A browser on the secure listener, as far as the tests need one, whatever
// carries its requests (the request cycle itself, or a TLS connection to
// the real program): it sends GETs and form POSTs, keeps the session cookie
// the server sets (and drops it when told to), and reads the form token of
// the last page.

#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "server/url_coding.h"

namespace corvane::testing {

// An answer split into its status line, header lines and body.
struct BrowserAnswer {
    std::string Status;
    std::vector<std::string> Headers;
    std::string Body;

    // The value of the first header of that name (as written), or empty.
    std::string header(const std::string& name) const {
        for (const std::string& line : Headers) {
            if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
        }
        return {};
    }
    // The form token the page's forms carry, or empty.
    std::string token() const {
        static const std::regex field("name=\"FormToken\" value=\"([^\"]*)\"");
        std::smatch match;
        return std::regex_search(Body, match, field) ? match[1].str() : std::string();
    }
    bool contains(const std::string& piece) const { return Body.find(piece) != std::string::npos; }
};

inline BrowserAnswer splitAnswer(const std::string& answer) {
    BrowserAnswer split;
    const std::size_t end = answer.find("\r\n\r\n");
    const std::string head = answer.substr(0, end);
    split.Body = end == std::string::npos ? std::string() : answer.substr(end + 4);
    std::size_t start = 0;
    while (start <= head.size()) {
        std::size_t lineEnd = head.find("\r\n", start);
        if (lineEnd == std::string::npos) lineEnd = head.size();
        const std::string line = head.substr(start, lineEnd - start);
        if (split.Status.empty()) {
            split.Status = line;
        } else {
            split.Headers.push_back(line);
        }
        start = lineEnd + 2;
    }
    return split;
}

// A form body: name=value pairs, each encoded as a browser encodes them.
inline std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += urlEncodeFieldValue(name) + "=" + urlEncodeFieldValue(value);
    }
    return body;
}

// Each request goes over a connection of its own, read to its end, which
// the request says as an HTTP/1.1 client must.
inline std::string browserRequest(const std::string& method, const std::string& target, const std::string& cookie,
                                  const std::string& body = {}) {
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: pc:8443\r\nUser-Agent: Browser/2.0\r\n"
                       "Accept: text/html,application/xhtml+xml,*/*;q=0.8\r\nConnection: close\r\n";
    if (!cookie.empty()) text += "Cookie: theme=dark; CorvaneSession=" + cookie + "; other=1\r\n";
    if (method == "POST") {
        text += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n";
    }
    return text + "\r\n" + body;
}

class BrowserClient {
public:
    // What carries a request's bytes to the server and brings back its answer's.
    using Exchange = std::function<std::string(const std::string& request)>;

    explicit BrowserClient(Exchange exchange) : exchange_(std::move(exchange)) {}

    BrowserAnswer get(const std::string& target) { return send(browserRequest("GET", target, Cookie)); }

    // A form of the last page: its token first, then the fields.
    BrowserAnswer submit(const std::string& action, const std::vector<std::pair<std::string, std::string>>& fields = {}) {
        std::vector<std::pair<std::string, std::string>> all{{"FormToken", Last.token()}};
        all.insert(all.end(), fields.begin(), fields.end());
        return post(action, formBody(all));
    }

    BrowserAnswer post(const std::string& action, const std::string& body) {
        return send(browserRequest("POST", action, Cookie, body));
    }

    BrowserAnswer send(const std::string& request) {
        Last = splitAnswer(exchange_(request));
        for (const std::string& line : Last.Headers) {
            if (line.rfind("Set-Cookie: CorvaneSession=", 0) != 0) continue;
            const std::string value = line.substr(std::string("Set-Cookie: CorvaneSession=").size());
            Cookie = line.find("Max-Age=0") != std::string::npos ? std::string() : value.substr(0, value.find(';'));
        }
        return Last;
    }

    std::string Cookie;
    BrowserAnswer Last;

private:
    Exchange exchange_;
};

}  // namespace corvane::testing
