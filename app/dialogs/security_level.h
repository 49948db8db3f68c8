#pragma once
// The security row of the option editor and the menu editor: an "All user
// access" check box and a field holding the level a phone user needs. The
// level is stored at once, in the record or menu the row belongs to: the
// field's digits give the level, negated while every user may use it, so
// that clearing the box again brings the same level back.

#include <cstdint>
#include <string>

#include "app/dialogs/custom_edit.h"
#include "platform/controls.h"

namespace corvane {

// The background of the field while every user has access (it is disabled then).
inline constexpr platform::COLORREF kNoLevelFieldColour = 0xCCCCCC;

// What a level field's text comes to.
struct LevelText {
    int32_t level = 0;   // the value of the digits, 0 for none
    std::string text;    // the level in decimal, as the field shows it
    int caret = 0;       // where the caret goes in text
};

// Keeps only the decimal digits of text; their value is the level (0 when
// none are left, and at most the largest 32-bit level for more digits than
// a level has). caret is where the caret stood in text; in the result it
// stands after the same digits it followed, so typing goes on where it was.
LevelText levelFromText(const std::string& text, int caret);

// The text a level field shows for a stored level: its magnitude.
std::string levelFieldText(int32_t stored);

class GraphicsHost;

// The row's three controls in a dialog. Until show() names where the level
// is stored, changes of the field store nothing.
class SecurityRow {
public:
    static constexpr int kAllUsers = 102;
    static constexpr int kLevelField = 103;

    // Makes the "All user access" check box, the "Required security" label
    // and the level field in parent, without room yet; the box and the label
    // get the skin's window font.
    void create(platform::Hwnd parent, const GraphicsHost& graphics);

    // Shows the level stored (the box checked for a negative one, the field
    // its magnitude), applies the box to the field, and from now on keeps
    // every change in stored.
    void show(int32_t& stored);

    // The check box was clicked: a level that no longer applies greys its
    // field; the field's digits are stored, negated while every user may use it.
    void onBoxClicked();
    // The field's text changed: stored at once, the caret staying among the
    // digits it was among (with nothing left, the "0" shown is selected, so
    // that the next digit typed replaces it).
    void onFieldChanged();

    // A WM_COMMAND of the dialog: the box's click and the field's changes
    // are the row's. True when the command was one of its controls'.
    bool onCommand(platform::WPARAM wParam);

    platform::Hwnd box() const { return box_.hwnd(); }
    platform::Hwnd label() const { return label_.hwnd(); }
    platform::Hwnd field() const { return field_.hwnd(); }
    CCustomEdit& levelField() { return field_; }

private:
    bool allUsers() const;
    void store(bool keepCaret);

    platform::Button box_;
    platform::StaticLabel label_;
    CCustomEdit field_;
    int32_t* stored_ = nullptr;
    bool storing_ = false;  // the field is being corrected, which changes it once more
};

}  // namespace corvane
