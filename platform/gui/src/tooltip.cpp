// Tooltips that ask their owner for the text of the control under the mouse.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <cstring>
#include <utility>

#include "gui_state.h"
#include "platform/controls.h"
#include "platform/drawing.h"
#include "platform/gui.h"
#include "platform/messaging.h"
#include "platform/timer.h"

namespace platform {

namespace {
// Shows a small popup with text for a registered tool window after the mouse has entered it. A
// mouse observer feeds onMouse, which notes the tool in pending_ and starts the show timer. When
// that fires, show() asks the owner for the text through WM_NOTIFY, places the popup and moves the
// tool to shownTool_. hide() resets both, on leaving, on a button press or after the hide timer.
constexpr TimerId showTimer = 1;
constexpr TimerId hideTimer = 2;
constexpr unsigned autoHideMs = 5000;
}  // namespace

// Watches the owner's top-level widget: a tip must not outlive the owner's
// turn at the desktop (a dialog or message box opening over it disables or
// deactivates it).
struct ToolTip::OwnerWatch final : public QObject {
    OwnerWatch(ToolTip& tip, QWidget* owner) : tip_(tip), owner_(owner) {
        if (owner_ != nullptr) owner_->installEventFilter(this);
    }
    ~OwnerWatch() override {
        if (owner_ != nullptr) owner_->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::EnabledChange:
            if (watched == owner_ && !owner_->isEnabled()) tip_.hide();
            break;
        case QEvent::WindowDeactivate:
            // The tip itself taking the desktop's activation is no reason to go.
            if (watched == owner_ && !isTipWidget(QApplication::activeWindow())) tip_.hide();
            break;
        case QEvent::Hide:
            if (watched == owner_) tip_.hide();
            break;
        default:
            break;
        }
        return false;
    }

    bool isTipWidget(const QWidget* widget) const {
        const detail::WidgetState* state = detail::widgetState(tip_.hwnd());
        return widget != nullptr && state != nullptr && widget == state->widget.data();
    }

    ToolTip& tip_;
    QPointer<QWidget> owner_;
};

ToolTip::ToolTip() = default;

// The observer's callback holds this object's address, so it must not outlive the object. The id
// is already 0 when WM_DESTROY has removed it.
ToolTip::~ToolTip() {
    if (observer_ != 0) detail::removeMouseObserver(observer_);
}

Hwnd ToolTip::create(Hwnd owner) {
    WindowSpec params;
    params.style = WS_POPUP;
    // A tip never takes the focus from the window the user works in.
    params.exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    params.parent = owner;
    params.width = 10;
    params.height = 10;
    const Hwnd tip = Window::create(params);
    if (tip == 0) return 0;
    owner_ = owner;
    const detail::WidgetState* topLevel = detail::widgetState(getTopLevel(owner));
    watch_ = std::make_unique<OwnerWatch>(*this, topLevel != nullptr ? topLevel->widget.data() : nullptr);
    observer_ = detail::addMouseObserver([this](Hwnd target, POINT screen, bool down) { onMouse(target, screen, down); });
    return tip;
}

// Refuses handles that name no window and tools already listed, so removeTool has at most one
// entry to erase.
bool ToolTip::addTool(Hwnd tool) {
    if (!isWindow(tool) || std::find(tools_.begin(), tools_.end(), tool) != tools_.end()) return false;
    tools_.push_back(tool);
    return true;
}

bool ToolTip::removeTool(Hwnd tool) {
    if (shownTool_ == tool || pending_ == tool) hide();
    return std::erase(tools_, tool) != 0;
}

bool ToolTip::showing() const { return hwnd() != 0 && isWindowVisible(hwnd()); }

void ToolTip::onMouse(Hwnd target, POINT screen, bool buttonDown) {
    if (hwnd() == 0 || target == hwnd()) return;
    cursor_ = screen;
    const bool isTool = std::find(tools_.begin(), tools_.end(), target) != tools_.end();
    if (buttonDown || !isTool || !ownerTakesInput()) {
        hide();
        return;
    }
    if (target == shownTool_ || target == pending_) return;
    hide();
    pending_ = target;
    setTimer(hwnd(), showTimer, std::max(10u, initialDelay_));
}

