#include "server/kept_answer.h"

#include <string_view>

namespace corvane {

namespace {

constexpr std::string_view kStatusVersion = "HTTP/1.0 ";
constexpr std::string_view kCloseLine = "\r\nConnection: close\r\n";

bool startsLineIgnoringCase(std::string_view header, std::size_t at, std::string_view lowerCaseName) {
    if (header.size() - at < lowerCaseName.size()) return false;
    for (std::size_t i = 0; i < lowerCaseName.size(); ++i) {
        char c = header[at + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerCaseName[i]) return false;
    }
    return true;
}

bool hasContentLength(std::string_view header) {
    for (std::size_t line = header.find("\r\n"); line != std::string_view::npos; line = header.find("\r\n", line + 2)) {
        if (startsLineIgnoringCase(header, line + 2, "content-length:")) return true;
    }
    return false;
}

}  // namespace

bool keepConnectionIn(std::string& answer) {
    const std::size_t headerEnd = answer.find("\r\n\r\n");
    if (headerEnd == std::string::npos || !answer.starts_with(kStatusVersion)) return false;
    // The blank line's first CRLF ends the last header line.
    const std::string_view header(answer.data(), headerEnd + 2);
    if (!hasContentLength(header)) return false;
    answer[kStatusVersion.size() - 2] = '1';
    if (const std::size_t close = header.find(kCloseLine); close != std::string_view::npos) {
        answer.erase(close + 2, kCloseLine.size() - 2);
    }
    return true;
}

}  // namespace corvane
