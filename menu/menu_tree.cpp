#include "menu/menu_tree.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace corvane {

namespace {

// The program's page for one option, built from the plug-in's definition.
// The plug-in's entry records learn their position and their owner's ID: the
// interface promises the plug-in both writes.
std::unique_ptr<MenuPage> buildPage(MenuPlugin& menu, const OptionRecord& owner,
                                    const SubmenuDefinition& definition) {
    auto page = std::make_unique<MenuPage>();
    page->Definition = definition;
    page->Title = definition.Name != nullptr ? definition.Name : "";
    page->Owner = &menu;

    const std::string ownerId = textOf(owner.ID);
    const int32_t count = definition.Entries != nullptr ? definition.EntryCount : 0;
    for (int32_t i = 0; i < count; ++i) {
        OptionRecord* entry = definition.Entries[i];
        // A hole in the plug-in's array is skipped rather than followed; the
        // positions written stay those of the page's own list.
        if (entry == nullptr) continue;
        entry->Index = static_cast<int32_t>(page->Entries.size());
        setText(entry->Submenu, ownerId);
        // There is no third level: an entry's own SubmenuList is never
        // followed, and the copy must not hold a pointer that every other
        // program record uses for its MenuPage.
        auto copy = copyOptionRecord(*entry);
        copy->SubmenuList = nullptr;
        page->Entries.push_back(std::move(copy));
    }
    return page;
}

// A record made from a template, added by the user. A template's SubmenuList
// is the plug-in's pointer, never one of our pages: keeping it would make a
// program copy point at something that is not a MenuPage.
std::unique_ptr<OptionRecord> userRecordFrom(const OptionRecord& addTemplate) {
    auto record = copyOptionRecord(addTemplate);
    record->SubmenuList = nullptr;
    record->AddOption = 1;
    return record;
}

bool byIndex(const std::unique_ptr<OptionRecord>& a, const std::unique_ptr<OptionRecord>& b) {
    return a->Index < b->Index;
}

// The partner each record's LinkedIndex names now, by record; null for none.
std::vector<const OptionRecord*> linkedPartners(const OptionList& list) {
    std::vector<const OptionRecord*> partners(list.size(), nullptr);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int32_t partner = list[i]->LinkedIndex;
        if (partner >= 0 && static_cast<std::size_t>(partner) < list.size()) partners[i] = list[partner].get();
    }
    return partners;
}

// A link is a position in the list, so after the list changed order every
// link is written again to where its partner stands now; a link to a record
// that left the list is dropped. Links that named no position stay as they were.
void relink(OptionList& list, const std::vector<std::pair<OptionRecord*, const OptionRecord*>>& links) {
    for (const auto& [record, partner] : links) {
        record->LinkedIndex = -1;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].get() == partner) record->LinkedIndex = static_cast<int32_t>(i);
        }
    }
}

std::vector<std::pair<OptionRecord*, const OptionRecord*>> linksOf(const OptionList& list) {
    std::vector<std::pair<OptionRecord*, const OptionRecord*>> links;
    const std::vector<const OptionRecord*> partners = linkedPartners(list);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (partners[i] != nullptr) links.emplace_back(list[i].get(), partners[i]);
    }
    return links;
}

// Sorts by Index, stable, so records of equal Index keep their present order.
void sortKeepingLinks(OptionList& list) {
    const auto links = linksOf(list);
    std::stable_sort(list.begin(), list.end(), byIndex);
    relink(list, links);
}

}  // namespace

bool menuIsOpen(const MenuPlugin& menu, int32_t userLevel) {
    return menu.Active && mayUse(menu.SecurityRequired, userLevel);
}

bool submenuIsOpen(const MenuPlugin& menu, const OptionRecord& option, int32_t userLevel) {
    return menuIsOpen(menu, userLevel) && option.Active && mayUse(option.SecurityRequired, userLevel);
}

