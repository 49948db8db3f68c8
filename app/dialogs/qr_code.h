#pragma once
// A QR code of a short text (an address for a phone's camera), as the grid
// of its modules, and the window that draws it big enough to scan off a
// screen: whole pixels per module, black on white, with the quiet zone
// of four modules that readers need around it.

#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace corvane {

struct QrModules {
    int Size = 0;            // modules per side
    std::vector<bool> Dark;  // row by row, Size * Size of them

    bool dark(int x, int y) const { return Dark[static_cast<std::size_t>(y * Size + x)]; }
};

// The code of text at error correction level M, the smallest version that
// holds it; nothing when the text is empty or too long for any.
std::optional<QrModules> qrCodeOf(const std::string& text);

// The modules plus the quiet zone on each side.
inline constexpr int kQrQuietZone = 4;

// A child window that shows the code of its window text, centred on white;
// the dialog's face while the text is empty.
class CQrCodeView : public platform::Window {
public:
    platform::Hwnd create(platform::Hwnd parent, int id);
    // Shows the code of text (and keeps it as the window text).
    void show(const std::string& text);
    const std::optional<QrModules>& modules() const { return modules_; }

    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    void onPaint();

    std::optional<QrModules> modules_;
};

}  // namespace corvane
