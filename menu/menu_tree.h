#pragma once
// The menu tree: main menu -> a menu's options -> submenu entries, and the
// operations that keep it in order.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "menu/menu_plugin.h"

namespace corvane {

using MenuList = std::vector<std::unique_ptr<MenuPlugin>>;

// A menu is open to a user when it is switched on and its level lets the
// user in. Nothing of a closed menu is listed to that user or carried out.
bool menuIsOpen(const MenuPlugin& menu, int32_t userLevel);

// The entries of option's submenu are reachable only through an open menu
// and an active option the user may use; each entry then has its own
// Active flag and level as well.
bool submenuIsOpen(const MenuPlugin& menu, const OptionRecord& option, int32_t userLevel);

// Takes over the plug-in's declared records (copies, submenu pages, symmetric
// links, Index numbering) into menu.Options. Writes Index and Submenu into the
// plug-in's own submenu entry records, as the interface promises.
void takeOverOptions(MenuPlugin& menu, const OptionRecord* records, int32_t count);

// The page of the first option whose ID equals optionId and whose SubmenuList
// is set; nullptr when the ID is empty or nothing matches.
MenuPage* findSubmenu(const MenuPlugin& menu, const std::string& optionId);

// The list, template and flags of the page findSubmenu returns for optionId,
// or of the menu's top level when it returns none.
OptionList& entriesOf(MenuPlugin& menu, const std::string& optionId);
OptionRecord addTemplateOf(const MenuPlugin& menu, const std::string& optionId);
int32_t canAddOf(const MenuPlugin& menu, const std::string& optionId);
int32_t firstUserOptionOf(const MenuPlugin& menu, const std::string& optionId);

// Adds a user option from the template of the top level (parentId empty) or
// of parentId's submenu. Returns the new record, nullptr when parentId names
// no option with a submenu.
OptionRecord* addUserOption(MenuPlugin& menu, const std::string& parentId);

// Sorts options by Index and renumbers them 0, 1, 2 ...; sorts every
// submenu's entries by Index without renumbering them. A LinkedIndex that
// names a position follows its partner to the partner's new position.
void sortOptions(MenuPlugin& menu);

// Takes the record at position out of list (nothing for a position past its
// end) and renumbers every remaining record's Index to its position; links
// follow their partners, and a link to the removed record is dropped.
void eraseOption(OptionList& list, std::size_t position);

// Menus with an Index first (smaller first), then the rest by name; then
// every menu's Index becomes its position.
void sortMenus(MenuList& menus);

}  // namespace corvane