bool ToolTip::ownerTakesInput() const {
    const Hwnd topLevel = getTopLevel(owner_);
    if (topLevel == 0 || !isWindowEnabled(topLevel) || !isWindowVisible(topLevel)) return false;
    // Another window of the program over it (a dialog, the owner's own
    // other windows) has the user's attention now.
    const Hwnd active = getActiveWindow();
    return active == 0 || active == topLevel || active == hwnd();
}

void ToolTip::show() {
    const Hwnd tool = std::exchange(pending_, 0);
    killTimer(hwnd(), showTimer);
    if (!isWindow(tool) || !isWindow(owner_) || !ownerTakesInput()) return;
    ToolTipTextRequest request;
    request.header = NotifyHeader{hwnd(), static_cast<std::uintptr_t>(tool), TTN_NEEDTEXTA};
    request.flags = TTF_IDISHWND;
    sendMessage(owner_, WM_NOTIFY, static_cast<WPARAM>(getDlgCtrlId(tool)), reinterpret_cast<LPARAM>(&request));
    request.text[sizeof request.text - 1] = '\0';
    text_ = request.textPointer != nullptr ? request.textPointer : request.text;
    if (text_.empty() || hwnd() == 0) return;
    // Sized to the text, below and right of the cursor.
    const Hdc dc = getDC(hwnd());
    const Hgdiobj old = selectObject(dc, getStockObject(DEFAULT_GUI_FONT));
    SIZE extent{};
    getTextExtentPoint32(dc, text_.c_str(), static_cast<int>(text_.size()), &extent);
    selectObject(dc, old);
    releaseDC(hwnd(), dc);
    shownTool_ = tool;
    // Kept on the screen, as the tooltip control keeps itself: moved left
    // of a cursor near the right edge, above one near the bottom.
    const int width = extent.cx + 8;
    const int height = extent.cy + 4;
    const int screenWidth = getSystemMetrics(SM_CXSCREEN);
    const int screenHeight = getSystemMetrics(SM_CYSCREEN);
    const int x = std::max(0, std::min(cursor_.x + 2, screenWidth - width));
    const int y = cursor_.y + 20 + height <= screenHeight ? cursor_.y + 20 : std::max(0, cursor_.y - height - 2);
    setWindowPos(hwnd(), 0, x, y, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
    invalidateRect(hwnd(), nullptr, true);
    showWindow(hwnd(), SW_SHOWNA);
    setTimer(hwnd(), hideTimer, autoHideMs);
}

// Also cancels a tip that is still waiting. With shownTool_ cleared, the next move over the same
// tool starts a new delay.
void ToolTip::hide() {
    pending_ = 0;
    shownTool_ = 0;
    if (hwnd() == 0) return;
    killTimer(hwnd(), showTimer);
    killTimer(hwnd(), hideTimer);
    if (isWindowVisible(hwnd())) showWindow(hwnd(), SW_HIDE);
}

LRESULT ToolTip::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == showTimer) show();
        if (wParam == hideTimer) hide();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PaintInfo info;
        const Hdc dc = beginPaint(hwnd(), info);
        RECT client = getClientRect(hwnd());
        fillSolidRect(dc, &client, getSysColor(COLOR_INFOTEXT));
        RECT inside{1, 1, client.right - 1, client.bottom - 1};
        fillSolidRect(dc, &inside, getSysColor(COLOR_INFOBK));
        const Hgdiobj old = selectObject(dc, getStockObject(DEFAULT_GUI_FONT));
        setBkMode(dc, TRANSPARENT);
        setTextColor(dc, getSysColor(COLOR_INFOTEXT));
        drawText(dc, text_.c_str(), static_cast<int>(text_.size()), &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        selectObject(dc, old);
        endPaint(hwnd(), info);
        return 0;
    }
    case WM_DESTROY:
        if (observer_ != 0) detail::removeMouseObserver(std::exchange(observer_, 0));
        watch_.reset();
        return defaultProc(message, wParam, lParam);
    default:
        return defaultProc(message, wParam, lParam);
    }
}

}  // namespace platform
