#include "update/download_answer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "settings/ascii_case.h"

namespace corvane {

namespace {

// atoi, without its undefined overflow: a number past int32 stops at its bound.
int32_t leadingNumber(std::string_view text) {
    // strtoll needs a terminated string, which a view does not promise; 32 characters are enough
    // for any number in range. "302 Found" gives 302, text without a leading number gives 0, and
    // 5000000000 stops at 2147483647.
    const std::string copy(text.substr(0, std::min<std::size_t>(text.size(), 32)));
    const long long value = std::strtoll(copy.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// The text after the first occurrence of name in the lower-case copy, up to
// the line's end, taken from the block in its received case.
std::optional<std::string> headerValue(std::string_view block, const std::string& lower, const char* name) {
    // name has to be lower case and include the colon and blank, since the value starts right
    // behind it. The position is then used on block, which relies on lower-casing keeping the
    // length.
    const std::size_t at = lower.find(name);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t start = at + std::strlen(name);
    const std::size_t end = block.find("\r\n", start);
    return std::string(block.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

}  // namespace

std::string downloadRequest(const std::string& objectPath, const std::string& hostName) {
    const std::string agentLine = std::string("User-Agent: ") + kUpdaterAgent + "\r\n";
    // An empty path stands for the first request, to the fixed redirect path, and carries no Host
    // line.
    if (objectPath.empty()) return std::string("GET ") + kInstallerRedirectPath + " HTTP/1.0\r\n" + agentLine + "\r\n";
    return "GET " + objectPath + " HTTP/1.0\r\n" + agentLine + "Host: " + hostName + "\r\n\r\n";
}

std::optional<std::size_t> headerBlockEnd(std::string_view received) {
    const std::size_t text = received.find('\0');
    // Only the bytes before the first NUL are searched. The cut keeps the beginning, so the offset
    // returned also holds for the caller's buffer.
    if (text != std::string_view::npos) received = received.substr(0, text);
    const std::size_t blank = received.find("\r\n\r\n");
    if (blank == std::string_view::npos) return std::nullopt;
    // Counts the blank line in, so the result is where the body starts: for "HTTP/1.0 200 OK" and
    // a blank line, 15 + 4 = 19.
    return blank + 4;
}

AnswerHead readAnswerHead(std::string_view headerBlock) {
    AnswerHead head;
    // "HTTP/1.0 " is 9 characters long, so the status digits start at index 9. A shorter block
    // leaves the default status.
    if (headerBlock.size() > 9) head.status = leadingNumber(headerBlock.substr(9));
    const std::string lower = lowerCaseAscii(headerBlock);
    if (auto location = headerValue(headerBlock, lower, "location: ")) head.location = std::move(*location);
    if (auto length = headerValue(headerBlock, lower, "content-length: ")) head.contentLength = leadingNumber(*length);
    return head;
}

std::optional<LocationTarget> splitLocation(const std::string& location, const std::string& currentServer) {
    // The path goes into our request line as it is: a blank or a control
    // byte there would end it early or start a header of the server's choosing.
    if (std::any_of(location.begin(), location.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; })) {
        return std::nullopt;
    }
    if (location.rfind('/', 0) == 0 && location.rfind("//", 0) != 0) {
        return LocationTarget{currentServer, location.substr(0, location.find('#'))};
    }
    constexpr std::string_view scheme = "http://";
    if (lowerCaseAscii(std::string_view(location).substr(0, scheme.size())) != scheme) return std::nullopt;
    const std::string rest = location.substr(scheme.size());
    const std::size_t pathAt = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, pathAt);
    std::string objectPath = pathAt == std::string::npos ? "/" : rest.substr(pathAt);
    objectPath.erase(std::min(objectPath.find('#'), objectPath.size()));
    if (objectPath.empty() || objectPath.front() != '/') objectPath.insert(objectPath.begin(), '/');
    if (const std::size_t user = authority.rfind('@'); user != std::string::npos) authority.erase(0, user + 1);
    std::string server;
    if (authority.rfind('[', 0) == 0) {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        server = authority.substr(1, close - 1);
        // Only a port may follow the address.
        if (close + 1 < authority.size() && authority[close + 1] != ':') return std::nullopt;
    } else {
        server = authority.substr(0, authority.find(':'));
    }
    // Brackets go around an address, never into a server's name.
    if (server.empty() || server.find_first_of("[]") != std::string::npos) return std::nullopt;
    return LocationTarget{server, objectPath};
}

}  // namespace corvane
