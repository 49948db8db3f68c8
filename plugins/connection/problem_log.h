#pragma once
// The carrier's log of bad connections.

#include <cstdint>
#include <string>

namespace corvane::connection {

// The one line per bad connection that the carrier writes to stderr
// ("Corvane: ... from <address>"), with a ceiling: a flood of bad
// connections must not flood the log as well, so past kLinesPerWindow lines
// in a window the rest are only counted, and their number is told once the
// window is over.
class ProblemLog {
public:
    static constexpr int kLinesPerWindow = 20;
    static constexpr int64_t kWindowMs = 60'000;

    void note(const std::string& what, const char* peerAddress, int64_t nowMs);
    // Tells how many went unlogged once their window is over.
    void flush(int64_t nowMs);
    // Lines were held back, and their count is still to be told.
    bool waiting() const { return unlogged_ > 0; }

private:
    int64_t windowStartMs_ = -kWindowMs - 1;
    int linesInWindow_ = 0;
    long unlogged_ = 0;
};

}  // namespace corvane::connection
