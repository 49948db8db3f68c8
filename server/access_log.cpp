#include "server/access_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "server/access_log_failures.h"
#include "server/url_coding.h"

namespace corvane {

namespace {

constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// The line layout bounds the stamp to 128 characters.
constexpr std::size_t kMaxStampLength = 128;

// Texts from outside (user agent, path, host names) are written as they came,
// except that a carriage return or line feed would end the line early and let
// a phone forge further log lines: those become blanks.
std::string oneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return line;
}

std::string textOrEmpty(const char* text) { return text != nullptr ? text : ""; }

std::string currentStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return "";
    return formatLogStamp(local);
}

// Appends the whole line with one write on a descriptor opened for appending,
// so lines of two writers never interleave. The file is created even when
// there is nothing to write. 0, or the errno of what failed.
int appendToFile(const std::string& path, const std::string& line) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int error = 0;
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

}  // namespace

std::string logEventText(int32_t code, const ParsedRequest& request) {
    switch (code) {
        case LogEvent::BadPassword: return "Bad password";
        case LogEvent::GoodPassword: return "Good password";
        case LogEvent::Accessed: return "Accessed - " + urlDecode(request.Path);
        case LogEvent::DeviceBanned: return "Device banned";
        case LogEvent::LoggedOut: return "User logged out";
        default: return "";
    }
}

std::string formatLogStamp(const std::tm& time) {
    if (time.tm_wday < 0 || time.tm_wday > 6 || time.tm_mon < 0 || time.tm_mon > 11) return "";
    char stamp[kMaxStampLength + 1];
    const int length = std::snprintf(stamp, sizeof stamp, "[%s, %s %02d, %d - %02d:%02d:%02d]", kDayNames[time.tm_wday],
                                     kMonthNames[time.tm_mon], time.tm_mday, time.tm_year + 1900, time.tm_hour,
                                     time.tm_min, time.tm_sec);
    if (length <= 0 || static_cast<std::size_t>(length) > kMaxStampLength) return "";
    return std::string(stamp, static_cast<std::size_t>(length));
}

void AccessLog::logEvent(int32_t code, const ParsedRequest& request, const ConnectionRecord& connection) const {
    if (!settings_.Enabled || settings_.File.empty()) return;
    const std::string text = logEventText(code, request);
    std::string line;
    if (!text.empty()) {
        line = currentStamp();
        line += "   [";
        line += oneLine(textOrEmpty(connection.peerAddress));
        line += " - ";
        line += oneLine(textOrEmpty(connection.peerHost));
        line += "]   (";
        line += oneLine(request.UserAgent);
        line += ")   ";
        line += oneLine(text);
        line += "\r\n";
    }
    const int error = appendToFile(settings_.File, line);
    if (failures_ == nullptr) return;
    if (error == 0) {
        failures_->written(settings_.File);
    } else {
        failures_->notWritten(settings_.File, error, !line.empty());
    }
}

}  // namespace corvane
