/*
 * Runs a private X server on a free display, with a window manager and a tray panel beside it when
 * asked for, and drives and inspects it through command-line tools. Long-lived parts are
 * ChildProcess objects logging into one temporary folder, while short questions and input go
 * through run, which collects a tool's output for the parsers near the top. The constructor brings
 * up the server first, then the window manager, then the panel, and the destructor takes them down
 * in reverse. A failed start does not throw but leaves its reason in problem_, so a test looks
 * there before using the desktop.
 */
#include "x_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

// This process's variables, which environmentWith copies; POSIX leaves the declaration to the
// program.
extern char** environ;

namespace desktop_test {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The Debian package of every program the harness runs.
const std::map<std::string, std::string>& packageOf() {
    // waitForPart looks names up with at(), which throws for an unknown one, so a newly started
    // part needs an entry here; missingPrograms merely prints "?" instead.
    static const std::map<std::string, std::string> packages{
        {"Xvfb", "xvfb"},       {"openbox", "openbox"}, {"trayer", "trayer"},      {"xdotool", "xdotool"},
        {"xwininfo", "x11-utils"}, {"xprop", "x11-utils"}, {"import", "imagemagick"},
    };
    return packages;
}

// The full path of a program on PATH (or the path itself when it holds a
// slash); empty when there is none.
std::string findProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    // An empty element of PATH means the current folder, so "/usr/bin::/bin" tries ./name between
    // the other two.
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// This process's environment with overrides applied; an empty value removes a variable.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> result;
    // Overridden names are dropped here and added below, so none appears twice: with {"DISPLAY",
    // ":104"} the inherited DISPLAY goes and "DISPLAY=:104" takes its place, while
    // {"WAYLAND_DISPLAY", ""} only drops.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (overrides.count(text.substr(0, text.find('='))) == 0) result.push_back(text);
    }
    for (const auto& [name, value] : overrides) {
        if (!value.empty()) result.push_back(name + "=" + value);
    }
    return result;
}

// The result points into texts, so the caller must keep that vector alive and unchanged until
// execve has used it. The closing null is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// fork and exec with everything prepared before the fork, so that the child
// only calls what is safe between the two in a process with threads.
pid_t spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& environment, int out, int err, int keepFd) {
    // An unknown program gives -1 with nothing forked. The path found here is what runs, while
    // argv[0] stays the name as the caller wrote it.
    const std::string path = findProgram(program);
    if (path.empty()) return -1;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = environmentWith(environment);
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envpPointers = pointers(envp);
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = fork();
    if (pid == 0) {
        // dup2 leaves its copies open across exec, whereas the originals, opened with O_CLOEXEC,
        // close there. A negative out or err leaves the child with this process's own stream.
        if (devNull >= 0) dup2(devNull, 0);
        if (out >= 0) dup2(out, 1);
        if (err >= 0) dup2(err, 2);
        // The flag is cleared in the child alone, so keepFd reaches this program under the same
        // number and no other child started meanwhile inherits it.
        if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
        execve(path.c_str(), argvPointers.data(), envpPointers.data());
        // Reached only when execve fails; 127 is the shell's code for a command that could not be
        // found. _exit skips the exit handlers and the buffered output copied from the parent.
        _exit(127);
    }
    if (devNull >= 0) close(devNull);
    return pid;
}

// The end of a log, for a message that says why something did not start.
std::string logEnd(const std::string& path) {
    // A log that cannot be opened gives an empty text. One of 1000 bytes gives "..." and its last
    // 600.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    constexpr std::size_t kShown = 600;
    return all.size() > kShown ? "..." + all.substr(all.size() - kShown) : all;
}

std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// The window ids (hex, "0x…") listed in xprop's answer for a WINDOW list property.
std::vector<WindowId> hexIds(const std::string& text) {
    // Ids keep the order of the text, which isAbove depends on for stacking: "# 0xa00003,
    // 0xc00001" gives 0xa00003 first.
    std::vector<WindowId> ids;
    static const std::regex hex("0x[0-9a-fA-F]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), hex); it != std::sregex_iterator(); ++it) {
        ids.push_back(std::stoul(it->str(), nullptr, 16));
    }
    return ids;
}

