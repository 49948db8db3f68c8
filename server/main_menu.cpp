#include "server/main_menu.h"

#include <algorithm>

#include "server/wml.h"

namespace corvane {

namespace {

// Phone texts and submenus are not consulted here: a menu whose only usable
// options have empty submenus is still listed.
bool isListed(const MenuPlugin& menu, int32_t userLevel) {
    if (!menuIsOpen(menu, userLevel)) return false;
    return std::any_of(menu.Options.begin(), menu.Options.end(), [userLevel](const auto& option) {
        return option->Active && mayUse(option->SecurityRequired, userLevel);
    });
}

}  // namespace

std::string mainMenuCard(const ParsedRequest& request, const MenuList& menus, bool singleUserMode) {
    std::string deck;
    appendMainMenuCard(deck, request, menus, singleUserMode);
    return deck;
}

void appendMainMenuCard(std::string& deck, const ParsedRequest& request, const MenuList& menus, bool singleUserMode) {
    appendWmlPrologue(deck);
    deck += "<card id=\"Main\" title=\"Corvane\" newcontext=\"false\">\n<p align=\"center\">\n<b>Corvane</b>";
    deck += "</p><p align=\"center\"><img src=\"/Images/Logo.img\" alt=\"\"/>";
    deck += "</p><p><select name=\"operation\" title=\"\">\n";
    if (request.User != nullptr) {
        for (const auto& menu : menus) {
            if (!isListed(*menu, request.User->Security)) continue;
            deck += "<option value=\"";
            appendEscapedWml(deck, menu->MenuName);
            deck += "\">";
            appendEscapedWml(deck, menu->MenuName);
            deck += "</option>\n";
        }
    }
    deck += "<option value=\"Logout\">Log out ";
    if (!singleUserMode && request.User != nullptr) appendEscapedWml(deck, request.User->Name);
    deck += "</option>";
    deck += "</select><do type=\"accept\" label=\"Next\">\n";
    appendGo(deck, "/$(operation)/", request);
    deck += "</do>\n</p></card></wml>";
}

}  // namespace corvane
