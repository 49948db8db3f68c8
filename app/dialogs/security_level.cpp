#include "app/dialogs/security_level.h"

#include <algorithm>
#include <limits>

#include "platform/drawing.h"
#include "platform/gui.h"
#include "platform/messaging.h"

namespace corvane {

using namespace platform;

LevelText levelFromText(const std::string& text, int caret) {
    std::string digits;
    int digitsBeforeCaret = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') continue;
        digits += text[i];
        if (static_cast<int>(i) < caret) ++digitsBeforeCaret;
    }
    // Leading zeros say nothing; the caret moves left by those before it.
    std::size_t zeros = std::min(digits.find_first_not_of('0'), digits.size());
    if (zeros > 0 && zeros == digits.size()) --zeros;  // a level of 0 keeps its one zero
    digits.erase(0, zeros);
    digitsBeforeCaret = std::max(0, digitsBeforeCaret - static_cast<int>(zeros));

    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    for (char digit : digits) {
        value = std::min<int64_t>(value * 10 + (digit - '0'), kLargest);
    }
    LevelText result;
    result.level = static_cast<int32_t>(value);
    result.text = std::to_string(result.level);
    result.caret = std::min(digitsBeforeCaret, static_cast<int>(result.text.size()));
    return result;
}

std::string levelFieldText(int32_t stored) {
    // The magnitude of the smallest 32-bit value does not fit a 32-bit value.
    return std::to_string(stored < 0 ? -static_cast<int64_t>(stored) : static_cast<int64_t>(stored));
}

void showLevelApplies(CCustomEdit& field, bool allUsers) {
    const Hwnd hwnd = field.hwnd();
    enableWindow(hwnd, !allUsers);
    if (allUsers) {
        sendMessage(hwnd, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(kNoLevelFieldColour));
    } else {
        sendMessage(hwnd, EM_SETBKGNDCOLOR, 1, 0);  // the system window colour
    }
}

void storeLevel(CCustomEdit& field, bool allUsers, int32_t& stored, bool keepCaret) {
    const Hwnd hwnd = field.hwnd();
    DWORD start = 0;
    DWORD end = 0;
    sendMessage(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::string typed = getWindowText(hwnd);
    const LevelText reduced = levelFromText(typed, static_cast<int>(end));
    stored = allUsers ? -reduced.level : reduced.level;
    // Setting the same text again would only move the caret.
    if (typed != reduced.text) setWindowText(hwnd, reduced.text);
    if (!keepCaret) return;
    const bool emptied = reduced.level == 0 && typed.find('0') == std::string::npos;
    if (emptied) {
        sendMessage(hwnd, EM_SETSEL, 0, -1);
    } else {
        sendMessage(hwnd, EM_SETSEL, static_cast<WPARAM>(reduced.caret), reduced.caret);
    }
}

}  // namespace corvane
