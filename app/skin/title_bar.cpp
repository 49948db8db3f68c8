/*
 * Runs the caption strip of a skinned dialog: painting, button layout, hot look, dragging and
 * system menu requests. The plug-in renders one bitmap for each mix of active and hot; these are
 * kept until the size or title changes and copied to the window at each paint. The mouse messages
 * and the drawing share hot_: 0 stands for the bar itself, a control id for that button, -1 for
 * neither. When the window goes down, the registry deletes the object.
 */
#include "app/skin/title_bar.h"

#include <cstdint>

#include "app/skin/graphics_host.h"
#include "app/skin/skin_messages.h"
#include "app/skin/skin_registry.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace corvane {

using namespace platform;

namespace {

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

CvRect toCvRect(const RECT& rect) { return CvRect{rect.left, rect.top, rect.right, rect.bottom}; }

void moveTo(Hwnd hwnd, const CvRect& rect) {
    // moveWindow wants a size, not edges: {10, 5, 30, 25} becomes 20 x 20 at (10, 5).
    moveWindow(hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, true);
}

}  // namespace

CTitleBar::CTitleBar(SkinRegistry& owner, bool mainFlag)
    : owner_(owner), main_(mainFlag), systemMenu_(owner.host()) {}

CTitleBar::~CTitleBar() {
    // Destroying the window brings WM_NCDESTROY and so RemoveSkin, which finds nothing because the
    // registry takes a bar off its list before deleting it.
    if (hwnd() != 0) destroy();
}

Hwnd CTitleBar::create(Hwnd dialog, const std::string& title, const CvRect& rect) {
    WindowSpec params;
    params.style = WS_CHILD | WS_VISIBLE;
    params.parent = dialog;
    params.id = kTitleBarId;
    params.text = title;
    params.classStyle = kSkinClassStyle;
    params.x = rect.left;
    params.y = rect.top;
    params.width = rect.right - rect.left;
    params.height = rect.bottom - rect.top;
    return Window::create(params);
}

Hwnd CTitleBar::dialog() const { return getParent(hwnd()); }

bool CTitleBar::SetTitle(const std::string& text) {
    if (getWindowText(hwnd()) == text) return false;
    // The title is drawn into the bitmaps, so all four are out of date, not just the one on show.
    cacheValid_ = false;
    setWindowText(hwnd(), text);
    invalidateRect(hwnd(), nullptr, true);
    return true;
}

void CTitleBar::onCreate() {
    const Hwnd self = hwnd();
    systemMenu_.create(self);
    createTitleBarButton(close_, self, kCloseButtonId, "X");
    createTitleBarButton(minimize_, self, kMinimizeButtonId, "_");
}

void CTitleBar::onSize() {
    // Until the close button has a window there is nothing to lay out.
    if (close_.hwnd() == 0) return;
    // The order is a contract with the plug-in: bar, close, system menu, minimize. It changes the
    // entries in place, and the moves below read the same indexes.
    CvRect rects[4] = {
        toCvRect(getClientRect(hwnd())),
        toCvRect(getClientRect(close_.hwnd())),
        toCvRect(getClientRect(systemMenu_.hwnd())),
        main_ ? toCvRect(getClientRect(minimize_.hwnd())) : CvRect{0, 0, 0, 0},
    };
    LayoutRectList list{rects, 4};
    owner_.host().layoutDialog(CV_LAYOUT_TITLE_BAR, &list, nullptr);
    moveTo(systemMenu_.hwnd(), rects[2]);
    moveTo(close_.hwnd(), rects[1]);
    // Only the main window can be minimized; elsewhere the button stays an empty window.
    if (main_) moveTo(minimize_.hwnd(), rects[3]);
}

void CTitleBar::forgetBitmaps() {
    for (BitmapSlot& slot : slots_) slot.reset();
}