// One line of xwininfo -root -tree: its depth (by indentation), window,
// name, class text and absolute rectangle.
struct TreeNode {
    // The count of leading spaces; childrenOf reads the tree's shape from this alone.
    std::size_t indent = 0;
    WindowInfo window;
    std::string classes;
};

// Nodes stay in the order printed, each parent directly before its descendants, as childrenOf
// requires. The sample row below gives indent 3 and the rectangle x 1000, y 0, 24 wide, 24 high.
std::vector<TreeNode> parseTree(const std::string& text) {
    // "   0x600003 "panel": ("panel" "trayer")  24x24+0+0  +1000+0"
    static const std::regex line(
        R"(^( *)(0x[0-9a-fA-F]+) (\(has no name\)|".*"): \((.*)\)\s+(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+?(-?\d+)\+?(-?\d+)\s*$)");
    std::vector<TreeNode> nodes;
    std::istringstream lines(text);
    for (std::string row; std::getline(lines, row);) {
        std::smatch match;
        // Headings, blank lines and anything else that is not a window row are skipped.
        if (!std::regex_match(row, match, line)) continue;
        TreeNode node;
        node.indent = match[1].length();
        node.window.id = std::stoul(match[2].str(), nullptr, 16);
        const std::string name = match[3].str();
        // Real names come in quotes, which are cut off; the unquoted "(has no name)" becomes an
        // empty name.
        node.window.name = name.front() == '"' ? name.substr(1, name.size() - 2) : std::string();
        node.classes = match[4].str();
        node.window.geometry = {std::stoi(match[7].str()), std::stoi(match[8].str()), std::stoi(match[5].str()),
                                std::stoi(match[6].str())};
        nodes.push_back(node);
    }
    return nodes;
}

// The nodes directly below nodes[parent].
std::vector<std::size_t> childrenOf(const std::vector<TreeNode>& nodes, std::size_t parent) {
    std::vector<std::size_t> result;
    // Zero means no child seen yet. The first deeper row sets the children's indentation, and
    // deeper rows still are grandchildren: for indents 3, 6, 9, 6, 3 and parent 0 the result is 1
    // and 3, and the last row ends the walk.
    std::size_t childIndent = 0;
    for (std::size_t i = parent + 1; i < nodes.size() && nodes[i].indent > nodes[parent].indent; ++i) {
        if (childIndent == 0) childIndent = nodes[i].indent;
        if (nodes[i].indent == childIndent) result.push_back(i);
    }
    return result;
}

}  // namespace

// The condition is tried before the clock is read, so it runs at least once even with a timeout of
// 0, and once more after the last sleep. Its own running time counts too, so a slow condition can
// overrun the timeout.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs, int periodMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
    }
}

// Names all missing programs in one message, joined by "; ", so they can be installed in one go;
// empty means that every one was found.
std::string missingPrograms(const std::vector<std::string>& programs) {
    std::string text;
    for (const std::string& program : programs) {
        if (!findProgram(program).empty()) continue;
        const auto package = packageOf().find(program);
        text += (text.empty() ? "" : "; ") + program + " is missing (Debian package " +
                (package != packageOf().end() ? package->second : std::string("?")) + ")";
    }
    return text;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment, const std::string& log,
                           int keepFd) {
    // Appending keeps the output of earlier attempts when a part is restarted with the same log,
    // and lets the child's two streams share the file without overwriting each other.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    pid_ = spawn(program, arguments, environment, out, out, keepFd);
    if (out >= 0) close(out);
}

// Resetting an optional that holds a ChildProcess therefore ends the process and reaps it.
ChildProcess::~ChildProcess() { stop(); }

// Asking also reaps a child that has ended, since waitForExit(0) stores its status.
bool ChildProcess::running() { return pid_ > 0 && !waitForExit(0).has_value(); }

