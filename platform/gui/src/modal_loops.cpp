// The stack of running modal loops, and ending them all.

#include "platform/modal_loops.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/messaging.h"

namespace platform {

namespace {

struct ModalLoops {
    std::vector<detail::ModalLoop*> running;  // outermost first
    bool ending = false;
    Hwnd then = 0;
    UINT message = 0;
};

ModalLoops& loops() {
    static auto* instance = new ModalLoops;
    return *instance;
}

}  // namespace

namespace detail {

ModalLoop::ModalLoop() { loops().running.push_back(this); }

ModalLoop::~ModalLoop() {
    ModalLoops& all = loops();
    std::erase(all.running, this);
    if (!all.running.empty() || !all.ending) return;
    // The last one has returned: what ended them runs now, outside every loop.
    all.ending = false;
    postMessage(std::exchange(all.then, 0), std::exchange(all.message, 0), 0, 0);
}

}  // namespace detail

bool modalLoopRunning() { return !loops().running.empty(); }

bool modalLoopsEnding() { return loops().ending; }

bool endModalLoops(Hwnd hwnd, UINT message) {
    ModalLoops& all = loops();
    if (all.running.empty()) return false;
    all.ending = true;
    all.then = hwnd;
    all.message = message;
    // A copy: ending one may not remove it at once, but must not disturb the walk.
    const std::vector<detail::ModalLoop*> running = all.running;
    for (auto it = running.rbegin(); it != running.rend(); ++it) {
        if (std::find(all.running.begin(), all.running.end(), *it) != all.running.end()) (*it)->end();
    }
    return true;
}

}  // namespace platform
