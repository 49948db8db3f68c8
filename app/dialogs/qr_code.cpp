#include "app/dialogs/qr_code.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>

#include "platform/drawing.h"
#include "platform/gui.h"

namespace corvane {

using namespace platform;

std::optional<QrModules> qrCodeOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // Version 0: the smallest that holds the text; case-sensitive 8-bit data.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1),
                                                         &QRcode_free);
    if (!code || code->width <= 0) return std::nullopt;
    QrModules modules;
    modules.Size = code->width;
    modules.Dark.resize(static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width));
    for (std::size_t i = 0; i < modules.Dark.size(); ++i) modules.Dark[i] = (code->data[i] & 1) != 0;
    return modules;
}

Hwnd CQrCodeView::create(Hwnd parent, int id) {
    WindowSpec params;
    params.style = WS_CHILD | WS_VISIBLE;
    params.parent = parent;
    params.id = id;
    return Window::create(params);
}

void CQrCodeView::show(const std::string& text) {
    modules_ = qrCodeOf(text);
    setWindowText(hwnd(), text);
    invalidateRect(hwnd(), nullptr, true);
}

void CQrCodeView::onPaint() {
    PaintInfo paint;
    const Hdc dc = beginPaint(hwnd(), paint);
    const RECT client = getClientRect(hwnd());
    // Without a code the place stays empty, the page's face, rather than a
    // white square that looks like a code that failed to show.
    const Hbrush background = createSolidBrush(modules_ ? 0xFFFFFF : getSysColor(COLOR_BTNFACE));
    fillRect(dc, &client, background);
    deleteObject(background);
    if (modules_) {
        // Whole pixels per module: a blurred edge is what makes a code on a
        // screen hard to read.
        const int side = modules_->Size + 2 * kQrQuietZone;
        const int module = std::max(1, std::min(client.right - client.left, client.bottom - client.top) / side);
        const int left = (client.right - client.left - module * modules_->Size) / 2;
        const int top = (client.bottom - client.top - module * modules_->Size) / 2;
        const Hbrush black = createSolidBrush(0x000000);
        for (int y = 0; y < modules_->Size; ++y) {
            for (int x = 0; x < modules_->Size; ++x) {
                if (!modules_->dark(x, y)) continue;
                const RECT cell{left + x * module, top + y * module, left + (x + 1) * module, top + (y + 1) * module};
                fillRect(dc, &cell, black);
            }
        }
        deleteObject(black);
    }
    endPaint(hwnd(), paint);
}

LRESULT CQrCodeView::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        onPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint covers the whole window
    case WM_SIZE:
        invalidateRect(hwnd(), nullptr, true);
        break;
    default:
        break;
    }
    return defaultProc(message, wParam, lParam);
}

}  // namespace corvane