// Gives the raw wait status, not the exit code: exit(1) shows as 256 on Linux. Nothing comes back
// while the child still runs, or when it was never started.
std::optional<int> ChildProcess::waitForExit(int waitMs) {
    // A child can be reaped only once, so the stored status answers every later call.
    if (status_ || pid_ <= 0) return status_;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        // An error from waitpid means there is no such child left to wait for; it is recorded as
        // -1 so that callers stop waiting.
        if (done == pid_ || done < 0) {
            status_ = done == pid_ ? status : -1;
            return status_;
        }
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Asks with SIGTERM, then forces with SIGKILL after waitMs. The check before the first signal
// matters because the pid of a reaped child may already belong to another process. A second call
// sends nothing and returns the same status.
int ChildProcess::stop(int waitMs) {
    if (pid_ <= 0) return -1;
    if (!waitForExit(0)) {
        kill(pid_, SIGTERM);
        if (!waitForExit(waitMs)) {
            kill(pid_, SIGKILL);
            waitForExit(kToolWaitMs);
        }
    }
    return status_.value_or(-1);
}

XDesktop::XDesktop() : XDesktop(Options{}) {}

XDesktop::XDesktop(Options options) {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/corvane-desktop-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::vector<std::string> needed{"Xvfb", "xdotool", "xwininfo", "xprop", "import"};
    if (options.windowManager) needed.push_back("openbox");
    if (options.trayPanel) needed.push_back("trayer");
    // Checked before anything starts, so that a missing package is reported as such and not as a
    // part that failed to come up.
    problem_ = missingPrograms(needed);
    if (!problem_.empty()) return;
    // A display number freed by another test's server a moment ago can still
    // be in the middle of its teardown when ours takes it: a server that does
    // not answer a client is replaced by a fresh one rather than failing the test.
    for (int attempt = 1;; ++attempt) {
        // The message of an earlier attempt goes, so that success on a later one leaves problem_
        // empty.
        problem_.clear();
        // A server that does not start at all is not tried again; startServer has already written
        // the reason.
        if (!startServer()) return;
        if (serverAnswers() && (!options.windowManager || startWindowManager())) break;
        // A window manager that failed has left its own message, which is kept; only a silent
        // server gets this one.
        if (problem_.empty()) problem_ = "Xvfb on " + display_ + " did not answer a client";
        problem_ += "; Xvfb said: " + logEnd(folder_ + "/xvfb.log");
        // The client goes before its server, and both are gone before the next attempt takes a new
        // display.
        windowManager_.reset();
        server_.reset();
        if (attempt == kServerAttempts) return;
    }
    if (options.trayPanel) startTrayPanel();
}

XDesktop::~XDesktop() {
    // Everything that writes into the folder is stopped before the folder is removed. Setting
    // CORVANE_E2E_KEEP, to whatever value, keeps the logs for reading.
    trayPanel_.reset();
    windowManager_.reset();
    server_.reset();
    std::error_code ignored;
    if (std::getenv("CORVANE_E2E_KEEP") == nullptr) fs::remove_all(folder_, ignored);
}

std::vector<pid_t> XDesktop::processes() const {
    std::vector<pid_t> pids;
    for (const auto* child : {&server_, &windowManager_, &trayPanel_}) {
        if (*child && (*child)->pid() > 0) pids.push_back((*child)->pid());
    }
    return pids;
}

std::map<std::string, std::string> XDesktop::ownEnvironment() const {
    // Our own configuration and cache folders: nobody's settings change
    // how the window manager or the panel behave in a test.
    return {{"DISPLAY", display_},
            {"WAYLAND_DISPLAY", ""},
            {"QT_QPA_PLATFORM", ""},
            {"HOME", folder_},
            {"XDG_CONFIG_HOME", folder_ + "/config"},
            {"XDG_CACHE_HOME", folder_ + "/cache"},
            {"XDG_RUNTIME_DIR", folder_}};
}

std::map<std::string, std::string> XDesktop::clientEnvironment() const {
    // Empty values remove the variable: with WAYLAND_DISPLAY or QT_QPA_PLATFORM left over from the
    // developer's session, a program could open somewhere other than on this display. Unlike
    // ownEnvironment, the home and configuration folders stay as they are.
    return {{"DISPLAY", display_}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
}

bool XDesktop::startServer() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        problem_ = "no pipe for Xvfb";
        return false;
    }
    // -displayfd: Xvfb takes the first display number whose socket no other
    // server holds and writes it here once it accepts clients.
    server_.emplace("Xvfb",
                    std::vector<std::string>{"-displayfd", std::to_string(ends[1]), "-nolisten", "tcp", "-screen",
                                             "0", "1024x768x24"},
                    std::map<std::string, std::string>{}, folder_ + "/xvfb.log", ends[1]);
    // With this copy closed, Xvfb holds the write end, so if it dies early the read below reports
    // the end at once and the full wait is not spent.
    close(ends[1]);
    std::string number;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kReadyWaitMs);
    // The number may arrive in pieces, "10" and then "4\n", so only the newline marks it as
    // complete. The short poll lets the deadline be looked at again.
    while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
        pollfd waiting{ends[0], POLLIN, 0};
        if (poll(&waiting, 1, 100) <= 0) continue;
        char buffer[16];
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got <= 0) break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    if (number.find('\n') == std::string::npos) {
        problem_ = "Xvfb did not start (Debian package xvfb): " + logEnd(folder_ + "/xvfb.log");
        return false;
    }
    // "104\n" becomes the display name ":104".
    display_ = ":" + number.substr(0, number.find('\n'));
    return true;
}

