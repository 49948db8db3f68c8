// What the self-update and the version check read from the update host: an
// answer's header block (status, location, length), a redirect's location
// split into the server and path of the next request, and the version file.
// The host is not to be trusted (the answers come over plain HTTP), so the
// oracle is what the next step relies on: a location that is taken names a
// server and a path that make one clean request and split again into
// themselves; the version file's texts are single lines that end at the
// first zero byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "update/download_answer.h"
#include "update/version_check.h"

using corvane::fuzz::fail;
using corvane::fuzz::printable;
using corvane::fuzz::require;

namespace {

constexpr const char* kCurrentServer = "update.corvane.example";

bool cleanByte(unsigned char c) { return c > ' ' && c != 0x7f; }

bool clean(std::string_view text) {
    for (const unsigned char c : text) {
        if (!cleanByte(c)) return false;
    }
    return true;
}

// The request for the target, read back line by line: exactly the request
// line, the agent and the Host line, then the blank line, and nothing else.
void checkNextRequest(const corvane::LocationTarget& target, const std::string& about) {
    const std::string request = corvane::downloadRequest(target.objectPath, target.server);
    const std::string expectedStart = "GET " + target.objectPath + " HTTP/1.0\r\n";
    if (request.compare(0, expectedStart.size(), expectedStart) != 0) fail("the request line is not the path's" + about);
    std::size_t lines = 0;
    for (std::size_t at = 0; at < request.size(); ++at) {
        if (request[at] == '\n' && (at == 0 || request[at - 1] != '\r')) fail("a lone LF in the request" + about);
        if (request[at] == '\r' && (at + 1 == request.size() || request[at + 1] != '\n')) {
            fail("a lone CR in the request" + about);
        }
        if (request[at] == '\n') ++lines;
    }
    if (lines != 4 || !request.ends_with("\r\n\r\n")) fail("the request is not three lines and a blank one" + about);
}

void checkLocation(const std::string& location) {
    const auto target = corvane::splitLocation(location, kCurrentServer);
    if (!target) return;
    const std::string about = " (location " + printable(location) + ", server " + printable(target->server) +
                              ", path " + printable(target->objectPath) + ")";
    if (target->server.empty()) fail("a target without a server" + about);
    if (!clean(target->server) || !clean(target->objectPath)) fail("a blank or control byte in the target" + about);
    if (target->objectPath.front() != '/') fail("a path that does not start with \"/\"" + about);
    if (target->objectPath.find('#') != std::string::npos) fail("a fragment kept in the path" + about);
    if (target->server.find_first_of("/?#@") != std::string::npos) fail("a server name that holds a URL's delimiter" + about);
    checkNextRequest(*target, about);

    // The target written as a URL again names the same server and path.
    const bool bracketed = target->server.find(':') != std::string::npos;
    const std::string again =
        "http://" + (bracketed ? "[" + target->server + "]" : target->server) + target->objectPath;
    const auto split = corvane::splitLocation(again, "elsewhere.example");
    if (!split || split->server != target->server || split->objectPath != target->objectPath) {
        fail("the target written as " + printable(again) + " does not split into itself" + about);
    }
    if (location.front() == '/' && target->server != kCurrentServer) fail("a path of its own moved to another server" + about);
}

void checkAnswerHead(const std::string& received) {
    const auto end = corvane::headerBlockEnd(received);
    if (end) {
        const std::string_view block = std::string_view(received).substr(0, *end);
        require(block.ends_with("\r\n\r\n"), "the header block does not end with its blank line");
        require(block.find('\0') == std::string_view::npos, "a zero byte inside the header block");
        require(block.find("\r\n\r\n") + 4 == *end, "the header block ends after a later blank line");
    }
    const corvane::AnswerHead head = corvane::readAnswerHead(received.substr(0, end.value_or(received.size())));
    checkLocation(head.location);
}

void checkVersionFile(const std::string& text) {
    const corvane::VersionRecord record = corvane::parseVersionFile(text);
    for (const std::string* value : {&record.changes, &record.versionText}) {
        if (value->find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
            fail("a version file text that is not one line: " + printable(*value));
        }
    }
    // Whatever follows the first zero byte is not read.
    const corvane::VersionRecord cut = corvane::parseVersionFile(text + std::string(1, '\0') + "VersionMajor: 9\n");
    require(cut.major == record.major && cut.minor == record.minor && cut.beta == record.beta &&
                cut.changes == record.changes && cut.versionText == record.versionText,
            "bytes after a zero byte changed the version record");
    (void)corvane::offeredAsNewer(record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkAnswerHead(text);
    checkLocation(text.substr(0, text.find('\n')));
    checkVersionFile(text);
    return 0;
}
