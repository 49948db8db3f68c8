#pragma once
// The main window's buttons: the server button at the top, "&Options" and
// "&Help" at the bottom, and between them one row per menu plug-in, a name
// button (which can be dragged onto another row to move the plug-in there)
// and an on/off button. The window decides how each is drawn; the graphics
// plug-in draws it and places it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/custom_button.h"
#include "menu/menu_tree.h"

namespace corvane {

// Control ids of the main window (WM_COMMAND identifiers of its buttons).
namespace Command {
enum : uint32_t {
    Options = 101,
    Help = 104,
    ServerToggle = 2005,
    FirstNameButton = 3000,  // + row
    FirstSwitchButton = 4000,  // + row
};
}

// The button colours of the program (light, and the stronger one added while hot).
namespace ButtonColour {
inline constexpr uint32_t kLightBlue = 0xFFCCCC, kBlue = 0xFF3333;
inline constexpr uint32_t kLightRed = 0xCCCCFF, kRed = 0x3333FF;
inline constexpr uint32_t kLightGreen = 0xCCFFCC, kGreen = 0x33FF33;
inline constexpr uint32_t kDarkGrey = 0x333333, kGrey = 0x666666;
inline constexpr uint32_t kWhite = 0xFFFFFF;
}  // namespace ButtonColour

// How the main window wants its buttons drawn; hot decides the colour list.
ButtonLook neutralButtonLook(const std::string& caption, bool hot);
ButtonLook serverButtonLook(bool active, const std::string& portText, bool hot);
// A row's name button: green or red by the plug-in's switch while one of its
// options is on; dark grey with " <All items disabled>" when all are off,
// with " <EMPTY>" when it has none.
ButtonLook nameButtonLook(const MenuPlugin& plugin, bool hot);
// A row's on/off button: the "on" or the "off" icon.
ButtonLook switchButtonLook(const MenuPlugin& plugin, bool hot);

// The rows' buttons: slots 0 .. n-1, made in load order; the plug-in shown
// in row i is whichever is i-th in the window's ordered plug-in list.
class PluginRows {
public:
    PluginRows() = default;
    ~PluginRows() { clear(); }
    PluginRows(const PluginRows&) = delete;
    PluginRows& operator=(const PluginRows&) = delete;

    // Makes the next row's name and on/off buttons (ids 3000 + n and
    // 4000 + n, both captioned with the plug-in's name, empty rectangles)
    // as children of parent.
    void add(platform::Hwnd parent, const MenuPlugin& plugin);
    std::size_t size() const { return names_.size(); }
    CCustomButton& nameButton(std::size_t row) const { return *names_.at(row); }
    CCustomButton& switchButton(std::size_t row) const { return *switches_.at(row); }

    // The row of a control id (3000 + i or 4000 + i); nothing for other ids.
    std::optional<std::size_t> rowOfName(int id) const;
    std::optional<std::size_t> rowOfSwitch(int id) const;

    // A name button dragged to a screen point: the dragged plug-in moves into
    // the row under the point and those in between move one row towards
    // where it came from; the drag goes on from the new row. False, and
    // nothing changed, when source is no name button of these rows or the
    // point lies on no other row.
    bool drag(MenuList& menus, const CCustomButton* source, platform::POINT screen);

    void repaintRow(std::size_t row) const;

    // Destroys the buttons' windows and deletes them.
    void clear();

private:
    std::vector<std::unique_ptr<CCustomButton>> names_;
    std::vector<std::unique_ptr<CCustomButton>> switches_;
};

}  // namespace corvane
