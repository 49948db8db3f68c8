// ShellExecute: Windows-style paths mapped into the Windows-path root, a
// Windows command line split into arguments, and programs started detached
// with fork and exec, never through a shell.

#include "platform/shell_execute.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/program_layout.h"

namespace platform {

namespace {

struct RootSetting {
    std::mutex mutex;
    std::string folder;
};

// Created on first use and never destroyed, so the mutex stays usable even while other static
// objects are being torn down.
RootSetting& rootSetting() {
    static auto* instance = new RootSetting;
    return *instance;
}

// Stops at one character, so "/" stays "/" while "/srv/win//" becomes "/srv/win".
std::string withoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool isDrivePath(const std::string& path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// Something must stand before "://", so a text that begins with it is not taken for a URL.
bool looksLikeUrl(const std::string& text) {
    const std::size_t scheme = text.find("://");
    return (scheme != std::string::npos && scheme > 0) || text.rfind("mailto:", 0) == 0;
}

// Stores the reason if the caller asked for one; error may be null.
std::string fail(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return {};
}

// A program found in PATH, looked up before forking (the child may only
// make calls that are safe between fork and exec).
std::string findInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets an empty last entry count: for "/bin:" the second round starts at 5, the size,
    // and yields an empty folder, which means the current directory. After the last entry start is
    // size + 1 and the loop ends.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// Starts program with arguments as a grandchild in a session of its own, so
// that it outlives us and leaves no zombie behind. A pipe that closes on
// exec tells whether the exec worked.
bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& directory, std::string* error) {
    // Built before the fork because growing a vector allocates memory. The pointers borrow from
    // program and arguments, which outlive the exec attempt.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const char* workingFolder = directory.empty() ? nullptr : directory.c_str();

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        fail(error, std::string("pipe: ") + std::strerror(errno));
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        // Saved first, since the close calls may change errno.
        const int saved = errno;
        ::close(report[0]);
        ::close(report[1]);
        fail(error, std::string("fork: ") + std::strerror(saved));
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        setsid();
        const pid_t grandchild = fork();
        // The middle process ends at once, so the parent's wait is short and the grandchild is
        // adopted by another process, which reaps it. Exit code 1 reports that the second fork
        // failed.
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        // The program gets a clean start: no signal blocked or ignored
        // because we block or ignore it, and none of our descriptors.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        // The calls for SIGKILL and SIGSTOP fail, as these cannot be changed; the result is
        // ignored.
        for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
        // Marks the descriptors instead of closing them, because report[1] is still needed to send
        // errno if the exec fails.
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        int failure = 0;
        if (workingFolder != nullptr && chdir(workingFolder) != 0) {
            failure = errno;
        } else {
            execv(argv[0], argv.data());
            failure = errno;
        }
        [[maybe_unused]] const ssize_t written = write(report[1], &failure, sizeof failure);
        _exit(127);
    }
    ::close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The parent's write end has to be closed by now, or this read would never see the end of the
    // pipe. A successful exec closes the last write end and the read gives 0 bytes; a failed chdir
    // or exec delivers a whole int holding its errno.
    int failure = 0;
    ssize_t n = 0;
    do {
        n = ::read(report[0], &failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fail(error, "cannot start " + program);
        return false;
    }
    if (n == static_cast<ssize_t>(sizeof failure)) {
        fail(error, "cannot start " + program + ": " + std::strerror(failure));
        return false;
    }
    return true;
}

}  // namespace

std::string windowsRoot() {
    {
        std::lock_guard lock(rootSetting().mutex);
        if (!rootSetting().folder.empty()) return rootSetting().folder;
    }
    const char* variable = std::getenv("CORVANE_WINDOWS_ROOT");
    if (variable != nullptr && variable[0] != '\0') return withoutTrailingSlash(variable);
    return programLayout().DataFolder + "/windows";
}

// An empty folder removes the setting, so windowsRoot falls back to its other sources.
void setWindowsRoot(const std::string& folder) {
    std::lock_guard lock(rootSetting().mutex);
    rootSetting().folder = folder.empty() ? std::string() : withoutTrailingSlash(folder);
}

// Resolves the path as text, without looking at the disk: C:\Games\..\Data/a.txt becomes the root
// plus "/c/Data/a.txt". The drive letter is lowered, the other parts keep their case, and a path
// without a drive comes back unchanged.
std::string mapWindowsPath(const std::string& path) {
    if (!isDrivePath(path)) return path;
    std::vector<std::string> parts;
    std::size_t start = 2;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            // A ".." with nothing left to remove is dropped, so the textual result stays below the
            // drive's folder.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string mapped = windowsRoot() + "/" + static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
    for (const std::string& part : parts) mapped += "/" + part;
    return mapped;
}

std::vector<std::string> splitCommandLine(const std::string& parameters) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < parameters.size();) {
        const char c = parameters[i];
        if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) arguments.push_back(current);
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        // Set before quotes are looked at, so a bare "" still yields an empty argument.
        inArgument = true;
        if (c == '\\') {
            std::size_t backslashes = 0;
            while (i < parameters.size() && parameters[i] == '\\') {
                ++backslashes;
                ++i;
            }
            // Backslashes are special only in front of a quote. Two of them give one backslash and
            // leave the quote to open or close quoting in the next round; three give one backslash
            // and a literal quote.
            if (i < parameters.size() && parameters[i] == '"') {
                current.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(backslashes, '\\');
            }
            continue;
        }
        if (c == '"') {
            // A doubled quote inside quotes is one literal quote, and quoting goes on.
            if (quoted && i + 1 < parameters.size() && parameters[i + 1] == '"') {
                current += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    // Takes the last argument, which no blank ended; an unclosed quote simply runs to the end of
    // the text.
    if (inArgument) arguments.push_back(current);
    return arguments;
}

// The inverse of splitCommandLine for one argument. An empty one must be quoted or it would
// vanish, while backslashes without blanks or quotes need no change.
std::string quoteArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Pending backslashes are doubled and one more escapes the quote: a\"b gives three
            // backslashes before the inner quote, which splitting turns back into one backslash
            // and a quote.
            quoted.append(2 * backslashes + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // Backslashes before the closing quote are doubled, or they would escape it.
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

// Runs an executable file directly with the split parameters; other existing paths, such as
// documents and folders, and URLs go to xdg-open, where the parameters are not used. True means
// that the exec worked, not that the program later succeeded.
bool shellExecute(const std::string& file, const std::string& parameters, const std::string& directory,
                  std::string* error) {
    if (file.empty()) {
        fail(error, "nothing to open");
        return false;
    }
    const std::string target = mapWindowsPath(file);
    struct stat info {};
    const bool exists = stat(target.c_str(), &info) == 0;
    // The regular-file test is needed because folders usually carry the execute bit too.
    if (exists && S_ISREG(info.st_mode) && access(target.c_str(), X_OK) == 0) {
        return startDetached(target, splitCommandLine(parameters), directory, error);
    }
    if (!exists && !looksLikeUrl(target)) {
        fail(error, "no such file: " + target);
        return false;
    }
    const std::string opener = findInPath("xdg-open");
    if (opener.empty()) {
        fail(error, "cannot open " + target + ": xdg-open is not installed");
        return false;
    }
    // The target is passed as one argument and never split, so blanks in it do no harm.
    return startDetached(opener, {target}, directory, error);
}

}  // namespace platform
