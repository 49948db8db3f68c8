#pragma once
// What a fuzz target does when its oracle does not hold: say what broke and
// abort, so that libFuzzer keeps the input as a crash.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace corvane::fuzz {

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "oracle failed: %s\n", what.c_str());
    std::abort();
}

inline void require(bool holds, const char* what) {
    if (!holds) fail(what);
}

// Bytes as a C string literal would show them, for failure messages.
inline std::string printable(const std::string& bytes) {
    std::string shown;
    for (unsigned char c : bytes) {
        if (c == '\\' || c == '"') {
            shown += '\\';
            shown += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            shown += escape;
        }
    }
    return "\"" + shown + "\"";
}

}  // namespace corvane::fuzz
