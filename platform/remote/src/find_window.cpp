// findWindow's local half: the class-name side table, the search among this
// process's top-level widget windows, and the proxy handles that stand for
// windows of other processes.

#include "platform/find_window.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "find_window_remote.h"
#include "gui/src/gui_state.h"
#include "platform/gui.h"
#include "platform/messaging.h"
#include "platform/window.h"

namespace platform {

namespace {

// WindowSpec carries no class name, so the layer keeps them beside the
// registry; entries of windows that are gone are dropped as new ones come.
struct ClassNames {
    std::mutex mutex;
    std::unordered_map<Hwnd, std::string> names;
};

ClassNames& classNames() {
    static auto* instance = new ClassNames;
    return *instance;
}

// Proxy handles lie in the upper half of the handle range, which the
// registry's counter (starting low, never reused) does not reach.
constexpr Hwnd kFirstProxy = std::numeric_limits<Hwnd>::max() / 2 + 1;

struct Proxies {
    std::mutex mutex;
    std::unordered_map<Hwnd, detail::remote::RemoteWindow> windows;
    // The same remote window found again gets the same proxy.
    std::map<std::tuple<pid_t, std::uint64_t, std::uint64_t>, Hwnd> byWindow;
    Hwnd next = kFirstProxy;
};

Proxies& proxies() {
    static auto* instance = new Proxies;
    return *instance;
}

Hwnd proxyFor(const detail::remote::RemoteWindow& window) {
    std::lock_guard lock(proxies().mutex);
    const auto key = std::make_tuple(window.pid, window.token, window.hwnd);
    const auto found = proxies().byWindow.find(key);
    if (found != proxies().byWindow.end()) return found->second;
    const Hwnd proxy = proxies().next++;
    proxies().windows.emplace(proxy, window);
    proxies().byWindow.emplace(key, proxy);
    return proxy;
}

std::optional<detail::remote::RemoteWindow> remoteWindow(Hwnd hwnd) {
    std::lock_guard lock(proxies().mutex);
    const auto found = proxies().windows.find(hwnd);
    if (found == proxies().windows.end()) return std::nullopt;
    return found->second;
}

bool matches(const char* wanted, const std::string& actual) { return wanted == nullptr || actual == wanted; }

// The top-level widget windows of this process: the visible ones from the
// most recently activated, then the hidden ones in creation order.
std::vector<Hwnd> topLevelWindows() {
    std::vector<Hwnd> order = detail::topLevelZOrder();
    std::vector<Hwnd> hidden;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const auto* backing = dynamic_cast<detail::WindowWidget*>(widget);
        if (backing == nullptr || backing->hwnd() == 0) continue;
        if (std::find(order.begin(), order.end(), backing->hwnd()) == order.end()) hidden.push_back(backing->hwnd());
    }
    std::sort(hidden.begin(), hidden.end());
    order.insert(order.end(), hidden.begin(), hidden.end());
    return order;
}

}  // namespace

namespace detail::remote {

bool crossesProcesses(UINT message) {
    constexpr UINT kNull = 0x0000;
    constexpr UINT kSysCommand = 0x0112;
    return message >= WM_USER || message == kNull || message == WM_CLOSE || message == WM_COMMAND ||
           message == kSysCommand;
}

bool isFindableLocalWindow(Hwnd hwnd) {
    const WidgetState* state = widgetState(hwnd);
    return state != nullptr && isTopLevel(*state);
}

std::vector<Hwnd> findableLocalWindows() {
    if (!guiAvailable()) return {};
    std::vector<Hwnd> windows = topLevelWindows();
    std::erase_if(windows, [](Hwnd hwnd) { return !isFindableLocalWindow(hwnd); });
    return windows;
}

Hwnd findLocalWindow(const char* className, const char* windowName) {
    for (Hwnd hwnd : findableLocalWindows()) {
        if (matches(windowName, getWindowText(hwnd)) && matches(className, windowClassName(hwnd))) return hwnd;
    }
    return 0;
}

}  // namespace detail::remote

bool setWindowClassName(Hwnd hwnd, const std::string& className) {
    if (!isWindow(hwnd)) return false;
    std::lock_guard lock(classNames().mutex);
    std::erase_if(classNames().names, [](const auto& entry) { return !isWindow(entry.first); });
    classNames().names[hwnd] = className;
    return true;
}

std::string windowClassName(Hwnd hwnd) {
    if (!isWindow(hwnd)) return {};
    std::lock_guard lock(classNames().mutex);
    const auto found = classNames().names.find(hwnd);
    return found == classNames().names.end() ? std::string() : found->second;
}

Hwnd findWindow(const char* className, const char* windowName) {
    if (const Hwnd local = detail::remote::findLocalWindow(className, windowName)) return local;
    const auto remote = detail::remote::findRemoteWindow(className, windowName);
    return remote ? proxyFor(*remote) : 0;
}

bool isRemoteWindow(Hwnd hwnd) { return remoteWindow(hwnd).has_value(); }

LRESULT sendWindowMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto remote = remoteWindow(hwnd);
    if (!remote) return sendMessage(hwnd, message, wParam, lParam);
    LRESULT result = 0;
    detail::remote::callRemoteWindow(*remote, detail::remote::kSend, message, wParam, lParam, &result);
    return result;
}

bool postWindowMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto remote = remoteWindow(hwnd);
    if (!remote) return postMessage(hwnd, message, wParam, lParam);
    LRESULT ignored = 0;
    return detail::remote::callRemoteWindow(*remote, detail::remote::kPost, message, wParam, lParam, &ignored);
}

}  // namespace platform