// Only the exit code counts, since the property itself is not there before a window manager runs:
// the question is whether a client can connect and get an answer.
bool XDesktop::serverAnswers() const {
    return server_ && server_->pid() > 0 && run({"xprop", "-root", "-notype", "_NET_SUPPORTED"}).exitCode == 0;
}

bool XDesktop::startWindowManager() {
    windowManager_.emplace("openbox", std::vector<std::string>{"--sm-disable"}, ownEnvironment(),
                           folder_ + "/openbox.log");
    // Ready once it announces itself on the root window with its own id.
    const std::string pid = std::to_string(windowManager_->pid());
    // The "= " and the newline around the pid make it match whole, so that 12 is not found in 512
    // or 123.
    const auto announced = [&] {
        return run({"xprop", "-root", "_OPENBOX_PID"}).output.find("= " + pid + "\n") != std::string::npos &&
               run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id #") != std::string::npos;
    };
    return waitForPart(*windowManager_, "openbox", announced);
}

// The part must log to a file named after program in the folder, since the message quotes it from
// there.
bool XDesktop::waitForPart(ChildProcess& part, const std::string& program, const std::function<bool()>& ready) {
    // (A part that ends is not waited for.)
    waitUntil([&] { return !part.running() || ready(); }, kReadyWaitMs);
    // Asked again because the wait also stops when the part has ended.
    if (part.running() && ready()) return true;
    problem_ = program + " did not start (Debian package " + packageOf().at(program) + ")" +
               (part.running() ? "" : ", it ended") + ": " + logEnd(folder_ + "/" + program + ".log");
    return false;
}

// Does nothing while a panel runs, and replaces one that has ended, so it can also follow
// stopTrayPanel.
bool XDesktop::startTrayPanel() {
    if (trayPanel_ && trayPanel_->running()) return true;
    trayPanel_.reset();
    trayPanel_.emplace("trayer",
                       std::vector<std::string>{"--edge", "top", "--align", "right", "--widthtype", "request",
                                                "--height", "24", "--SetDockType", "true", "--SetPartialStrut",
                                                "true", "--transparent", "false"},
                       ownEnvironment(), folder_ + "/trayer.log");
    return waitForPart(*trayPanel_, "trayer", [&] { return trayHostPresent(); });
}

