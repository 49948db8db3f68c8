#include "player_window.h"

#include <chrono>
#include <thread>

#include "platform/find_window.h"
#include "platform/shell_execute.h"

namespace corvane::playdeck {

namespace {

// A player takes a while to show its window; it is looked for every 50 ms,
// up to 200 times (about 10 s) per program.
constexpr int kLooks = 200;
constexpr auto kLookPause = std::chrono::milliseconds(50);

bool waitForWindowTitled(const char* title) {
    for (int look = 0; look < kLooks; ++look) {
        if (platform::findWindow(nullptr, title) != 0) return true;
        std::this_thread::sleep_for(kLookPause);
    }
    return false;
}

}  // namespace

platform::Hwnd findPlayer() {
    if (const platform::Hwnd player = platform::findWindow(nullptr, kPlayerTitle)) return player;
    return platform::findWindow(kOlderPlayerClass, nullptr);
}

void startPlayer(const char* program, const char* parameters) { platform::shellExecute(program, parameters); }

void openPlayer() {
    startPlayer(kPlayerProgram, "");
    if (waitForWindowTitled(kPlayerTitle)) return;
    // The older player's window is looked for by its title here.
    startPlayer(kOlderPlayerProgram, "");
    waitForWindowTitled(kOlderPlayerTitle);
}

}  // namespace corvane::playdeck
