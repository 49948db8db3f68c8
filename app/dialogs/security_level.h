#pragma once
// The security row of the option editor and the menu editor: an "All user
// access" check box and a field holding the level a phone user needs. The
// level is stored at once, in the record or menu the row belongs to: the
// field's digits give the level, negated while every user may use it, so
// that clearing the box again brings the same level back.

#include <cstdint>
#include <string>

#include "app/dialogs/custom_edit.h"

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

// The check box's part: a field of a level that no longer applies is
// disabled and greyed; otherwise it is enabled with the window colour.
void showLevelApplies(CCustomEdit& field, bool allUsers);

// Reads the field, stores the level into stored (negated when allUsers) and
// puts the reduced text back. With keepCaret (the user is typing) the
// caret stays among the digits it was among; when nothing was left, the
// shown "0" is selected, so that the next digit typed replaces it.
void storeLevel(CCustomEdit& field, bool allUsers, int32_t& stored, bool keepCaret);

}  // namespace corvane
