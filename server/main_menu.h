#pragma once
// The main menu card: the first page a logged-in phone sees, listing the
// menus its user may open and the entry to log out.

#include <string>
#include <string_view>

#include "menu/menu_tree.h"
#include "server/parsed_request.h"

namespace corvane {

// What the main menu shows, whichever the rendering. A menu is listed when
// the request has a user, the menu is active, the user may open it and at
// least one of its top-level options is active and usable.
bool isListedOnMainMenu(const MenuPlugin& menu, const ParsedRequest& request);
// The name on the log-out entry: the user's; none in single-user mode or without a user.
std::string_view logOutName(const ParsedRequest& request, bool singleUserMode);

// The complete deck for the request's user; menus in their current order,
// those listed as above, then the log-out entry.
std::string mainMenuCard(const ParsedRequest& request, const MenuList& menus, bool singleUserMode);
// The same deck appended to deck.
void appendMainMenuCard(std::string& deck, const ParsedRequest& request, const MenuList& menus, bool singleUserMode);

}  // namespace corvane
