#include "corvane_process.h"

#include "tests/support/free_port.h"

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

namespace fs = std::filesystem;

namespace {

// Bounds both the wait for the program to serve and the time stop grants before it kills.
constexpr int kStartWaitMs = 15'000;
// The unprivileged user of Debian.
constexpr uid_t kNobody = 65534;

// The cast matters because tolower is undefined for negative char values.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// In the started child, before the program runs: a mount namespace of its
// own, private so that nothing mounted in it reaches the test's, in which
// the file lies over /etc/resolv.conf.
bool useResolverConfiguration(const std::string& file) {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(file.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
}

}  // namespace

int connectFrom(const std::string& source, int port) {
    sockaddr_storage local{};
    sockaddr_storage remote{};
    socklen_t length = sizeof(sockaddr_in);
    auto& local6 = reinterpret_cast<sockaddr_in6&>(local);
    auto& remote6 = reinterpret_cast<sockaddr_in6&>(remote);
    auto& local4 = reinterpret_cast<sockaddr_in&>(local);
    auto& remote4 = reinterpret_cast<sockaddr_in&>(remote);
    if (source.find(':') != std::string::npos) {
        if (inet_pton(AF_INET6, source.c_str(), &local6.sin6_addr) != 1) return -1;
        local6.sin6_family = remote6.sin6_family = AF_INET6;
        remote6.sin6_addr = in6addr_loopback;
        remote6.sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof(sockaddr_in6);
    } else {
        if (!source.empty() && inet_pton(AF_INET, source.c_str(), &local4.sin_addr) != 1) return -1;
        local4.sin_family = remote4.sin_family = AF_INET;
        remote4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        remote4.sin_port = htons(static_cast<uint16_t>(port));
    }
    const int fd = socket(remote.ss_family, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    // The port the system picks stays open to a listener of another test
    // that was handed the same port as free: a connected socket bound with
    // this option does not keep a listener from binding it.
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const bool bound = source.empty() || bind(fd, reinterpret_cast<sockaddr*>(&local), length) == 0;
    if (!bound || ::connect(fd, reinterpret_cast<sockaddr*>(&remote), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// parseAnswer stores names in lower case, so the lookup ignores case. A missing header and an
// empty one both give "".
std::string Answer::header(const std::string& name) const {
    const auto it = headers.find(lower(name));
    return it == headers.end() ? std::string() : it->second;
}

Answer parseAnswer(const std::string& raw) {
    Answer answer;
    answer.raw = raw;
    // Without a blank line end is npos, so the whole text counts as head and the body stays empty.
    const std::size_t end = raw.find("\r\n\r\n");
    const std::string head = raw.substr(0, end);
    answer.body = end == std::string::npos ? std::string() : raw.substr(end + 4);
    std::istringstream lines(head);
    std::string line;
    std::getline(lines, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    answer.statusLine = line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value.front() == ' ') value.erase(0, 1);
        // A repeated header keeps its last value.
        answer.headers[lower(line.substr(0, colon))] = value;
    }
    return answer;
}

int freePort() { return corvane::test::freeServerPort(); }

CorvaneProcess::CorvaneProcess(const std::string& preferences, const std::vector<std::string>& extraPlugins,
                               const std::map<std::string, std::string>& environment)
    : CorvaneProcess(preferences, [&] {
          StartOptions options;
          options.extraPlugins = extraPlugins;
          options.environment = environment;
          return options;
      }()) {}

void CorvaneProcess::writeFolder(const std::string& preferences, const StartOptions& options) {
    char pattern[] = "/tmp/corvane-e2e-XXXXXX";
    folder_ = mkdtemp(pattern);
    installed_ = options.installed;
    std::string settingsFolder = folder_;
    if (installed_) {
        layOutInstalled(options.extraPlugins);
        // Where a first start or the first-user tool would have put it.
        settingsFolder = folder_ + "/home/.config/corvane";
        fs::create_directories(settingsFolder);
        fs::permissions(folder_ + "/home/.config", fs::perms::owner_all);
        fs::permissions(settingsFolder, fs::perms::owner_all);
        program_ = folder_ + "/usr/bin/corvane";
    } else {
        fs::copy(CORVANE_BIN_DIR, folder_, fs::copy_options::recursive);
        fs::remove(folder_ + "/Preferences.xml");
        for (const std::string& plugin : options.extraPlugins) {
            fs::copy_file(plugin, folder_ + "/Plugins/" + fs::path(plugin).filename().string());
        }
        program_ = folder_ + "/Corvane";
    }
    port_ = freePort();
    if (preferences.find("@HTTPS_PORT@") != std::string::npos) {
        do {
            httpsPort_ = freePort();
        } while (httpsPort_ == port_);
    }
    if (!preferences.empty()) {
        std::string text = preferences;
        const std::pair<std::string, std::string> replacements[] = {
            {"@PORT@", std::to_string(port_)}, {"@HTTPS_PORT@", std::to_string(httpsPort_)}, {"@FOLDER@", folder_}};
        for (const auto& [name, value] : replacements) {
            for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
        }
        std::ofstream(settingsFolder + "/Preferences.xml", std::ios::binary) << text;
    }
    if (options.prepare) options.prepare(folder_);
    const fs::path prefix = folder_ + "/usr";
    if (installed_) {
        // As installed programs are: nobody who runs it may write there.
        for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
            fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        }
        fs::permissions(prefix, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
}

CorvaneProcess::CorvaneProcess(const std::string& preferences, const StartOptions& options) {
    if (options.programFolderOf != nullptr) {
        static int laterStarts = 0;
        folder_ = options.programFolderOf->folder_;
        ownFolder_ = false;
        logName_ = "corvane-" + std::to_string(++laterStarts) + ".log";
        port_ = options.programFolderOf->port_;
        httpsPort_ = options.programFolderOf->httpsPort_;
        installed_ = options.programFolderOf->installed_;
        program_ = options.programFolderOf->program_;
    } else {
        writeFolder(preferences, options);
    }
    const fs::path prefix = folder_ + "/usr";
    dropRoot_ = options.unprivileged && geteuid() == 0;
    if (dropRoot_) {
        // The installed program stays root's, as a package leaves it.
        std::vector<std::string> paths{folder_};
        for (auto it = fs::recursive_directory_iterator(folder_); it != fs::recursive_directory_iterator(); ++it) {
            if (installed_ && it->path() == prefix) {
                it.disable_recursion_pending();
                continue;
            }
            paths.push_back(it->path().string());
        }
        for (const std::string& path : paths) {
            if (lchown(path.c_str(), kNobody, kNobody) != 0) perror(path.c_str());
        }
    }

    if (installed_) {
        environment_ = {{"HOME", folder_ + "/home"}};
    } else {
        // The autostart entry belongs to the test's folder, not to the user.
        environment_ = {{"XDG_CONFIG_HOME", folder_ + "/config"}};
    }
    environment_["XDG_RUNTIME_DIR"] = options.runtimeFolderOf.empty() ? folder_ : options.runtimeFolderOf;
    if (!options.display.empty()) environment_["DISPLAY"] = options.display;
    for (const auto& [name, value] : options.environment) environment_[name] = value;
    if (!options.resolverConfiguration.empty()) {
        resolverFile_ = folder_ + "/resolv.conf";
        std::ofstream(resolverFile_) << options.resolverConfiguration;
    }
    launch(false);
}

void CorvaneProcess::layOutInstalled(const std::vector<std::string>& extraPlugins) {
    const fs::path built = CORVANE_BIN_DIR;
    const fs::path prefix = folder_ + "/usr";
    const fs::path library = prefix / "lib/corvane";
    const fs::path data = prefix / "share/corvane";
    fs::create_directories(prefix / "bin");
    fs::create_directories(library);
    fs::create_directories(data);
    fs::copy_file(built / "Corvane", prefix / "bin/corvane");
    fs::copy_file(built / "libcorvane_platform.so", library / "libcorvane_platform.so");
    fs::copy(built / "Plugins", library / "Plugins", fs::copy_options::recursive);
    for (const std::string& plugin : extraPlugins) {
        fs::copy_file(plugin, library / "Plugins" / fs::path(plugin).filename());
    }
    for (const char* name : {"Images", "QuickStart.htm", "WhatsNew.htm", "windows"}) {
        fs::copy(built / name, data / name, fs::copy_options::recursive);
    }
}

void CorvaneProcess::launch(bool appendOutput) {
    // On a restart only what the new run says counts.
    const std::size_t from = appendOutput ? output().size() : 0;
    serving_ = false;
    pid_ = fork();
    if (pid_ == 0) {
        const std::string log = folder_ + "/" + logName_;
        freopen(log.c_str(), appendOutput ? "a" : "w", stderr);
        freopen(log.c_str(), "a", stdout);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        if (installed_) {
            for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
                unsetenv(name);
            }
        }
        for (const auto& [name, value] : environment_) setenv(name.c_str(), value.c_str(), 1);
        if (!resolverFile_.empty() && !useResolverConfiguration(resolverFile_)) {
            perror("a resolver configuration of its own");
            _exit(125);
        }
        if (dropRoot_ && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
        execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::milliseconds(kStartWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string log = output();
        if (log.find("serving phones on port", from) != std::string::npos) {
            serving_ = true;
            return;
        }
        if (log.find("could not start", from) != std::string::npos) return;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            endedWhileStarting_ =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
            pid_ = -1;
            status_ = status;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool CorvaneProcess::restart() {
    stop();
    endedWhileStarting_.reset();
    launch(true);
    return serving_;
}

// The output is checked before the clock, so text already there succeeds even with waitMs 0.
bool CorvaneProcess::awaitOutput(const std::string& piece, int waitMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (output().find(piece) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

CorvaneProcess::~CorvaneProcess() {
    stop();
    if (!ownFolder_ || std::getenv("CORVANE_E2E_KEEP") != nullptr) return;
    // The read-only installation can be removed only once its folders may be written again.
    std::error_code ignored;
    if (installed_) {
        const std::string prefix = folder_ + "/usr";
        fs::permissions(prefix, fs::perms::owner_write, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(prefix, ignored); !ignored && it != fs::recursive_directory_iterator();
             it.increment(ignored)) {
            if (it->is_directory()) fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(folder_, ignored);
}

// Returns the raw wait status, not the exit code: 0 is a clean exit, exit code 1 gives 256, and
// death by SIGKILL gives 9. Further calls return the stored status.
int CorvaneProcess::stop() {
    if (pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    serving_ = false;
    status_ = status;
    return status;
}

// Sends no signal, only waits. On timeout it returns -1 and leaves pid_ set, so stop can still end
// the program.
int CorvaneProcess::waitForEnd(int timeoutMs) {
    if (pid_ <= 0) return status_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    serving_ = false;
    status_ = status;
    return status;
}

// Returns an empty string when no connection comes about, just as when the server closes without
// answering.
std::string CorvaneProcess::exchange(const std::vector<std::string>& pieces, const PhoneLine& line) const {
    const int fd = connectFrom(line.sourceAddress, line.port != 0 ? line.port : port_);
    if (fd < 0) return {};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The pause makes it likely that the server reads the pieces separately instead of as one
        // block.
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ::send(fd, pieces[i].data(), pieces[i].size(), MSG_NOSIGNAL);
    }
    std::string answer;
    char buffer[8192];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(line.answerWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{fd, POLLIN, 0};
        // Waiting in slices of 100 ms lets the loop look at the deadline again while the server is
        // silent.
        if (poll(&waiting, 1, 100) <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // The server closing the connection ends the answer. If it stays open, whatever arrived by
        // the deadline is returned.
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string CorvaneProcess::readFile(const std::string& name) const {
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace e2e
