#pragma once
// A main window's worth of settings state, built in memory: users, the single
// user, the program's own group and two menu plug-ins with options, a submenu
// and user-added options. The plug-ins are MenuPlugin objects made directly,
// as binding a library would leave them.

#include <memory>
#include <string>
#include <vector>

#include "menu/menu_page.h"
#include "menu/menu_tree.h"
#include "menu/option_record.h"
#include "settings/preferences.h"
#include "settings/settings_file.h"
#include "settings/user_record.h"

namespace corvane::testing {

inline OptionRecord* addOption(OptionList& list, const std::string& id, const std::string& name, int32_t index) {
    OptionRecord record = makeOptionRecord();
    setText(record.ID, id);
    setText(record.Name, name);
    record.Index = index;
    list.push_back(copyOptionRecord(record));
    return list.back().get();
}

// Gives option a submenu page whose entries the user may add to.
inline MenuPage* addPage(MenuPlugin& menu, OptionRecord& option, const std::string& templateId) {
    auto* page = menu.Pages.emplace_back(std::make_unique<MenuPage>()).get();
    page->Definition = SubmenuDefinition{};
    page->Definition.AddTemplate = makeOptionRecord();
    setText(page->Definition.AddTemplate.ID, templateId);
    setText(page->Definition.AddTemplate.Name, "New " + templateId);
    page->Definition.AddTemplate.ValueKind = ValueKind::Text;
    page->Definition.CanAdd = 1;
    page->Definition.FirstUserOption = -1;
    page->Definition.SecurityRequired = -1;
    page->Title = textOf(option.Name);
    page->Owner = &menu;
    option.SubmenuList = page;
    option.PhoneKind = PhoneKind::Submenu;
    option.ValueKind = ValueKind::Submenu;
    return page;
}

inline OptionRecord* addEntry(MenuPage& page, const std::string& owner, const std::string& id, int32_t index) {
    OptionRecord* entry = addOption(page.Entries, id, id, index);
    setText(entry->Submenu, owner);
    return entry;
}

// Playdeck as the plug-in hands it over: two options at their defaults.
inline std::unique_ptr<MenuPlugin> makePlaydeck() {
    auto menu = std::make_unique<MenuPlugin>();
    menu->Name = "Playdeck";
    menu->MenuName = "Playdeck";
    addOption(menu->Options, "Play", "Play", 0);
    addOption(menu->Options, "Volume", "Volume", 1)->ValueKind = ValueKind::Number;
    return menu;
}

// Bookmarks as the plug-in hands it over: a fixed option, an option with a
// submenu holding one entry, and a template for bookmarks the user adds.
inline std::unique_ptr<MenuPlugin> makeBookmarks() {
    auto menu = std::make_unique<MenuPlugin>();
    menu->Name = "Bookmarks";
    menu->MenuName = "Bookmarks";
    addOption(menu->Options, "Go to URL", "Go to URL", 0)->PhoneKind = PhoneKind::Input;
    OptionRecord* sites = addOption(menu->Options, "Sites", "Sites", 1);
    MenuPage* page = addPage(*menu, *sites, "Site");
    setText(addEntry(*page, "Sites", "News", 0)->Value, "http://news.test/");
    menu->AddTemplate = makeOptionRecord();
    setText(menu->AddTemplate.ID, "Bookmark");
    setText(menu->AddTemplate.Name, "New bookmark");
    menu->AddTemplate.ValueKind = ValueKind::Text;
    menu->AddTemplate.PhoneKind = PhoneKind::Plain;
    menu->CanAdd = 9;
    menu->FirstUserOption = 2;
    return menu;
}

// The fixture main window, with the state that the expected file holds.
struct FixtureMainWindow {
    FixtureMainWindow() {
        UserRecord alice;
        alice.Name = "alice";
        alice.Security = 5;
        alice.AutoLogin = true;
        alice.PasswordDigest = "alice-digest";
        alice.Identities.push_back({"wap.gw.test", "Nokia6310i", "key-1", KeySource::Cookie, "cookie-digest"});
        alice.Identities.push_back({"wap.gw.test", "Nokia6310i", "key-2", KeySource::SessionField, "session-digest"});
        users.push_back(alice);

        UserRecord bob;
        bob.Name = "bob";
        bob.Security = 0;
        bob.AutoLogin = false;
        bob.PasswordDigest = "bob-digest";
        users.push_back(bob);

        single.Name = "";
        single.Security = 268435455;  // set on every check in single-user mode; not stored
        single.AutoLogin = true;
        single.PasswordDigest = "single-digest";
        single.Identities.push_back({"10.1.2.3", "SonyEricsson", "0170123", KeySource::SubscriberNumber, "msisdn-digest"});

        own.ID = kProgramGroupId;
        own.setInteger("Port", 8080);
        own.setText("Log file", "logs/<today> & \"old\".txt");
        own.setBool("Log enable", true);
        own.setInteger("Max items", -20);
        own.setBool("Autorun", false);
        own.setBool("Single user", false);
        own.setBinary("Blob", "A\n<");
        Preference window;
        window.ID = "Window";
        window.Type = PreferenceType::Attributes;
        window.Attributes = AttributeList{};
        addAttribute(*window.Attributes, "X", "10");
        addAttribute(*window.Attributes, "Y", "20");
        own.Preferences.push_back(window);

        menus.push_back(makePlaydeck());
        editPlaydeck(*menus.back());
        menus.push_back(makeBookmarks());
        editBookmarks(*menus.back());
    }

