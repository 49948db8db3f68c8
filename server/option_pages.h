#pragma once
// Option pages: the deck listing one level of a menu (its top or an option's
// submenu) as a selection list, with paging and the input and confirmation
// cards some options need.

#include <cstdint>
#include <string>

#include "menu/menu_tree.h"
#include "server/parsed_request.h"

namespace corvane {

// The top page of a menu, built afresh: it refers to the menu's options
// without copying them. maxItems is the page size, 0 or less for no paging.
std::string menuTopPage(MenuPlugin& menu, const ParsedRequest& request, int32_t maxItems);

// The submenu page of the last option (in list order) whose ID is optionId and
// that has a submenu; empty when there is none. The option's persistent page
// takes its owner, access settings, title, path and back path from this request.
std::string submenuPage(MenuPlugin& menu, const std::string& optionId, const ParsedRequest& request,
                        int32_t maxItems);

// The deck of a page whose options are entries: the access-denied deck when
// the page is inactive or the user may not see it, otherwise the list card
// with its keys and, when needed, the input and confirmation cards. Records of
// PhoneKind List are replaced by the items their plug-in returns; those items'
// IDs are overwritten with "[" list ID "]" item name.
std::string renderOptionPage(MenuPage& page, const OptionList& entries, const ParsedRequest& request,
                             int32_t maxItems);

}  // namespace corvane
