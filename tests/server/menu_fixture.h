#pragma once
// Menus built in memory for the page tests: MenuPlugin objects without a
// library, whose GetPhoneText answers with the record's Name.

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "menu/menu_tree.h"
#include "server/parsed_request.h"

namespace corvane::testing {

// Items a List record's GetPhoneText answers with, by record.
inline std::map<const OptionRecord*, std::vector<OptionRecord*>>& listItems() {
    static std::map<const OptionRecord*, std::vector<OptionRecord*>> items;
    return items;
}

// The record's Name; the null-ended item array for a List record; null (hidden)
// for a record whose Value is "hide".
inline const char* nameAsPhoneText(OptionRecord* record) {
    if (textOf(record->Value) == "hide") return nullptr;
    if (record->PhoneKind == PhoneKind::List) {
        return reinterpret_cast<const char*>(listItems()[record].data());
    }
    return record->Name;
}

inline OptionRecord makeRecord(const std::string& id, const std::string& name, int32_t kind = PhoneKind::Plain,
                               int32_t security = -1) {
    OptionRecord record = makeOptionRecord();
    setText(record.ID, id);
    setText(record.Name, name);
    record.PhoneKind = kind;
    record.SecurityRequired = security;
    return record;
}

inline std::unique_ptr<MenuPlugin> makeMenu(const std::string& name) {
    auto menu = std::make_unique<MenuPlugin>();
    menu->MenuName = name;
    menu->Name = name;
    menu->GetPhoneText = nameAsPhoneText;
    return menu;
}

inline OptionRecord& addOption(OptionList& list, const OptionRecord& record) {
    list.push_back(copyOptionRecord(record));
    return *list.back();
}

// Gives option a submenu page owned by the menu.
inline MenuPage& addSubmenu(MenuPlugin& menu, OptionRecord& option) {
    auto page = std::make_unique<MenuPage>();
    std::memset(&page->Definition, 0, sizeof page->Definition);
    page->Definition.AddTemplate = makeOptionRecord();
    page->Definition.Name = "";
    option.SubmenuList = page.get();
    option.PhoneKind = PhoneKind::Submenu;
    menu.Pages.push_back(std::move(page));
    return *menu.Pages.back();
}

// A List record's items, kept alive by the fixture that owns them.
struct ListItems {
    std::vector<std::unique_ptr<OptionRecord>> Records;
    void attachTo(const OptionRecord& list, const std::vector<std::string>& names) {
        std::vector<OptionRecord*>& answer = listItems()[&list];
        answer.clear();
        for (const std::string& name : names) {
            Records.push_back(copyOptionRecord(makeRecord(name, name)));
            answer.push_back(Records.back().get());
        }
        answer.push_back(nullptr);
    }
};

inline UserRecord makeUser(const std::string& name, int32_t security) {
    UserRecord user;
    user.Name = name;
    user.Security = security;
    return user;
}

inline ParsedRequest requestFor(UserRecord& user, int32_t keySource = KeySource::Cookie,
                                const std::string& session = "") {
    ParsedRequest request;
    request.User = &user;
    request.KeySource = keySource;
    request.SessionValue = session;
    return request;
}

}  // namespace corvane::testing
