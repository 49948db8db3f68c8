#pragma once
// What the files of find_window and broadcast share: the wire records of
// the window service and the calls between the local search, the client and
// the service. Internal to the layer.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_types.h"

namespace platform::detail::remote {

// One request per connection: a fixed header, then the class name and the
// title bytes (each present only when its flag is set). Both ends are
// processes of the same user on the same machine, so fixed-width fields in
// native byte order are enough; the magic number catches a stray client.
inline constexpr std::uint32_t kMagic = 0x31575643;  // "CVW1"
inline constexpr std::uint32_t kMaxText = 4096;      // longer names are no window title

// A broadcast names no window: the serving process sends the message to
// each of its findable windows and answers with how many got it.
enum Kind : std::uint32_t { kFind = 1, kSend = 2, kPost = 3, kBroadcast = 4 };
enum Flags : std::uint32_t { kHasClass = 1, kHasTitle = 2 };
enum Status : std::uint32_t { kOk = 0, kNotFound = 1, kRefused = 2, kGone = 3 };

struct Request {
    std::uint32_t magic = kMagic;
    std::uint32_t kind = 0;
    std::uint64_t token = 0;  // send and post: the serving process's token from the lookup
    std::uint64_t hwnd = 0;
    std::uint32_t message = 0;
    std::uint32_t flags = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    std::uint32_t classLength = 0;
    std::uint32_t titleLength = 0;
};
static_assert(sizeof(Request) == 56, "the request header has no padding");

struct Answer {
    std::uint32_t magic = kMagic;
    std::uint32_t status = kNotFound;
    // A random number chosen when the service starts: a proxy handle stays
    // bound to that run, so a later process that gets the same process id
    // cannot receive messages meant for a window of the one that ended.
    std::uint64_t token = 0;
    std::uint64_t value = 0;  // find: the window's handle; send: its answer; broadcast: the windows reached
};
static_assert(sizeof(Answer) == 24, "the answer has no padding");

// A window of another process, as a proxy handle stands for it.
struct RemoteWindow {
    pid_t pid = 0;
    std::uint64_t token = 0;
    std::uint64_t hwnd = 0;
};

// The system messages that carry only integers, and every message from
// WM_USER on (whose arguments are the program's own, plain numbers between
// processes, as on Windows). Others carry pointers and are refused.
bool crossesProcesses(UINT message);

// The local search of findWindow (main thread; 0 elsewhere).
Hwnd findLocalWindow(const char* className, const char* windowName);
// Whether hwnd is a window of this process that findWindow can return.
bool isFindableLocalWindow(Hwnd hwnd);
// Every such window, in the order findWindow searches them (main thread;
// none elsewhere).
std::vector<Hwnd> findableLocalWindows();

// The client: asks every peer at once; the window of the first peer, in the
// order of their process ids, that has one.
std::optional<RemoteWindow> findRemoteWindow(const char* className, const char* windowName);
// Sends or posts to a remote window; false when no answer came in time or
// the peer refused (result then 0).
bool callRemoteWindow(const RemoteWindow& window, Kind kind, UINT message, WPARAM wParam, LPARAM lParam,
                      LRESULT* result);

// Sends message to the windows of every peer at once and waits for all of
// them, kBroadcastWaitMs at most; reached: how many windows the peers that
// answered in time handed it to. False (reached 0) when the runtime folder
// is refused.
bool broadcastToPeers(UINT message, WPARAM wParam, LPARAM lParam, int* reached, std::string* error,
                      std::vector<long>* late);

// The socket path of process pid in folder.
std::string socketPath(const std::string& folder, pid_t pid);

}  // namespace platform::detail::remote
