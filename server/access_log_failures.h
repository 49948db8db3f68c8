#pragma once
// An access log that cannot be written is said, once and not once per line:
// a line on the program's output and a notice for the desktop user, then
// the lines lost are counted, and the count is said when the log is written
// again or when the program ends. Phones are answered as usual all along.

#include <functional>
#include <ostream>
#include <string>

namespace corvane {

class AccessLogFailures {
public:
    // Told the first failure of a file, in words the desktop user can act on.
    using Notice = std::function<void(const std::string& text)>;

    // The lines for the program's output go to out.
    explicit AccessLogFailures(std::ostream& out) : out_(out) {}

    void setNotice(Notice notice) { notice_ = std::move(notice); }

    // The outcome of one event: file opened and, when there was a line, written whole.
    void written(const std::string& file);
    // file could not be opened or written (error: errno); lineLost when the
    // event had a line to write.
    void notWritten(const std::string& file, int error, bool lineLost);
    // At the end of the program: the count of lines still not written.
    void finish();

    // Lines not written since the log last worked.
    int linesLost() const { return linesLost_; }

private:
    void sayLost(const std::string& prefix);

    std::ostream& out_;
    Notice notice_;
    bool failing_ = false;
    std::string failingFile_;
    int linesLost_ = 0;
};

}  // namespace corvane
