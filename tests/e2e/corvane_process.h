#pragma once
// The real Corvane, started from a copy of the program folder in a temporary
// folder with a settings file of the test's, on a free loopback port, and
// spoken to over TCP as a phone or its gateway would.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct Answer {
    std::string raw;
    std::string statusLine;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    std::string header(const std::string& name) const;
};

Answer parseAnswer(const std::string& raw);

class CorvaneProcess;

// How the program is started, beyond its settings text.
struct StartOptions {
    std::vector<std::string> extraPlugins;
    // Runs on the program folder once Preferences.xml is written (when the
    // text is not empty), just before the program starts.
    std::function<void(const std::string& folder)> prepare;
    // When the tests run as root, the program runs as the unprivileged user
    // nobody, who is given the folder, so that file permissions hold for it.
    bool unprivileged = false;
    // The X display to show it on ("" : none, the program runs headless).
    std::string display;
    // More environment for the program (which the programs it starts inherit).
    std::map<std::string, std::string> environment;
    // The folder whose runtime folder the program meets other processes in
    // (its XDG_RUNTIME_DIR): another program's folder, to meet that one;
    // "" for a runtime folder of its own.
    std::string runtimeFolderOf;
    // Another start of the same installation: the program runs from that
    // process's folder, with the settings file and port it has (the
    // preferences text is then not written), and logs to a file of its own.
    const CorvaneProcess* programFolderOf = nullptr;
    // The text of a resolv.conf for the program: it then runs in a mount
    // namespace of its own in which /etc/resolv.conf holds this text, so that
    // its name lookups ask the name server the test names ("" : the system's).
    std::string resolverConfiguration;
    // Lays the program out as installed below the folder, instead of a copy
    // of the program folder: usr/bin/corvane, usr/lib/corvane/ with the
    // platform library and Plugins/, usr/share/corvane/ with Images/ and
    // the help pages, all of it read-only (and still root's when the program
    // runs unprivileged). The program runs with HOME the folder's home/ and
    // without XDG_CONFIG_HOME or XDG_STATE_HOME; Preferences.xml is written
    // to home/.config/corvane/ (made 0700), where the program keeps it.
    bool installed = false;
};

// How a test phone connects: from which loopback address, and how long it
// waits for the whole answer.
struct PhoneLine {
    std::string sourceAddress;  // empty: the system's choice
    int answerWaitMs = 10'000;
    int port = 0;  // 0: the port the program was started on
};

class CorvaneProcess {
public:
    // Copies the program folder, writes Preferences.xml from preferences
    // (where "@PORT@" is replaced by the chosen port, "@HTTPS_PORT@" by
    // another free port and "@FOLDER@" by the folder), adds extra plug-ins and starts the program with the extra
    // environment (which the programs it starts inherit); waits until it
    // reports whether its server started.
    CorvaneProcess(const std::string& preferences, const std::vector<std::string>& extraPlugins = {},
                   const std::map<std::string, std::string>& environment = {});
    CorvaneProcess(const std::string& preferences, const StartOptions& options);
    ~CorvaneProcess();
    CorvaneProcess(const CorvaneProcess&) = delete;
    CorvaneProcess& operator=(const CorvaneProcess&) = delete;

    // Whether the program reported that it serves phones.
    bool running() const { return serving_; }
    int port() const { return port_; }
    // The port "@HTTPS_PORT@" stood for in the settings text, or 0.
    int httpsPort() const { return httpsPort_; }
    pid_t pid() const { return pid_; }
    const std::string& folder() const { return folder_; }

    // Sends raw request bytes, in the given pieces with a pause between them,
    // and returns everything the server answered before closing.
    std::string exchange(const std::vector<std::string>& pieces, const PhoneLine& line = {}) const;
    Answer request(const std::string& text, const PhoneLine& line = {}) const {
        return parseAnswer(exchange({text}, line));
    }

    // The same from a chosen loopback source address ("127.50.100.3", or
    // "::1" to reach the server over IPv6); empty lets the system choose.
    // Nothing is sent when the address cannot be bound.
    std::string exchangeFrom(const std::string& source, const std::vector<std::string>& pieces) const {
        return exchange(pieces, PhoneLine{source});
    }
    Answer requestFrom(const std::string& source, const std::string& text) const {
        return parseAnswer(exchangeFrom(source, {text}));
    }

    // SIGTERM, then waits for the process to end; its exit status (the same
    // status again on later calls).
    int stop();
    // Stops the program and starts it again on the same folder, its output
    // going on after what it said before; whether it reported that it serves.
    bool restart();
    // Waits for the process to end by itself; its exit status, or -1 when
    // it still runs after timeoutMs.
    int waitForEnd(int timeoutMs);
    // How long after its start the program ended, when it ended while the
    // constructor waited for it to report its server.
    std::optional<std::chrono::milliseconds> endedWhileStarting() const { return endedWhileStarting_; }

    // What the program's environment sets beyond the test's own (it has no
    // DISPLAY or WAYLAND_DISPLAY but the display given), so that another
    // program started with it meets this one: the same runtime folder and display.
    const std::map<std::string, std::string>& environment() const { return environment_; }

    // A file below the folder, by its path there ("Preferences.xml",
    // "home/.config/corvane/Preferences.xml").
    std::string readFile(const std::string& name) const;
    std::string output() const { return readFile(logName_); }
    // Whether the program's output holds piece within waitMs.
    bool awaitOutput(const std::string& piece, int waitMs = 15'000) const;

private:
    // A copy of the program folder with the settings text, for a start of its own.
    void writeFolder(const std::string& preferences, const StartOptions& options);
    void layOutInstalled(const std::vector<std::string>& extraPlugins);
    void launch(bool appendOutput);

    std::string folder_;
    bool ownFolder_ = true;
    std::string logName_ = "corvane.log";
    std::string program_;
    std::string resolverFile_;  // a resolv.conf of its own, "" for the system's
    bool dropRoot_ = false;
    bool installed_ = false;
    std::map<std::string, std::string> environment_;
    int port_ = 0;
    int httpsPort_ = 0;
    pid_t pid_ = -1;
    int status_ = -1;
    bool serving_ = false;
    std::optional<std::chrono::milliseconds> endedWhileStarting_;
};

// A free TCP port on the loopback interface, as the system hands it out.
int freePort();

// A connection to the server's port on the loopback interface, from source
// when it is given (an IPv6 source reaches the server at ::1); -1 when it fails.
int connectFrom(const std::string& source, int port);

}  // namespace e2e
