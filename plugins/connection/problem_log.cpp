/*
 * Writes bad connections to stderr under a ceiling; a note closes an expired window itself, and
 * the carrier's sweep does it when no note follows.
 */
#include "plugins/connection/problem_log.h"

#include <cstdio>

namespace corvane::connection {

void ProblemLog::note(const std::string& what, const char* peerAddress, int64_t nowMs) {
    // Comes first, or a full window already over would swallow this line too.
    flush(nowMs);
    if (linesInWindow_ >= kLinesPerWindow) {
        ++unlogged_;
        return;
    }
    if (linesInWindow_ == 0) windowStartMs_ = nowMs;
    ++linesInWindow_;
    // "TLS handshake failed: why" reads as "TLS handshake failed from <address>: why".
    const std::size_t reason = what.find(": ");
    const std::string line = "Corvane: " + what.substr(0, reason) + " from " + peerAddress +
                             (reason == std::string::npos ? "" : what.substr(reason)) + "\n";
    std::fputs(line.c_str(), stderr);
}

void ProblemLog::flush(int64_t nowMs) {
    // The window runs from its first line: over at 60,000 ms, not at 59,999.
    if (linesInWindow_ == 0 || nowMs - windowStartMs_ < kWindowMs) return;
    if (unlogged_ > 0) {
        std::fprintf(stderr, "Corvane: %ld more bad connection%s in the last minute not logged one by one\n",
                     unlogged_, unlogged_ == 1 ? "" : "s");
    }
    linesInWindow_ = 0;
    unlogged_ = 0;
}

}  // namespace corvane::connection
