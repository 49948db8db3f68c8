/*
 * Keeps one desktop entry per name in the autostart folder: setting writes it, reading takes the
 * program from its Exec line, deleting unlinks it. All three get the path from autostartEntryPath
 * and so agree on the file. unquoteExecArgument takes off the two layers of escaping that
 * quoteExecArgument puts on, so the two must change together.
 */
#include "platform/autostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

std::string configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative value is ignored, as the XDG rules ask.
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config";
}

bool makeFolders(const std::string& path) {
    // Makes each parent before its child: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the
    // empty part before the leading slash.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

// The Exec key takes one quoted argument: inside the quotes ", `, $ and \ are
// escaped with a backslash, and the key's string value escapes the backslash
// once more.
std::string quoteExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$') {
            // Two backslashes reach the file: $ is written as \\$, which the first pass of
            // unquoteExecArgument turns into \$ and the second into $.
            quoted += "\\\\";
            quoted += c;
        } else if (c == '\\') {
            // One backslash becomes four in the file, since each layer doubles it.
            quoted += "\\\\\\\\";
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string unquoteExecArgument(const std::string& value) {
    // First the string escapes of the key, then the argument quoting.
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            unescaped += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            unescaped += value[i];
        }
    }
    // A value not wholly in quotes is returned with only the string escapes undone.
    if (unescaped.size() < 2 || unescaped.front() != '"' || unescaped.back() != '"') return unescaped;
    std::string argument;
    for (std::size_t i = 1; i + 1 < unescaped.size(); ++i) {
        // The bound keeps a backslash just before the closing quote from taking that quote as its
        // escaped character.
        if (unescaped[i] == '\\' && i + 2 < unescaped.size()) ++i;
        argument += unescaped[i];
    }
    return argument;
}

}  // namespace

std::string autostartEntryPath(const std::string& name) {
    return configHome() + "/autostart/" + name + ".desktop";
}

std::optional<std::string> readAutostart(const std::string& name) {
    std::ifstream in(autostartEntryPath(name));
    if (!in) return std::nullopt;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Exec=", 0) == 0) return unquoteExecArgument(line.substr(5));
    }
    // An entry without an Exec line gives an empty text, which callers can tell from no entry at
    // all.
    return std::string();
}

bool setAutostart(const std::string& name, const std::string& programPath) {
    const std::string path = autostartEntryPath(name);
    if (!makeFolders(path.substr(0, path.rfind('/')))) return false;
    // The new text is written beside the entry and renamed over it, so a failed write leaves the
    // old entry whole.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << "[Desktop Entry]\n"
            << "Type=Application\n"
            << "Name=" << name << "\n"
            << "Exec=" << quoteExecArgument(programPath) << "\n"
            << "X-GNOME-Autostart-enabled=true\n";
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool deleteAutostart(const std::string& name) {
    const std::string path = autostartEntryPath(name);
    // ENOTDIR: a file holds the autostart folder's place, so no entry is there either.
    return unlink(path.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR;
}

}  // namespace platform
