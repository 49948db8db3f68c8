#pragma once
// The main menu card: the first page a logged-in phone sees, listing the
// menus its user may open and the entry to log out.

#include <string>

#include "menu/menu_tree.h"
#include "server/parsed_request.h"

namespace corvane {

// The complete deck for the request's user; menus in their current order.
// A menu is listed when it is active, its user may open it and at least one
// of its top-level options is active and usable. In single-user mode the
// log-out entry carries no name. Without a user only the log-out entry is listed.
std::string mainMenuCard(const ParsedRequest& request, const MenuList& menus, bool singleUserMode);
// The same deck appended to deck.
void appendMainMenuCard(std::string& deck, const ParsedRequest& request, const MenuList& menus, bool singleUserMode);

}  // namespace corvane