// The server gives up the selection only once it notices that the panel's connection has closed;
// without the wait, a program started next could still find a tray.
void XDesktop::stopTrayPanel() {
    trayPanel_.reset();
    waitUntil([&] { return !trayHostPresent(); }, kToolWaitMs);
}

// A tray host is whoever owns the selection _NET_SYSTEM_TRAY_S followed by the screen number,
// which xcb_connect reads from the display name: ":104" means screen 0. Any owner counts, not just
// trayer.
bool XDesktop::trayHostPresent() const {
    if (display_.empty()) return false;
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display_.c_str(), &screen);
    bool owned = false;
    if (xcb_connection_has_error(connection) == 0) {
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
        if (atom != nullptr) {
            xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
                connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
            owned = owner != nullptr && owner->owner != XCB_NONE;
            std::free(owner);
        }
        std::free(atom);
    }
    // xcb_connect returns an object even when it fails, and that too must be released here.
    xcb_disconnect(connection);
    return owned;
}

// Runs one tool to its end and collects its standard output, dropping its error output. The pipe
// is emptied while the tool runs, because one with a long answer would otherwise block on a full
// pipe.
ToolRun XDesktop::run(const std::vector<std::string>& command, int timeoutMs) const {
    ToolRun result;
    if (command.empty() || display_.empty()) return result;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return result;
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = spawn(command.front(), {command.begin() + 1, command.end()}, clientEnvironment(), ends[1],
                            devNull, -1);
    // While this process held the write end, the read below could never report the end of the
    // output.
    close(ends[1]);
    if (devNull >= 0) close(devNull);
    if (pid <= 0) {
        close(ends[0]);
        return result;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd waiting{ends[0], POLLIN, 0};
        // Waits at most 100 ms at a time, less when the deadline is nearer.
        if (poll(&waiting, 1, static_cast<int>(std::min<long long>(left, 100))) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    // Killed before the blocking waitpid, which then returns and leaves no zombie.
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 stands for a tool that ran out of time or died from a signal, so callers need only
    // compare with 0.
    result.exitCode = !timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool XDesktop::xdotool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run(command).exitCode == 0;
}

// The pattern is a regular expression, so an exact title needs ^ and $. The exit code is not
// consulted: no match simply gives an empty list.
std::vector<WindowId> XDesktop::searchByName(const std::string& pattern, bool onlyVisible) const {
    std::vector<std::string> command{"xdotool", "search"};
    if (onlyVisible) command.push_back("--onlyvisible");
    command.insert(command.end(), {"--name", pattern});
    std::vector<WindowId> ids;
    std::istringstream lines(run(command).output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line.front()))) ids.push_back(std::stoul(line));
    }
    return ids;
}

// An answer without "window id #" means the property is absent or empty and gives no ids.
// Searching from that point on keeps the property's name and type out of the parsing.
std::vector<WindowId> XDesktop::rootWindowList(const std::string& property) const {
    const std::string text = run({"xprop", "-root", property}).output;
    const std::size_t list = text.find("window id #");
    return list == std::string::npos ? std::vector<WindowId>{} : hexIds(text.substr(list));
}

std::vector<WindowId> XDesktop::managedWindows() const { return rootWindowList("_NET_CLIENT_LIST"); }

// Bottom window first, as the window manager publishes it.
std::vector<WindowId> XDesktop::stackingOrder() const { return rootWindowList("_NET_CLIENT_LIST_STACKING"); }

// False when either window is not in the list, and for a window compared with itself.
bool XDesktop::isAbove(WindowId upper, WindowId lower) const {
    const std::vector<WindowId> order = stackingOrder();
    const auto up = std::find(order.begin(), order.end(), upper);
    const auto low = std::find(order.begin(), order.end(), lower);
    return up != order.end() && low != order.end() && up > low;
}

std::optional<WindowId> XDesktop::activeWindow() const {
    const std::vector<WindowId> ids = rootWindowList("_NET_ACTIVE_WINDOW");
    // Window managers may publish id 0 when no window is active.
    if (ids.empty() || ids.front() == 0) return std::nullopt;
    return ids.front();
}

