#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/window_registry.h"
#include "thread_queue.h"

namespace platform {

namespace {

struct WindowEntry {
    Window* window = nullptr;
    std::shared_ptr<detail::ThreadQueue> owner;
    bool destroying = false;
    bool ownedByLayer = false;  // a function window, deleted when its thread ends
};

struct WindowRegistry {
    std::mutex mutex;
    std::unordered_map<Hwnd, WindowEntry> windows;
    // Handles are never reused, so a stale handle can never name a newer window.
    Hwnd nextHandle = 0x10000;
};

// Never destroyed: threads may end (and unregister windows) during static teardown.
WindowRegistry& registry() {
    static WindowRegistry* instance = new WindowRegistry;
    return *instance;
}

// Counts the windows that left the registry. A thread remembers the last
// window of its own it looked up, which holds while nothing has left since:
// handles are never reused, so only a removal can make it wrong. Most
// lookups are of the one window a thread sends to again and again.
std::atomic<std::uint64_t> removals{0};

struct LastLookup {
    Hwnd hwnd = 0;
    Window* window = nullptr;
    std::uint64_t removals = 0;
};
thread_local LastLookup lastLookup;

// Under the registry's lock.
void noteRemoval() { removals.fetch_add(1, std::memory_order_release); }

Hwnd registerWindow(Window* window) {
    auto owner = detail::currentQueue();
    std::lock_guard lock(registry().mutex);
    const Hwnd handle = registry().nextHandle++;
    registry().windows.emplace(handle, WindowEntry{window, std::move(owner)});
    return handle;
}

// The entry of a window of the calling thread, or nullptr.
Window* ownWindow(Hwnd hwnd, bool* destroying = nullptr) {
    if (destroying == nullptr && hwnd != 0 && lastLookup.hwnd == hwnd &&
        lastLookup.removals == removals.load(std::memory_order_acquire)) {
        return lastLookup.window;
    }
    const detail::ThreadQueue* self = &detail::currentQueueRef();
    std::lock_guard lock(registry().mutex);
    const auto found = registry().windows.find(hwnd);
    if (found == registry().windows.end() || found->second.owner.get() != self) return nullptr;
    if (destroying != nullptr) *destroying = found->second.destroying;
    lastLookup = {hwnd, found->second.window, removals.load(std::memory_order_relaxed)};
    return found->second.window;
}

// Stops everything that would still deliver to the window, then forgets it.
void unregisterWindow(Hwnd hwnd) {
    std::shared_ptr<detail::ThreadQueue> owner;
    {
        std::lock_guard lock(registry().mutex);
        const auto found = registry().windows.find(hwnd);
        if (found == registry().windows.end()) return;
        owner = std::move(found->second.owner);
        registry().windows.erase(found);
        noteRemoval();
    }
    {
        std::lock_guard lock(owner->mutex);
        std::erase_if(owner->timers, [hwnd](const auto& timer) { return timer.first.first == hwnd; });
    }
    if (detail::isMainThread()) {
        detail::releaseMainThreadResources(hwnd);
        if (detail::guiHooks().release != nullptr) detail::guiHooks().release(hwnd);
    }
}

// A window made from a function; the layer owns it.
class FunctionWindow final : public Window {
public:
    explicit FunctionWindow(MessageHandler handler) : handler_(std::move(handler)) {}

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_DESTROY) handle_ = hwnd();
        const LRESULT result = handler_(message == WM_NCDESTROY ? handle_ : hwnd(), message, wParam, lParam);
        if (message == WM_NCDESTROY) delete this;
        return result;
    }

private:
    MessageHandler handler_;
    Hwnd handle_ = 0;
};

}  // namespace

Window::~Window() {
    if (hwnd_ != 0) unregisterWindow(hwnd_);
}

Hwnd Window::create() {
    if (hwnd_ != 0) return 0;
    hwnd_ = registerWindow(this);
    return hwnd_;
}

bool Window::destroy() { return destroyWindow(hwnd_); }

bool Window::PreTranslateMessage(Msg&) { return false; }

Hwnd createMessageWindow(MessageHandler handler) {
    if (!handler) return 0;
    const Hwnd hwnd = (new FunctionWindow(std::move(handler)))->create();
    std::lock_guard lock(registry().mutex);
    registry().windows[hwnd].ownedByLayer = true;
    return hwnd;
}

bool destroyWindow(Hwnd hwnd) {
    bool destroying = false;
    Window* window = ownWindow(hwnd, &destroying);
    if (window == nullptr || destroying) return false;
    {
        std::lock_guard lock(registry().mutex);
        registry().windows[hwnd].destroying = true;
    }
    window->handleMessage(WM_DESTROY, 0, 0);
    // As on Windows, a window's children (and owned windows) go after its
    // own WM_DESTROY and before its WM_NCDESTROY.
    if (detail::guiHooks().destroyDescendants != nullptr) detail::guiHooks().destroyDescendants(hwnd);
    unregisterWindow(hwnd);
    window->hwnd_ = 0;
    // The last notice: the object may delete itself here, so nothing touches it afterwards.
    window->handleMessage(WM_NCDESTROY, 0, 0);
    return true;
}

bool isWindow(Hwnd hwnd) {
    std::lock_guard lock(registry().mutex);
    return registry().windows.count(hwnd) != 0;
}

ThreadId windowThreadId(Hwnd hwnd) {
    std::lock_guard lock(registry().mutex);
    const auto found = registry().windows.find(hwnd);
    return found == registry().windows.end() ? 0 : found->second.owner->id;
}

Window* windowFromHandle(Hwnd hwnd) { return ownWindow(hwnd); }

namespace detail {

namespace {
GuiHooks& installedGuiHooks() {
    static GuiHooks hooks;
    return hooks;
}
}  // namespace

const GuiHooks& guiHooks() { return installedGuiHooks(); }

void setGuiHooks(const GuiHooks& hooks) { installedGuiHooks() = hooks; }

LRESULT callWindowProcedure(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = ownWindow(hwnd);
    return window == nullptr ? 0 : window->handleMessage(message, wParam, lParam);
}

std::shared_ptr<ThreadQueue> windowOwner(Hwnd hwnd) {
    std::lock_guard lock(registry().mutex);
    const auto found = registry().windows.find(hwnd);
    return found == registry().windows.end() ? nullptr : found->second.owner;
}

void releaseThreadWindows(const ThreadQueue& queue) {
    // A thread's windows die with it, as on Windows, without messages; the
    // objects of derived windows stay their creator's, function windows go.
    std::vector<Window*> orphans;
    {
        std::lock_guard lock(registry().mutex);
        std::erase_if(registry().windows, [&](const auto& entry) {
            if (entry.second.owner.get() != &queue) return false;
            if (entry.second.ownedByLayer) orphans.push_back(entry.second.window);
            return true;
        });
        noteRemoval();
    }
    for (Window* orphan : orphans) delete orphan;
}

}  // namespace detail

}  // namespace platform
