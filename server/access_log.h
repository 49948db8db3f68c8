#pragma once
// The access log: one line per wrong password, log-in, log-out and carried-out
// option, appended to the file the desktop user chose.

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>

#include "connection_plugin_abi.h"
#include "server/parsed_request.h"

namespace corvane {

class AccessLogFailures;

// Event codes; any other code writes nothing.
namespace LogEvent {
enum : int32_t { BadPassword = 1, GoodPassword = 2, Accessed = 3, DeviceBanned = 4, LoggedOut = 5 };
}

// The two preferences that govern the log, as the caller reads them from the
// program's group: "Log enable" (missing counts as no) and "Log file"
// (missing or empty: nothing is written).
struct AccessLogSettings {
    bool Enabled = false;
    std::string File;
};

// The text of an event code: "Accessed - " is followed by the request's
// URL-decoded path; an unknown code gives an empty text.
std::string logEventText(int32_t code, const ParsedRequest& request);

// The time stamp of a line, "[Monday, July 05, 2004 - 09:03:07]", with
// English day and month names whatever the locale.
std::string formatLogStamp(const std::tm& time);

class AccessLog {
public:
    // failures, when given, hears of every event's outcome, so that a file
    // that cannot be written is said; without it a failure is silent.
    explicit AccessLog(AccessLogSettings settings, AccessLogFailures* failures = nullptr)
        : settings_(std::move(settings)), failures_(failures) {}

    // Appends one line for the event, opening and closing the file each time.
    // The request is answered as usual whatever happens to the line.
    void logEvent(int32_t code, const ParsedRequest& request, const ConnectionRecord& connection) const;

private:
    AccessLogSettings settings_;
    AccessLogFailures* failures_;
};

}  // namespace corvane