// Nothing comes back for a window that no longer exists. The position is measured from the root
// window's corner, the same coordinates that click and drag take.
std::optional<WindowInfo> XDesktop::info(WindowId window) const {
    const ToolRun answer = run({"xwininfo", "-id", std::to_string(window)});
    if (answer.exitCode != 0) return std::nullopt;
    WindowInfo result;
    result.id = window;
    const std::string& text = answer.output;
    // A label that is not found counts as 0; atoi skips the blanks after it, so "  Width: 300"
    // gives 300.
    auto number = [&](const std::string& label) {
        const std::size_t at = text.find(label);
        return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + label.size());
    };
    result.geometry = {number("Absolute upper-left X:"), number("Absolute upper-left Y:"), number("  Width:"),
                       number("  Height:")};
    if (text.find("Map State: IsViewable") != std::string::npos) {
        result.mapState = MapState::Viewable;
    } else if (text.find("Map State: IsUnviewable") != std::string::npos) {
        result.mapState = MapState::Unviewable;
    }
    result.overrideRedirect = text.find("Override Redirect State: yes") != std::string::npos;
    // The name stands in quotes on the line with the window id, and a quote further down belongs
    // to something else. With the blank at 20 and the closing quote at 32, the name is the 10
    // characters from 22, as in "Tray probe". Searching backwards for the closing quote allows
    // quotes inside the name.
    const std::size_t open = text.find(" \"");
    const std::size_t firstLineEnd = text.find('\n', text.find("Window id:"));
    if (open != std::string::npos && open < firstLineEnd) {
        const std::size_t close = text.rfind('"', firstLineEnd);
        if (close > open + 1) result.name = text.substr(open + 2, close - open - 2);
    }
    return result;
}

// Direct children of the root only, mapped or not. Under a window manager that frames windows, a
// program's own window sits inside a frame and is not listed here.
std::vector<WindowId> XDesktop::topLevelWindows() const {
    const std::vector<TreeNode> nodes = parseTree(run({"xwininfo", "-root", "-children"}).output);
    std::vector<WindowId> ids;
    for (const TreeNode& node : nodes) ids.push_back(node.window.id);
    return ids;
}

std::vector<WindowInfo> XDesktop::trayIcons() const {
    // trayer's panel holds one socket window per icon, and the icon's own
    // window is embedded in its socket (XEmbed).
    const std::vector<TreeNode> nodes = parseTree(run({"xwininfo", "-root", "-tree"}).output);
    std::vector<WindowInfo> icons;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Both name and class must fit, since another program may call a window "panel" too.
        if (nodes[i].window.name != "panel" || nodes[i].classes.find("\"trayer\"") == std::string::npos) continue;
        for (const std::size_t socket : childrenOf(nodes, i)) {
            for (const std::size_t icon : childrenOf(nodes, socket)) {
                WindowInfo found = nodes[icon].window;
                // The tree listing does not tell whether a window is mapped, so each icon is asked
                // about separately.
                if (const auto state = info(found.id)) found.mapState = state->mapState;
                icons.push_back(found);
            }
        }
    }
    return icons;
}

// An icon counts as settled when two looks in a row, 150 ms apart, find the same window at the
// same place and width; a click aimed at one still being moved could miss. For x of 1000, 976, 976
// the third look settles it.
std::optional<WindowInfo> XDesktop::settledTrayIcon(const std::string& name, int waitMs) const {
    std::optional<WindowInfo> last;
    std::optional<WindowInfo> settled;
    waitUntil(
        [&] {
            std::optional<WindowInfo> now;
            for (const WindowInfo& icon : trayIcons()) {
                if (icon.name == name && icon.viewable()) now = icon;
            }
            const bool same = now && last && now->id == last->id && now->geometry.x == last->geometry.x &&
                              now->geometry.y == last->geometry.y && now->geometry.width == last->geometry.width;
            // An icon that is missing in one look clears the memory, so the comparison starts
            // afresh.
            last = now;
            if (same) settled = now;
            return same;
        },
        waitMs, 150);
    return settled;
}