CvHandle CTitleBar::currentBitmap(Hdc dc) {
    const Hwnd self = hwnd();
    // Sent rather than posted, because the answer picks the bitmap for this very paint.
    const bool active = sendMessage(dialog(), WM_SKIN_ACTIVE_QUERY, 0, 0) != 0;
    const bool hot = hot_ == 0;
    const RECT client = getClientRect(self);
    // The flag covers title changes and the rectangle covers size changes; either one drops all
    // four bitmaps.
    if (!cacheValid_ || !sameRect(client, cached_)) {
        forgetBitmaps();
        cached_ = client;
        cacheValid_ = true;
    }
    // Slot 0 is inactive, 1 inactive and hot, 2 active, 3 active and hot.
    BitmapSlot& slot = slots_[(active ? 2 : 0) + (hot ? 1 : 0)];
    if (!slot.empty()) return slot.bitmap();
    slot.reset();
    // Must outlive the plug-in call, since info holds a pointer to its characters.
    const std::string title = getWindowText(self);
    TitleBarDrawInfo info{};
    info.bitmap = slot.slot();
    info.dc = dc;
    info.rect = toCvRect(client);
    info.title = title.c_str();
    info.three = 3;
    info.active = active ? 1 : 0;
    info.hot = hot ? 1 : 0;
    // The slot, not the return value, decides the outcome: left empty, it makes the next paint ask
    // the plug-in again.
    owner_.host().drawTitleBar(&info);
    return slot.bitmap();
}

void CTitleBar::onPaint() {
    const Hwnd self = hwnd();
    PaintInfo paint;
    const Hdc dc = beginPaint(self, paint);
    const CvHandle bitmap = currentBitmap(dc);
    // Without a bitmap nothing is copied: whatever lies below shows.
    if (bitmap != 0) {
        const RECT client = getClientRect(self);
        const Hdc memory = createCompatibleDc(dc);
        const Hgdiobj old = selectObject(memory, bitmap);
        bitBlt(dc, client.left, client.top, client.right - client.left, client.bottom - client.top, memory, 0, 0,
               SRCCOPY);
        // The bitmap stays with its slot, so it has to leave the memory context before that is
        // deleted; while selected it could not be freed.
        selectObject(memory, old);
        deleteDc(memory);
    }
    endPaint(self, paint);
}

void CTitleBar::onMouseMove(POINT client) {
    const Hwnd self = hwnd();
    if (hot_ != 0) {
        hot_ = 0;
        // Leave tracking is used up by one WM_MOUSELEAVE, so it is requested again each time the
        // bar turns hot. Without it the hot look would stick.
        trackMouseEvent(self, TME_LEAVE);
        invalidateRect(self, nullptr, true);
    }
    // Another window can take the capture while dragging_ is still set; the dialog then stays put.
    if (dragging_ && getCapture() == self) {
        const POINT screen = clientToScreen(self, client);
        RECT rect = getWindowRect(dialog());
        // Measured in screen coordinates, because client coordinates shift with the moving dialog.
        // From (300, 200) to (305, 198) the dialog moves by (5, -2).
        const int dx = screen.x - last_.x;
        const int dy = screen.y - last_.y;
        last_ = screen;
        moveWindow(dialog(), rect.left + dx, rect.top + dy, rect.right - rect.left, rect.bottom - rect.top, true);
    }
}

void CTitleBar::onRightButtonUp(POINT client) {
    const Hwnd self = hwnd();
    POINT screen = clientToScreen(self, client);
    // The capture taken on button down also delivers releases outside the bar, and those must not
    // open the menu.
    const bool onBar = ptInRect(getWindowRect(self), screen);
    const bool onClose = close_.hwnd() != 0 && ptInRect(getWindowRect(close_.hwnd()), screen);
    if (onBar && !onClose) sendMessage(dialog(), WM_OPEN_SYSTEM_MENU, reinterpret_cast<WPARAM>(&screen), 0);
    // The menu may have closed the dialog, and this object with it, so only the local handle is
    // used from here on.
    if (isWindow(self)) releaseCapture();
}

void CTitleBar::invalidateControl(int id) {
    if (const Hwnd control = getDlgItem(hwnd(), id)) invalidateRect(control, nullptr, true);
}

