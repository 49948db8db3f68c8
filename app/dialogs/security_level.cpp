/*
 * Reduces the text typed in a level field to a 32-bit level and keeps it in the caller's record as
 * it changes. create() makes the controls, show() binds them to a record, and from then on
 * onCommand() leads clicks and edits to store(), the one place that writes the record. Correcting
 * the field's text changes it once more, so storing_ is set meanwhile and onFieldChanged() ignores
 * that change. The record is held by pointer and must outlive its use by the row.
 */
#include "app/dialogs/security_level.h"

#include <algorithm>
#include <limits>

#include "app/skin/graphics_host.h"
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
    // For "000" the search finds nothing and the minimum gives 3; one less is erased, which leaves
    // "0". Text without digits gives 0 here and stays empty.
    if (zeros > 0 && zeros == digits.size()) --zeros;  // a level of 0 keeps its one zero
    digits.erase(0, zeros);
    // "0a12" with the caret at 3 has two digits before it; the leading zero goes, so the caret
    // stands at 1 in "12".
    digitsBeforeCaret = std::max(0, digitsBeforeCaret - static_cast<int>(zeros));

    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    for (char digit : digits) {
        // Capping at each step, not at the end, keeps the product within 64 bits however many
        // digits there are.
        value = std::min<int64_t>(value * 10 + (digit - '0'), kLargest);
    }
    LevelText result;
    result.level = static_cast<int32_t>(value);
    result.text = std::to_string(result.level);
    // The cap can shorten the text: eleven nines become 2147483647, and a caret after the eleventh
    // moves to 10.
    result.caret = std::min(digitsBeforeCaret, static_cast<int>(result.text.size()));
    return result;
}

std::string levelFieldText(int32_t stored) {
    // The magnitude of the smallest 32-bit value does not fit a 32-bit value.
    return std::to_string(stored < 0 ? -static_cast<int64_t>(stored) : static_cast<int64_t>(stored));
}

void SecurityRow::create(Hwnd parent, const GraphicsHost& graphics) {
    constexpr RECT noRoom{0, 0, 0, 0};
    box_.create(childWindowAt(parent, kAllUsers, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, noRoom,
                              "All user access"));
    label_.create(childWindowAt(parent, -1, WS_CHILD | WS_VISIBLE, noRoom, "Required security"));
    field_.create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, noRoom, parent, kLevelField);
    graphics.setWindowFont(static_cast<CvHandle>(box_.hwnd()));
    graphics.setWindowFont(static_cast<CvHandle>(label_.hwnd()));
}

void SecurityRow::show(int32_t& stored) {
    sendMessage(box_.hwnd(), BM_SETCHECK, stored < 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    setWindowText(field_.hwnd(), levelFieldText(stored));
    // At the first show the pointer is still null while the field is filled, so that change stores
    // nothing.
    stored_ = &stored;
    onBoxClicked();
}

bool SecurityRow::onCommand(WPARAM wParam) {
    switch (loWord(wParam)) {
    case kAllUsers:
        if (hiWord(wParam) == BN_CLICKED) onBoxClicked();
        return true;
    case kLevelField:
        if (hiWord(wParam) == EN_CHANGE) onFieldChanged();
        return true;
    default:
        return false;
    }
}

bool SecurityRow::allUsers() const { return sendMessage(box_.hwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SecurityRow::onBoxClicked() {
    if (stored_ == nullptr) return;
    const Hwnd hwnd = field_.hwnd();
    const bool everyone = allUsers();
    enableWindow(hwnd, !everyone);
    if (everyone) {
        sendMessage(hwnd, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(kNoLevelFieldColour));
    } else {
        sendMessage(hwnd, EM_SETBKGNDCOLOR, 1, 0);  // the system window colour
    }
    store(false);
}

void SecurityRow::onFieldChanged() {
    if (stored_ == nullptr || storing_) return;
    store(true);
}

void SecurityRow::store(bool keepCaret) {
    const Hwnd hwnd = field_.hwnd();
    storing_ = true;
    DWORD start = 0;
    DWORD end = 0;
    // Read before the text is set, which would move the caret; the end of a selection counts as
    // the caret.
    sendMessage(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::string typed = getWindowText(hwnd);
    const LevelText reduced = levelFromText(typed, static_cast<int>(end));
    *stored_ = allUsers() ? -reduced.level : reduced.level;
    // Setting the same text again would only move the caret.
    if (typed != reduced.text) setWindowText(hwnd, reduced.text);
    if (keepCaret) {
        // A level of 0 from text without a zero means that no digit was left; a typed "0" keeps
        // its plain caret.
        const bool emptied = reduced.level == 0 && typed.find('0') == std::string::npos;
        if (emptied) {
            sendMessage(hwnd, EM_SETSEL, 0, -1);
        } else {
            sendMessage(hwnd, EM_SETSEL, static_cast<WPARAM>(reduced.caret), reduced.caret);
        }
    }
    storing_ = false;
}

}  // namespace corvane