// Gives the whole answer, property name and type included; empty when the window or the property
// is not there.
std::string XDesktop::property(WindowId window, const std::string& name) const {
    const ToolRun answer = run({"xprop", "-id", std::to_string(window), name});
    if (answer.exitCode != 0 || answer.output.find("not found") != std::string::npos) return {};
    return trimmed(answer.output);
}

// Compares whole names, so _NET_WM_STATE_MAXIMIZED is not found in _NET_WM_STATE_MAXIMIZED_VERT.
bool XDesktop::hasWmState(WindowId window, const std::string& state) const {
    const std::string text = property(window, "_NET_WM_STATE");
    static const std::regex names("[A-Z_]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), names); it != std::sregex_iterator(); ++it) {
        if (it->str() == state) return true;
    }
    return false;
}

// Cuts out the word after the label. With the label at 30 and the line's end at 50, the 14
// characters of the label leave 6, as in "Normal".
std::string XDesktop::iccState(WindowId window) const {
    const std::string text = property(window, "WM_STATE");
    const std::string label = "window state: ";
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return {};
    const std::size_t end = text.find_first_of("\r\n", at);
    return trimmed(text.substr(at + label.size(), end == std::string::npos ? std::string::npos : end - at - label.size()));
}

// Moving and clicking share one xdotool run, so no other tool call comes between them. Button 1 is
// the left one, 3 the right.
bool XDesktop::click(Point at, int button) const {
    return xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "click", std::to_string(button)});
}

// 80 ms between the clicks is well inside Qt's default double-click limit of 400 ms.
bool XDesktop::doubleClick(Point at) const {
    return xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "--repeat", "2", "--delay",
                    "80", "1"});
}

bool XDesktop::drag(Point from, Point to) const {
    // In small steps with a pause between them, as a hand moves: a program
    // that follows the pointer sees every move.
    constexpr int kSteps = 10;
    std::vector<std::string> arguments{"mousemove", std::to_string(from.x), std::to_string(from.y),
                                       "sleep",     "0.1",                  "mousedown",
                                       "1"};
    for (int step = 1; step <= kSteps; ++step) {
        // Multiplying before dividing makes the last step land exactly on the target: a distance
        // of 25 gives 2, 5, 7 and so on up to 25, where 25 / 10 first would stop at 20.
        const int x = from.x + (to.x - from.x) * step / kSteps;
        const int y = from.y + (to.y - from.y) * step / kSteps;
        arguments.insert(arguments.end(), {"sleep", "0.03", "mousemove", std::to_string(x), std::to_string(y)});
    }
    arguments.insert(arguments.end(), {"sleep", "0.1", "mouseup", "1"});
    return xdotool(arguments);
}

// The keys go to whichever window has the focus, so the caller activates the right one first.
bool XDesktop::keys(const std::vector<std::string>& names) const {
    std::vector<std::string> arguments{"key", "--delay", "60"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    return xdotool(arguments);
}

// The caller takes before from topLevelWindows ahead of the action that opens the popup; a popup
// already open by then would not count as new.
std::optional<WindowInfo> XDesktop::newPopup(const std::vector<WindowId>& before, int waitMs) const {
    std::optional<WindowInfo> found;
    waitUntil(
        [&] {
            for (const WindowId id : topLevelWindows()) {
                if (std::find(before.begin(), before.end(), id) != before.end()) continue;
                const auto candidate = info(id);
                // A window that vanished since the listing has no info and is passed over. The
                // width test leaves out one-pixel helper windows.
                if (candidate && candidate->overrideRedirect && candidate->viewable() &&
                    candidate->geometry.width > 1) {
                    found = candidate;
                    return true;
                }
            }
            return false;
        },
        waitMs);
    return found;
}

// import picks the image format from the ending of path.
bool XDesktop::screenshot(WindowId window, const std::string& path) const {
    return run({"import", "-window", std::to_string(window), path}).exitCode == 0;
}

}  // namespace desktop_test