bool CTitleBar::onDrawItem(const DrawItemInfo& item) {
    const int id = static_cast<int>(item.ctlId);
    if (id != kCloseButtonId && id != kMinimizeButtonId) return false;
    // Rebuilt for every paint: the plug-in may overwrite the first colour of a hot glyph.
    std::uint32_t colour = getSysColor(COLOR_BTNFACE);
    // The list points at a local colour, so both are valid only during the drawButton call.
    ColourList colours{&colour, 1};
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    ButtonDrawInfo info{};
    info.pressed = (item.itemState & ODS_SELECTED) != 0 ? 1 : 0;
    info.hot = hot_ == id ? 1 : 0;
    info.focused = 0;
    info.disabled = disabled ? 1 : 0;
    info.rect = toCvRect(item.rcItem);
    info.dc = item.hdc;
    info.colours = &colours;
    info.textColour = disabled ? getSysColor(COLOR_BTNHIGHLIGHT) : 0;
    info.disabledTextColour = getSysColor(COLOR_GRAYTEXT);
    info.caption = id == kCloseButtonId ? "X" : "-";
    info.style = id == kCloseButtonId ? CV_BUTTON_CLOSE : CV_BUTTON_MINIMIZE;
    info.icon = 0;
    owner_.host().drawButton(&info);
    return true;
}

void CTitleBar::onCommand(int id) {
    // Both requests are posted, so the button finishes its click before the dialog can destroy it.
    if (id == kMinimizeButtonId) postMessage(dialog(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    if (id == kCloseButtonId) postMessage(dialog(), WM_CLOSE, 0, 0);
}

LRESULT CTitleBar::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const Hwnd self = hwnd();
    // Decoded for every message but meaningful only in the mouse cases that use it.
    const POINT point{xFromLParam(lParam), yFromLParam(lParam)};
    switch (message) {
    case WM_CREATE:
        onCreate();
        return 0;
    case WM_SIZE:
        onSize();
        return 0;
    case WM_PAINT:
        onPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the bitmap covers the bar
    case WM_MOUSEMOVE:
        onMouseMove(point);
        return 0;
    case WM_LBUTTONDOWN:
        // Where a program may not place its windows itself, the system moves it.
        if (startSystemMove(dialog())) return 0;
        // Start of a manual drag: last_ holds the previous screen position, and the capture keeps
        // moves coming when the pointer outruns the bar.
        last_ = clientToScreen(self, point);
        setCapture(self);
        dragging_ = true;
        return 0;
    case WM_LBUTTONUP:
        releaseCapture();
        dragging_ = false;
        return 0;
    case WM_MOUSELEAVE:
        // The system also reports a leave when the mouse passes onto a child button. If that
        // button's enter message came first, hot_ holds its id and must stay.
        if (hot_ == 0) {
            hot_ = -1;
            invalidateRect(self, nullptr, true);
        }
        return 0;
    case WM_CONTROL_ENTERED: {
        // The bar itself loses its hot look when the mouse goes onto one of its buttons.
        const bool barWasHot = hot_ == 0;
        hot_ = static_cast<int>(wParam);
        invalidateControl(hot_);
        if (barWasHot) invalidateRect(self, nullptr, true);
        return 0;
    }
    case WM_CONTROL_LEFT:
        // A late leave from one button must not clear the other: when hot_ is already 105, a leave
        // from 2002 changes nothing.
        if (hot_ == static_cast<int>(wParam)) {
            hot_ = -1;
            invalidateControl(static_cast<int>(wParam));
        }
        return 0;
    case WM_RBUTTONDOWN:
        setCapture(self);
        return 0;
    case WM_RBUTTONUP:
        onRightButtonUp(point);
        return 0;
    case WM_DRAWITEM:
        return onDrawItem(*reinterpret_cast<const DrawItemInfo*>(lParam)) ? 1 : 0;
    case WM_COMMAND:
        // The low word of wParam is the control id; the high word, a notification code, is
        // ignored.
        onCommand(loWord(wParam));
        return defaultProc(message, wParam, lParam);
    case WM_NCDESTROY:
        // The registry deletes this object here: nothing may touch it afterwards.
        owner_.RemoveSkin(this);
        return 0;
    default:
        return defaultProc(message, wParam, lParam);
    }
}

}  // namespace corvane
