// The vertical scroll bar control.

#include <algorithm>

#include "platform/controls.h"
#include "platform/drawing.h"
#include "platform/gui.h"
#include "platform/messaging.h"
#include "platform/timer.h"

namespace platform {

namespace {
// Draws a vertical scroll bar and turns mouse input into WM_VSCROLL messages for its parent.
// Range, page and position are kept in info_ and changed through set(); geometry() converts them
// to pixels for painting, hit testing and dragging. Clicks and drags do not change the position
// themselves: the parent answers a message by setting a new one. A press captures the mouse and
// starts either a repeat timer or a drag, and the release ends both.
constexpr TimerId repeatTimer = 1;
constexpr unsigned firstRepeatMs = 400;
constexpr unsigned repeatMs = 50;
constexpr int minimumThumb = 8;

// Gives nullptr for a window of another class as well as for a handle windowFromHandle cannot
// resolve, so the functions at the end of the file can reject both with one test.
ScrollBar* scrollBarOf(Hwnd hwnd) { return dynamic_cast<ScrollBar*>(windowFromHandle(hwnd)); }
}  // namespace

Hwnd ScrollBar::create(WindowSpec params) {
    // The second press of a quick pair then arrives as WM_LBUTTONDBLCLK, which handleMessage
    // treats like any other press.
    params.classStyle |= CS_DBLCLKS;
    if ((params.style & SBS_VERT) && (params.style & SBS_RIGHTALIGN)) {
        // The bar takes the system's width at the right edge of the
        // rectangle asked for, even an empty one.
        const int width = getSystemMetrics(SM_CXVSCROLL);
        // With x 100, width 50 and a system width of 17, the bar lands at x 133 and keeps its
        // right edge at 150.
        params.x += params.width - width;
        params.width = width;
    }
    return Window::create(params);
}

// The last position is the one where the final page just fits: range 0 to 99 with page 10 gives
// 90. Without a page it is nMax, and it never falls below nMin.
int ScrollBar::maxPosition() const {
    const int pageSpan = info_.nPage > 0 ? static_cast<int>(info_.nPage) - 1 : 0;
    return std::max(info_.nMin, info_.nMax - pageSpan);
}

// Range, page and position are taken in this order because each is limited by the ones before it.
// The result is the position after clamping: asking for 95 in the range 0 to 99 with page 10
// stores and returns 90.
int ScrollBar::set(const ScrollInfo& info, bool redraw) {
    if (info.fMask & SIF_RANGE) {
        info_.nMin = info.nMin;
        // A reversed range collapses to the single position nMin.
        info_.nMax = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE) {
        info_.nPage = std::min<UINT>(info.nPage, static_cast<UINT>(info_.nMax - info_.nMin + 1));
    }
    if (info.fMask & SIF_POS) info_.nPos = info.nPos;
    // Runs even without SIF_POS, since a new range or page can leave the old position outside.
    info_.nPos = std::clamp(info_.nPos, info_.nMin, maxPosition());
    // During a drag nTrackPos follows the mouse, and a position set by the parent must not
    // overwrite it.
    if (!tracking_) info_.nTrackPos = info_.nPos;
    if (redraw) invalidateRect(hwnd(), nullptr, true);
    return info_.nPos;
}

// For a 16 by 200 client, range 0 to 99 and page 25, the arrows take 16 each and leave a track of
// 168. The thumb is 168 * 25 / 100 = 42 high; position 30 of at most 75 moves it down by 126 * 30
// / 75 = 50, so it spans 66 to 108.
ScrollBar::Geometry ScrollBar::geometry(int position) const {
    const RECT client = getClientRect(hwnd());
    Geometry g;
    // On a very short bar each arrow gets half the height and the track shrinks to almost nothing.
    g.arrow = std::min(client.right, client.bottom / 2);
    g.trackTop = g.arrow;
    g.trackBottom = client.bottom - g.arrow;
    const int track = std::max(0, g.trackBottom - g.trackTop);
    const int range = info_.nMax - info_.nMin + 1;
    // Without a page size the thumb is as high as the bar is wide. The product is formed in 64
    // bits because a large range could overflow an int.
    int thumb = info_.nPage > 0 ? static_cast<int>(static_cast<long long>(track) * info_.nPage / std::max(1, range)) : client.right;
    // The lower limit is itself capped by the track, as std::clamp requires its bounds in order.
    thumb = std::clamp(thumb, std::min(minimumThumb, track), track);
    const int span = maxPosition() - info_.nMin;
    const int offset = span > 0 ? static_cast<int>(static_cast<long long>(track - thumb) * (position - info_.nMin) / span) : 0;
    g.thumbTop = g.trackTop + offset;
    g.thumbBottom = g.thumbTop + thumb;
    return g;
}

ScrollBar::Part ScrollBar::partAt(int y) const {
    const Geometry g = geometry(info_.nPos);
    const RECT client = getClientRect(hwnd());
    if (y < 0 || y >= client.bottom) return Part::None;
    if (y < g.trackTop) return Part::LineUp;
    if (y >= g.trackBottom) return Part::LineDown;
    if (y < g.thumbTop) return Part::PageUp;
    if (y >= g.thumbBottom) return Part::PageDown;
    return Part::Thumb;
}

// The parent handles the message before this returns, so the position may have changed or the
// window may be gone afterwards. The position shares wParam with the code and has 16 bits there;
// nTrackPos, read with SIF_TRACKPOS, holds the full value.
void ScrollBar::scroll(int code, int position) {
    sendMessage(getParent(hwnd()), WM_VSCROLL, makeWParam(code, position), static_cast<LPARAM>(hwnd()));
}

void ScrollBar::paint(Hdc dc) {
    const RECT client = getClientRect(hwnd());
    fillSolidRect(dc, &client, getSysColor(COLOR_SCROLLBAR));
    // While dragging, the thumb is drawn where the mouse put it, even if the parent leaves nPos
    // alone.
    const Geometry g = geometry(tracking_ ? info_.nTrackPos : info_.nPos);
    const RECT up{0, 0, client.right, g.arrow};
    const RECT down{0, g.trackBottom, client.right, client.bottom};
    drawFrameControl(dc, &up, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed_ == Part::LineUp ? DFCS_PUSHED : 0));
    drawFrameControl(dc, &down, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed_ == Part::LineDown ? DFCS_PUSHED : 0));
    const COLORREF glyph = isWindowEnabled(hwnd()) ? getSysColor(COLOR_BTNTEXT) : getSysColor(COLOR_GRAYTEXT);
    const int cx = client.right / 2;
    // Builds each arrow from four one-pixel rows: widths 1, 3, 5, 7 going up, and 7, 5, 3, 1 going
    // down.
    for (int i = 0; i < 4; ++i) {
        const RECT upLine{cx - i, g.arrow / 2 - 2 + i, cx + i + 1, g.arrow / 2 - 1 + i};
        const RECT downLine{cx - 3 + i, g.trackBottom + g.arrow / 2 - 1 + i, cx + 4 - i, g.trackBottom + g.arrow / 2 + i};
        fillSolidRect(dc, &upLine, glyph);
        fillSolidRect(dc, &downLine, glyph);
    }
    if (info_.nMax > info_.nMin && g.thumbBottom > g.thumbTop) {
        const RECT thumb{0, g.thumbTop, client.right, g.thumbBottom};
        drawFrameControl(dc, &thumb, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
}

LRESULT ScrollBar::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const Hwnd self = hwnd();
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const int y = yFromLParam(lParam);
        pressed_ = partAt(y);
        lastY_ = y;
        // With the capture, the release reaches the bar even when the pointer has left it.
        setCapture(self);
        switch (pressed_) {
        case Part::LineUp: scroll(SB_LINEUP); break;
        case Part::LineDown: scroll(SB_LINEDOWN); break;
        case Part::PageUp: scroll(SB_PAGEUP); break;
        case Part::PageDown: scroll(SB_PAGEDOWN); break;
        case Part::Thumb:
            tracking_ = true;
            info_.nTrackPos = info_.nPos;
            // Remembers where the thumb was gripped, so it does not jump to the pointer on the
            // first move.
            dragOffset_ = y - geometry(info_.nPos).thumbTop;
            break;
        case Part::None: break;
        }
        // The parent's handler has run by now and may have destroyed the window, hence the check
        // of the handle.
        if (pressed_ != Part::Thumb && pressed_ != Part::None && isWindow(self)) setTimer(self, repeatTimer, firstRepeatMs);
        invalidateRect(self, nullptr, true);
        return 0;
    }
    case WM_TIMER:
        if (wParam != repeatTimer) return 0;
        // Setting the same timer again replaces the long first delay with the short repeat
        // interval.
        setTimer(self, repeatTimer, repeatMs);
        // Paging goes on only while the pointer stays on that side of the thumb.
        if (partAt(lastY_) != pressed_) return 0;
        switch (pressed_) {
        case Part::LineUp: scroll(SB_LINEUP); break;
        case Part::LineDown: scroll(SB_LINEDOWN); break;
        case Part::PageUp: scroll(SB_PAGEUP); break;
        case Part::PageDown: scroll(SB_PAGEDOWN); break;
        default: break;
        }
        return 0;
    case WM_MOUSEMOVE: {
        // Kept up to date outside a drag too, because the repeat timer tests this position.
        lastY_ = yFromLParam(lParam);
        if (!tracking_) return 0;
        const Geometry g = geometry(info_.nPos);
        const int track = (g.trackBottom - g.trackTop) - (g.thumbBottom - g.thumbTop);
        const int span = maxPosition() - info_.nMin;
        const int top = std::clamp(lastY_ - dragOffset_ - g.trackTop, 0, std::max(0, track));
        // Reverses the calculation in geometry(), rounding to the nearest position. With 126
        // pixels of free track and a span of 75, offset 50 gives (3750 + 63) / 126 = 30; plain
        // truncation would give 29.
        const int position = track > 0 ? info_.nMin + static_cast<int>((static_cast<long long>(top) * span + track / 2) / track)
                                       : info_.nMin;
        if (position != info_.nTrackPos) {
            info_.nTrackPos = position;
            invalidateRect(self, nullptr, true);
            scroll(SB_THUMBTRACK, position);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (pressed_ == Part::None) return 0;
        killTimer(self, repeatTimer);
        if (tracking_) {
            // Cleared before the message, so that a position the parent sets in reply also updates
            // nTrackPos.
            tracking_ = false;
            scroll(SB_THUMBPOSITION, info_.nTrackPos);
        }
        pressed_ = Part::None;
        // The parent may have moved the capture elsewhere during the messages; only the bar's own
        // is released.
        if (getCapture() == self) releaseCapture();
        if (isWindow(self)) {
            scroll(SB_ENDSCROLL);
            invalidateRect(self, nullptr, true);
        }
        return 0;
    case SBM_SETSCROLLINFO:
        return lParam != 0 ? set(*reinterpret_cast<const ScrollInfo*>(lParam), wParam != 0) : 0;
    case SBM_GETSCROLLINFO: {
        if (lParam == 0) return 0;
        auto& out = *reinterpret_cast<ScrollInfo*>(lParam);
        // The caller's mask selects what is filled in; the other fields keep their values.
        const UINT mask = out.fMask;
        if (mask & SIF_RANGE) {
            out.nMin = info_.nMin;
            out.nMax = info_.nMax;
        }
        if (mask & SIF_PAGE) out.nPage = info_.nPage;
        if (mask & SIF_POS) out.nPos = info_.nPos;
        if (mask & SIF_TRACKPOS) out.nTrackPos = info_.nTrackPos;
        return 1;
    }
    case SBM_SETPOS: {
        // This message answers with the previous position, whereas set() returns the new one.
        const int old = info_.nPos;
        ScrollInfo info;
        info.fMask = SIF_POS;
        // Going through a signed type keeps negative positions intact.
        info.nPos = static_cast<int>(static_cast<std::intptr_t>(wParam));
        set(info, lParam != 0);
        return old;
    }
    case SBM_GETPOS:
        return info_.nPos;
    case SBM_SETRANGE: {
        ScrollInfo info;
        info.fMask = SIF_RANGE;
        info.nMin = static_cast<int>(static_cast<std::intptr_t>(wParam));
        info.nMax = static_cast<int>(lParam);
        set(info, true);
        return info_.nPos;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PaintInfo info;
        // A nonzero wParam is a device context to draw into, and then beginPaint and endPaint are
        // both left out.
        const Hdc dc = wParam != 0 ? static_cast<Hdc>(wParam) : beginPaint(self, info);
        paint(dc);
        if (wParam == 0) endPaint(self, info);
        return 0;
    }
    default:
        return defaultProc(message, wParam, lParam);
    }
}

int setScrollInfo(Hwnd hwnd, int bar, const ScrollInfo& info, bool redraw) {
    if (bar != SB_CTL) return 0;
    ScrollBar* scrollBar = scrollBarOf(hwnd);
    return scrollBar != nullptr ? scrollBar->set(info, redraw) : 0;
}

// The caller must set info.fMask beforehand, as it decides which fields are written.
bool getScrollInfo(Hwnd hwnd, int bar, ScrollInfo& info) {
    if (bar != SB_CTL || scrollBarOf(hwnd) == nullptr) return false;
    return sendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

// Returns the position before the change; 0 also stands for a handle that is no scroll bar.
int setScrollPos(Hwnd hwnd, int bar, int position, bool redraw) {
    if (bar != SB_CTL || scrollBarOf(hwnd) == nullptr) return 0;
    return static_cast<int>(sendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(position), redraw ? 1 : 0));
}

int getScrollPos(Hwnd hwnd, int bar) {
    if (bar != SB_CTL || scrollBarOf(hwnd) == nullptr) return 0;
    return static_cast<int>(sendMessage(hwnd, SBM_GETPOS, 0, 0));
}

}  // namespace platform
