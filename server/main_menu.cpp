/*
 * Writes the main menu deck by filtering the menus by the user's level and turning each remaining
 * one into a selection entry. The chosen entry's value becomes the path of the next request, so
 * menu names serve both as labels and as addresses. The log-out entry is written outside the
 * filter and is therefore present even without a user.
 */
#include "server/main_menu.h"

#include <algorithm>

#include "server/wml.h"

namespace corvane {

// Phone texts and submenus are not consulted here: a menu whose only usable
// options have empty submenus is still listed.
bool isListedOnMainMenu(const MenuPlugin& menu, const ParsedRequest& request) {
    // Must come first, because the level is read through this pointer.
    if (request.User == nullptr) return false;
    const int32_t userLevel = request.User->Security;
    if (!menuIsOpen(menu, userLevel)) return false;
    return std::any_of(menu.Options.begin(), menu.Options.end(), [userLevel](const auto& option) {
        return option->Active && mayUse(option->SecurityRequired, userLevel);
    });
}

// The result is a view of the user record's name, so it must be used while that record lives. It
// is empty where there is no name to show.
std::string_view logOutName(const ParsedRequest& request, bool singleUserMode) {
    if (singleUserMode || request.User == nullptr) return {};
    return request.User->Name;
}

std::string mainMenuCard(const ParsedRequest& request, const MenuList& menus, bool singleUserMode) {
    std::string deck;
    appendMainMenuCard(deck, request, menus, singleUserMode);
    return deck;
}

void appendMainMenuCard(std::string& deck, const ParsedRequest& request, const MenuList& menus, bool singleUserMode) {
    appendWmlPrologue(deck);
    deck +=
        "<card id=\"Main\" title=\"Corvane\" newcontext=\"false\">\n<p align=\"center\">\n<b>Corvane</b>"
        "</p><p align=\"center\"><img src=\"/Images/Logo.img\" alt=\"\"/>"
        "</p><p><select name=\"operation\" title=\"\">\n";
    for (const auto& menu : menus) {
        if (!isListedOnMainMenu(*menu, request)) continue;
        deck += "<option value=\"";
        appendEscapedWml(deck, menu->MenuName);
        deck += "\">";
        appendEscapedWml(deck, menu->MenuName);
        deck += "</option>\n";
    }
    deck += "<option value=\"Logout\">Log out ";
    appendEscapedWml(deck, logOutName(request, singleUserMode));
    deck += "</option></select><do type=\"accept\" label=\"Next\">\n";
    // The phone replaces $(operation) with the picked value: a menu named Music leads to /Music/,
    // the last entry to /Logout/.
    appendGo(deck, "/$(operation)/", request);
    deck += "</do>\n</p></card></wml>";
}

}  // namespace corvane
