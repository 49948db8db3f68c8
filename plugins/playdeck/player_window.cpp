#include "player_window.h"

#include "platform/find_window.h"
#include "platform/shell_execute.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace corvane::playdeck {

namespace {

// A player takes a while to show its window; it is looked for every 50 ms,
// up to 200 times (about 10 s) per program.
constexpr int kLooks = 200;
constexpr unsigned kLookPauseMs = 50;
constexpr platform::TimerId kLookTimer = 1;

}  // namespace

platform::Hwnd findPlayer() {
    if (const platform::Hwnd player = platform::findWindow(nullptr, kPlayerTitle)) return player;
    return platform::findWindow(kOlderPlayerClass, nullptr);
}

void startPlayer(const char* program, const char* parameters) { platform::shellExecute(program, parameters); }

PlayerOpening::~PlayerOpening() {
    // The library is being unloaded: its timer must not fire into code that is gone.
    if (window_ != 0 && platform::isWindow(window_)) platform::destroyWindow(window_);
}

void PlayerOpening::open() {
    if (const platform::ReplyHold hold = platform::holdReply()) holds_.push_back(hold);
    if (running()) return;
    if (window_ == 0 || !platform::isWindow(window_)) {
        window_ = platform::createMessageWindow(
            [this](platform::Hwnd, platform::UINT message, platform::WPARAM wParam, platform::LPARAM) {
                return onMessage(message, wParam);
            });
    }
    start(Stage::Newer);
    if (window_ == 0 || !platform::setTimer(window_, kLookTimer, kLookPauseMs)) finish();
}

platform::LRESULT PlayerOpening::onMessage(platform::UINT message, platform::WPARAM wParam) {
    if (message == platform::WM_TIMER && wParam == kLookTimer) look();
    return 0;
}

void PlayerOpening::start(Stage stage) {
    stage_ = stage;
    looks_ = 0;
    startPlayer(stage == Stage::Newer ? kPlayerProgram : kOlderPlayerProgram, "");
}

void PlayerOpening::look() {
    if (!running()) return;
    // The older player's window is looked for by its title here.
    const char* title = stage_ == Stage::Newer ? kPlayerTitle : kOlderPlayerTitle;
    if (platform::findWindow(nullptr, title) != 0) return finish();
    if (++looks_ < kLooks) return;
    if (stage_ == Stage::Newer) return start(Stage::Older);
    finish();
}

void PlayerOpening::finish() {
    stage_ = Stage::Idle;
    if (window_ != 0) platform::killTimer(window_, kLookTimer);
    // Released last: the program may send the replies, and a phone may ask
    // again, at once.
    const std::vector<platform::ReplyHold> holds = std::move(holds_);
    holds_.clear();
    for (const platform::ReplyHold hold : holds) platform::releaseReply(hold);
}

}  // namespace corvane::playdeck
