#pragma once
// Whether every text of a window can be read whole: each label, check box,
// button caption, tab, list row and title measured in the font it is drawn
// with, against the box it is drawn in, wrapped where the control wraps.
// A text that does not fit is reported with its window and control, so that
// a layout or font that cuts a label off fails the test that looks.

#include <string>
#include <vector>

#include "app/skin/graphics_host.h"
#include "platform/gui_types.h"

namespace corvane::text_fit {

struct CutText {
    std::string window;   // the top-level window's title (and the page, on a property sheet)
    std::string control;  // what the control is and its id
    std::string text;
    platform::SIZE needed{};  // what the text takes, wrapped as drawn
    platform::SIZE room{};    // what its box leaves for it
};

std::string describe(const CutText& cut);
std::string describe(const std::vector<CutText>& cuts);

// Every visible text of window and its visible descendants that does not
// fit. Owner-drawn buttons are asked to paint themselves once, through
// graphics (which must be the host the window draws its buttons with), to
// learn the caption and style they are drawn with; a button that does not
// draw through it is reported too.
std::vector<CutText> cutTexts(platform::Hwnd window, GraphicsHost& graphics);

}  // namespace corvane::text_fit
