#include "server/access_log_failures.h"

#include <cstring>

namespace corvane {

namespace {

std::string lineCount(int lines) { return std::to_string(lines) + (lines == 1 ? " line" : " lines"); }

}  // namespace

void AccessLogFailures::written(const std::string& file) {
    if (!failing_) return;
    if (linesLost_ > 0) {
        out_ << "Corvane: the access log " << file << " is written again; " << lineCount(linesLost_)
             << " could not be written to " << (file == failingFile_ ? "it" : failingFile_) << " before\n";
    } else {
        out_ << "Corvane: the access log " << file << " is written again\n";
    }
    failing_ = false;
    failingFile_.clear();
    linesLost_ = 0;
}

void AccessLogFailures::notWritten(const std::string& file, int error, bool lineLost) {
    // Another file failing (the log file was changed meanwhile) is a new
    // failure, and the first one's count is said now.
    if (failing_ && file != failingFile_) {
        sayLost("Corvane: ");
        failing_ = false;
        linesLost_ = 0;
    }
    if (!failing_) {
        failing_ = true;
        failingFile_ = file;
        const std::string reason = std::strerror(error);
        out_ << "Corvane: cannot write the access log " << file << ": " << reason
             << "; phones are served as before, and the lines not written are counted\n";
        if (notice_) {
            notice_("Corvane cannot write its access log:\n\n" + file + "\n" + reason +
                    "\n\nPhones are served as before. Choose another log file on the Options page, or make this one "
                    "writable; the lines that cannot be written until then are counted.");
        }
    }
    if (lineLost) ++linesLost_;
}

void AccessLogFailures::finish() {
    if (failing_) sayLost("Corvane: at the end, ");
    failing_ = false;
    linesLost_ = 0;
}

void AccessLogFailures::sayLost(const std::string& prefix) {
    if (linesLost_ == 0) return;
    out_ << prefix << lineCount(linesLost_) << " of the access log could not be written to " << failingFile_ << "\n";
}

}  // namespace corvane