    SettingsHost host() { return SettingsHost{folder, executable, users, single, own, menus}; }

    // What the user changed in Playdeck's menu.
    static void editPlaydeck(MenuPlugin& menu) {
        menu.Index = 0;
        OptionRecord& play = *menu.Options[0];
        setText(play.Name, "Play now");
        play.SecurityRequired = 10;
        OptionRecord& volume = *menu.Options[1];
        setText(volume.Value, "50");
        volume.SecurityRequired = -100;
        volume.Active = 0;
    }

    // What the user changed and added in Bookmarks' menu.
    static void editBookmarks(MenuPlugin& menu) {
        menu.Index = 1;
        menu.SecurityRequired = 50;
        menu.Active = false;
        menu.Options[0]->SecurityRequired = 0;
        OptionRecord& sites = *menu.Options[1];
        sites.SecurityRequired = 0;
        MenuPage& page = *pageOf(sites);
        OptionRecord& news = *page.Entries[0];
        setText(news.Value, "http://news.test/wap?a=1&b=2");
        news.SecurityRequired = 0;
        OptionRecord* mine = addUserOption(menu, "Sites");
        setText(mine->Value, "http://mine.test/");
        setText(mine->Name, "Mine");
        mine->SecurityRequired = 0;
        OptionRecord* bookmark = addUserOption(menu, "");
        setText(bookmark->Value, "http://x.test/");
        setText(bookmark->Name, "My site");
        bookmark->SecurityRequired = 0;
    }

    std::string folder;
    std::string executable = "/opt/Corvane/Corvane";
    std::vector<UserRecord> users;
    UserRecord single;
    PreferenceGroup own;
    MenuList menus;
};

// What the settings file keeps of a menu, one line per option, entries indented.
inline std::vector<std::string> persistedState(const MenuPlugin& menu) {
    auto line = [](const OptionRecord& o, const std::string& indent) {
        return indent + textOf(o.ID) + "|" + textOf(o.Value) + "|" + textOf(o.Name) + "|" + textOf(o.Submenu) +
               "|" + std::to_string(o.SecurityRequired) + "|" + std::to_string(o.Index) + "|" +
               std::to_string(o.Active) + "|" + std::to_string(o.AddOption);
    };
    std::vector<std::string> state{menu.Name + " active=" + std::to_string(menu.Active) +
                                   " index=" + std::to_string(menu.Index) +
                                   " security=" + std::to_string(menu.SecurityRequired)};
    for (const auto& option : menu.Options) {
        state.push_back(line(*option, ""));
        if (const MenuPage* page = pageOf(*option)) {
            for (const auto& entry : page->Entries) state.push_back(line(*entry, "  "));
        }
    }
    return state;
}

}  // namespace corvane::testing
