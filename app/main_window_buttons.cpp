/*
 * Decides how the main window's buttons look and keeps the pair of buttons of each plug-in row.
 * The look functions work out caption, style and colours from the state passed in at each call, so
 * a changed plug-in needs only a repaint. PluginRows ties buttons to plug-ins by position alone: a
 * drag renumbers and sorts the plug-ins while the buttons keep their places and ids. names_ and
 * switches_ grow and are emptied together, so one row number serves both.
 */
#include "app/main_window_buttons.h"

#include <algorithm>

#include "app/status_texts.h"
#include "platform/gui.h"

namespace corvane {

using namespace platform;

namespace {

ButtonLook look(std::string caption, int32_t style, uint32_t light, uint32_t strong, bool hot) {
    ButtonLook made;
    made.caption = std::move(caption);
    made.style = style;
    made.colours = buttonColours(light, strong, hot);
    return made;
}

bool hasActiveOption(const MenuPlugin& plugin) {
    return std::any_of(plugin.Options.begin(), plugin.Options.end(),
                       [](const auto& option) { return option->Active != 0; });
}

}  // namespace

ButtonLook neutralButtonLook(const std::string& caption, bool hot) {
    return look(caption, CV_BUTTON_TEXT, ButtonColour::kLightBlue, ButtonColour::kBlue, hot);
}

ButtonLook serverButtonLook(bool active, const std::string& portText, bool hot) {
    // A running server shares the blue of the neutral buttons; only a stopped one stands out in
    // red.
    if (active) return neutralButtonLook(serverCaption(true, portText), hot);
    return look(serverCaption(false, portText), CV_BUTTON_TEXT, ButtonColour::kLightRed, ButtonColour::kRed, hot);
}

ButtonLook nameButtonLook(const MenuPlugin& plugin, bool hot) {
    if (hasActiveOption(plugin)) {
        // The switch counts only once some option is on; with all options off, even a plug-in
        // switched on is shown grey.
        return plugin.Active ? look(plugin.Name, CV_BUTTON_TEXT, ButtonColour::kLightGreen, ButtonColour::kGreen, hot)
                             : look(plugin.Name, CV_BUTTON_TEXT, ButtonColour::kLightRed, ButtonColour::kRed, hot);
    }
    // Nothing of it reaches a phone, whatever its switch says.
    const char* why = plugin.Options.empty() ? " <EMPTY>" : " <All items disabled>";
    ButtonLook grey = look(plugin.Name + why, CV_BUTTON_TEXT, ButtonColour::kDarkGrey, ButtonColour::kGrey, hot);
    grey.textColour = ButtonColour::kWhite;
    return grey;
}

ButtonLook switchButtonLook(const MenuPlugin& plugin, bool hot) {
    return plugin.Active ? look(plugin.Name, CV_BUTTON_ON, ButtonColour::kLightGreen, ButtonColour::kGreen, hot)
                         : look(plugin.Name, CV_BUTTON_OFF, ButtonColour::kLightRed, ButtonColour::kRed, hot);
}

void PluginRows::add(Hwnd parent, const MenuPlugin& plugin) {
    const RECT empty{};
    auto name = std::make_unique<CCustomButton>();
    // The id uses the count before the button is appended, so the first row gets 3000 and the
    // second 3001.
    name->create(plugin.Name, CCustomButton::kDialogStyle, empty, parent,
                 static_cast<int>(Command::FirstNameButton + names_.size()));
    names_.push_back(std::move(name));
    auto onOff = std::make_unique<CCustomButton>();
    onOff->create(plugin.Name, CCustomButton::kDialogStyle, empty, parent,
                  static_cast<int>(Command::FirstSwitchButton + switches_.size()));
    switches_.push_back(std::move(onOff));
}

std::optional<std::size_t> PluginRows::rowOfName(int id) const {
    if (id < static_cast<int>(Command::FirstNameButton)) return std::nullopt;
    // An id from the switch range falls out at the next check: 4000 gives row 1000, past the end
    // while there are no more than 1000 rows.
    const auto row = static_cast<std::size_t>(id - static_cast<int>(Command::FirstNameButton));
    if (row >= names_.size()) return std::nullopt;
    return row;
}

std::optional<std::size_t> PluginRows::rowOfSwitch(int id) const {
    if (id < static_cast<int>(Command::FirstSwitchButton)) return std::nullopt;
    const auto row = static_cast<std::size_t>(id - static_cast<int>(Command::FirstSwitchButton));
    if (row >= switches_.size()) return std::nullopt;
    return row;
}

// Expects menus in row order with each Index equal to its position, since the dragged plug-in gets
// an absolute number and the others are shifted by one. Dragging A from row 0 to row 2 in A B C D
// gives A 2, C 1 and B 0, and the sort makes it B C A D.
bool PluginRows::drag(MenuList& menus, const CCustomButton* source, POINT screen) {
    std::optional<std::size_t> from;
    std::optional<std::size_t> to;
    for (std::size_t row = 0; row < names_.size() && row < menus.size(); ++row) {
        if (names_[row].get() == source) {
            // The source's own rectangle is not tested, so a pointer still over it yields no
            // target and nothing moves.
            from = row;
        } else if (ptInRect(getWindowRect(names_[row]->hwnd()), screen)) {
            to = row;  // the last one that holds the point
        }
    }
    if (!from || !to) return false;

    menus[*from]->Index = static_cast<int32_t>(*to);
    // The button stays in its old row while the plug-in leaves it, so the press is ended here and
    // taken up by the target row's button below.
    names_[*from]->ReleasePress();
    repaintRow(*from);
    // From the target towards the source, each plug-in in between moves one
    // row towards the source.
    if (*to > *from) {
        for (std::size_t row = *to; row > *from; --row) {
            menus[row]->Index -= 1;
            repaintRow(row);
        }
    } else {
        for (std::size_t row = *to; row < *from; ++row) {
            menus[row]->Index += 1;
            repaintRow(row);
        }
    }
    // The press goes on in the new row without arming it: letting go there clicks nothing.
    names_[*to]->StartPress(false);
    // Must come last: the loops above reach the plug-ins by their old positions, which sorting
    // changes.
    sortMenus(menus);
    return true;
}

void PluginRows::repaintRow(std::size_t row) const {
    invalidateRect(switches_.at(row)->hwnd(), nullptr, true);
    invalidateRect(names_.at(row)->hwnd(), nullptr, true);
}

void PluginRows::clear() {
    for (auto* list : {&names_, &switches_}) {
        for (auto& button : *list) {
            // A button whose window is already gone has no handle left and is only deleted. The
            // destructor runs this too; after an earlier call it finds both lists empty.
            if (button->hwnd() != 0) button->destroy();
        }
        list->clear();
    }
}

}  // namespace corvane