void takeOverOptions(MenuPlugin& menu, const OptionRecord* records, int32_t count) {
    if (records == nullptr || count <= 0) return;

    for (int32_t i = 0; i < count; ++i) {
        auto copy = copyOptionRecord(records[i]);
        if (copy->SubmenuList != nullptr) {
            const auto* definition = static_cast<const SubmenuDefinition*>(copy->SubmenuList);
            menu.Pages.push_back(buildPage(menu, *copy, *definition));
            copy->SubmenuList = menu.Pages.back().get();
        }
        menu.Options.push_back(std::move(copy));
    }

    // Links are made symmetric in ascending order, so a pair declared on one
    // side only ends up linked both ways; positions outside the list are left alone.
    const auto size = static_cast<int32_t>(menu.Options.size());
    for (int32_t i = 0; i < size; ++i) {
        const int32_t partner = menu.Options[i]->LinkedIndex;
        if (partner >= 0 && partner < size) menu.Options[partner]->LinkedIndex = i;
        menu.Options[i]->Index = i;
    }
}

MenuPage* findSubmenu(const MenuPlugin& menu, const std::string& optionId) {
    if (optionId.empty()) return nullptr;
    for (const auto& option : menu.Options) {
        if (option->SubmenuList != nullptr && textOf(option->ID) == optionId) return pageOf(*option);
    }
    return nullptr;
}

OptionList& entriesOf(MenuPlugin& menu, const std::string& optionId) {
    MenuPage* page = findSubmenu(menu, optionId);
    return page != nullptr ? page->Entries : menu.Options;
}

OptionRecord addTemplateOf(const MenuPlugin& menu, const std::string& optionId) {
    const MenuPage* page = findSubmenu(menu, optionId);
    return page != nullptr ? page->Definition.AddTemplate : menu.AddTemplate;
}

int32_t canAddOf(const MenuPlugin& menu, const std::string& optionId) {
    const MenuPage* page = findSubmenu(menu, optionId);
    return page != nullptr ? page->Definition.CanAdd : menu.CanAdd;
}

int32_t firstUserOptionOf(const MenuPlugin& menu, const std::string& optionId) {
    const MenuPage* page = findSubmenu(menu, optionId);
    return page != nullptr ? page->Definition.FirstUserOption : menu.FirstUserOption;
}

OptionRecord* addUserOption(MenuPlugin& menu, const std::string& parentId) {
    OptionList* list = &menu.Options;
    std::unique_ptr<OptionRecord> record;
    if (parentId.empty()) {
        record = userRecordFrom(menu.AddTemplate);
    } else {
        MenuPage* page = findSubmenu(menu, parentId);
        if (page == nullptr) return nullptr;
        record = userRecordFrom(page->Definition.AddTemplate);
        setText(record->Submenu, parentId);
        list = &page->Entries;
    }
    record->Index = static_cast<int32_t>(list->size());
    list->push_back(std::move(record));
    return list->back().get();
}

void sortOptions(MenuPlugin& menu) {
    sortKeepingLinks(menu.Options);
    for (std::size_t i = 0; i < menu.Options.size(); ++i) {
        OptionRecord& option = *menu.Options[i];
        option.Index = static_cast<int32_t>(i);
        if (MenuPage* page = pageOf(option)) sortKeepingLinks(page->Entries);
    }
}

void eraseOption(OptionList& list, std::size_t position) {
    if (position >= list.size()) return;
    const auto links = linksOf(list);
    const OptionRecord* gone = list[position].get();
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
    std::vector<std::pair<OptionRecord*, const OptionRecord*>> kept;
    for (const auto& link : links) {
        if (link.first != gone) kept.push_back(link);
    }
    relink(list, kept);
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->Index = static_cast<int32_t>(i);
}

void sortMenus(MenuList& menus) {
    // Menus the user placed come first, by their place; the rest follow by
    // name (std::string compares char as unsigned bytes).
    auto key = [](const std::unique_ptr<MenuPlugin>& menu) {
        const bool unplaced = menu->Index == -1;
        return std::make_tuple(unplaced, unplaced ? 0 : menu->Index, unplaced ? std::string_view(menu->MenuName)
                                                                               : std::string_view());
    };
    std::stable_sort(menus.begin(), menus.end(),
                     [&](const auto& a, const auto& b) { return key(a) < key(b); });
    for (std::size_t i = 0; i < menus.size(); ++i) menus[i]->Index = static_cast<int32_t>(i);
}

}  // namespace corvane
