// System colours and metrics: the classic Windows scheme and sizes, fixed,
// so that every machine draws the program's frames and buttons alike.

#include <QGuiApplication>
#include <QScreen>

#include <array>

#include "platform/drawing.h"

namespace platform {

COLORREF getSysColor(int index)
{
    // The classic scheme's values, by index; index 25 has no colour.
    static constexpr std::array<COLORREF, 31> classic = {
        RGB(212, 208, 200),  // 0 scroll bar
        RGB(58, 110, 165),   // 1 desktop background
        RGB(10, 36, 106),    // 2 active caption
        RGB(128, 128, 128),  // 3 inactive caption
        RGB(212, 208, 200),  // 4 menu
        RGB(255, 255, 255),  // 5 window
        RGB(0, 0, 0),        // 6 window frame
        RGB(0, 0, 0),        // 7 menu text
        RGB(0, 0, 0),        // 8 window text
        RGB(255, 255, 255),  // 9 caption text
        RGB(212, 208, 200),  // 10 active border
        RGB(212, 208, 200),  // 11 inactive border
        RGB(128, 128, 128),  // 12 application workspace
        RGB(10, 36, 106),    // 13 highlight
        RGB(255, 255, 255),  // 14 highlight text
        RGB(212, 208, 200),  // 15 button face
        RGB(128, 128, 128),  // 16 button shadow
        RGB(128, 128, 128),  // 17 grey text
        RGB(0, 0, 0),        // 18 button text
        RGB(212, 208, 200),  // 19 inactive caption text
        RGB(255, 255, 255),  // 20 button highlight
        RGB(64, 64, 64),     // 21 3-D dark shadow
        RGB(212, 208, 200),  // 22 3-D light
        RGB(0, 0, 0),        // 23 tooltip text
        RGB(255, 255, 225),  // 24 tooltip background
        RGB(0, 0, 0),        // 25 unused
        RGB(0, 0, 128),      // 26 hot-tracked item
        RGB(166, 202, 240),  // 27 active caption gradient end
        RGB(192, 192, 192),  // 28 inactive caption gradient end
        RGB(10, 36, 106),    // 29 menu highlight
        RGB(212, 208, 200),  // 30 menu bar
    };
    if (index < 0 || index >= static_cast<int>(classic.size()) || index == 25) {
        return 0;
    }
    return classic[static_cast<std::size_t>(index)];
}

int getSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        const QScreen* screen = app != nullptr ? QGuiApplication::primaryScreen() : nullptr;
        if (screen == nullptr) {
            return index == SM_CXSCREEN ? 1024 : 768;
        }
        return index == SM_CXSCREEN ? screen->geometry().width() : screen->geometry().height();
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 16;
    case SM_CYCAPTION:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CYMENU:
        return 19;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;  // a caption button: the caption height less its one-pixel border
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}

}  // namespace platform
