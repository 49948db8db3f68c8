// The menu tree built from a plug-in's records held in the test, as a
// plug-in would hand them over: copies, submenu pages, links, numbering,
// lookups with their fall-back to the top level, user options and sorting.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "menu/menu_tree.h"

namespace corvane {
namespace {

// Name repeats the ID, and the remaining fields keep the defaults of makeOptionRecord.
OptionRecord record(const std::string& id) {
    OptionRecord r = makeOptionRecord();
    setText(r.ID, id);
    setText(r.Name, id);
    return r;
}

// The definition borrows the array and the name: entries must outlive it and must not grow
// afterwards, because growing may move the array that Entries points to.
SubmenuDefinition definition(const char* name, std::vector<OptionRecord*>& entries) {
    SubmenuDefinition d;
    // Clearing comes first, since it would wipe the template and the -1 values set below; fields
    // not set here stay zero.
    std::memset(&d, 0, sizeof d);
    d.Entries = entries.data();
    d.EntryCount = static_cast<int32_t>(entries.size());
    d.AddTemplate = makeOptionRecord();
    d.FirstUserOption = -1;
    d.SecurityRequired = -1;
    d.Name = name;
    return d;
}

std::vector<std::string> idsOf(const OptionList& list) {
    std::vector<std::string> ids;
    for (const auto& r : list) ids.push_back(textOf(r->ID));
    return ids;
}

std::vector<int32_t> linksOf(const OptionList& list) {
    std::vector<int32_t> links;
    for (const auto& r : list) links.push_back(r->LinkedIndex);
    return links;
}

// A plug-in's side of a menu: a top level with a bookmarks submenu.
struct PluginSide {
    // The entries and the submenu pointer refer to members of this same object, so it must not be
    // copied or moved: the copy would still point into the original.
    PluginSide() {
        news = record("News");
        weather = record("Weather");
        // Deliberately not the entry's position, which is 1, so a test can see that the number is
        // overwritten.
        weather.Index = 17;
        entries = {&news, &weather};
        sites = definition("Favourite sites", entries);
        sites.CanAdd = 1;
        sites.FirstUserOption = 2;
        sites.AddTemplate = record("Site");
        sites.AddTemplate.SecurityRequired = 5;
        options = {record("Play"), record("Sites"), record("Stop")};
        options[1].PhoneKind = PhoneKind::Submenu;
        // Set once the options are in their vector, in the element whose address is handed over.
        options[1].SubmenuList = &sites;
    }
    OptionRecord news, weather;
    std::vector<OptionRecord*> entries;
    SubmenuDefinition sites;
    std::vector<OptionRecord> options;
};

// The menu's template, CanAdd and FirstUserOption (Bookmark, 9, 3) differ from those of the
// submenu (Site, 1, 2), so the value a lookup returns shows which level answered.
class MenuTree : public ::testing::Test {
protected:
    void SetUp() override {
        menu.AddTemplate = record("Bookmark");
        menu.CanAdd = 9;
        menu.FirstUserOption = 3;
        takeOverOptions(menu, plugin.options.data(), static_cast<int32_t>(plugin.options.size()));
    }
    PluginSide plugin;
    MenuPlugin menu;
};

TEST_F(MenuTree, OptionsAreProgramCopiesNumberedInOrder) {
    ASSERT_EQ(idsOf(menu.Options), (std::vector<std::string>{"Play", "Sites", "Stop"}));
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(menu.Options[i]->Index, i);
    EXPECT_NE(menu.Options[0].get(), &plugin.options[0]);
    // An edit in the menu must not reach the plug-in's record, which would happen if the two
    // shared storage.
    setText(menu.Options[0]->Name, "Edited");
    EXPECT_EQ(textOf(plugin.options[0].Name), "Play");
}

TEST_F(MenuTree, SubmenuBecomesAPageWithCopiedEntries) {
    MenuPage* page = pageOf(*menu.Options[1]);
    ASSERT_NE(page, nullptr);
    // The two have different types, so their bare addresses are compared: the menu's option must
    // point to the new page and no longer to the plug-in's definition.
    EXPECT_NE(static_cast<void*>(page), static_cast<void*>(&plugin.sites));
    EXPECT_EQ(page->Title, "Favourite sites");
    EXPECT_EQ(page->Owner, &menu);
    EXPECT_EQ(page->Definition.CanAdd, 1);
    EXPECT_EQ(page->Definition.FirstUserOption, 2);
    // The definition still points to the plug-in's own array, while the page's Entries hold
    // copies. Code that edits a menu has to work on Entries.
    EXPECT_EQ(page->Definition.Entries, plugin.entries.data());
    EXPECT_EQ(pageOf(*menu.Options[0]), nullptr);

    // The plug-in learns each entry's position and owner in its own records ...
    EXPECT_EQ(plugin.news.Index, 0);
    // The declared 17 gave way to the position in the array.
    EXPECT_EQ(plugin.weather.Index, 1);
    EXPECT_EQ(textOf(plugin.news.Submenu), "Sites");
    EXPECT_EQ(textOf(plugin.weather.Submenu), "Sites");
    // ... and the page owns copies that already carry both.
    ASSERT_EQ(idsOf(page->Entries), (std::vector<std::string>{"News", "Weather"}));
    EXPECT_NE(page->Entries[0].get(), &plugin.news);
    EXPECT_EQ(page->Entries[1]->Index, 1);
    EXPECT_EQ(textOf(page->Entries[1]->Submenu), "Sites");
}

TEST_F(MenuTree, LookupsUseTheSubmenuOrFallBackToTheTopLevel) {
    MenuPage* page = findSubmenu(menu, "Sites");
    ASSERT_EQ(page, pageOf(*menu.Options[1]));
    // Addresses are compared because a copy with equal contents would not do: callers change the
    // list through this reference.
    EXPECT_EQ(&entriesOf(menu, "Sites"), &page->Entries);
    EXPECT_EQ(textOf(addTemplateOf(menu, "Sites").ID), "Site");
    EXPECT_EQ(canAddOf(menu, "Sites"), 1);
    EXPECT_EQ(firstUserOptionOf(menu, "Sites"), 2);

    // An empty ID, an unknown one, one of an option without a submenu, and
    // one that differs only in case all mean the top of the menu.
    for (const char* id : {"", "Nowhere", "Play", "sites"}) {
        EXPECT_EQ(findSubmenu(menu, id), nullptr) << id;
        EXPECT_EQ(&entriesOf(menu, id), &menu.Options) << id;
        EXPECT_EQ(textOf(addTemplateOf(menu, id).ID), "Bookmark") << id;
        EXPECT_EQ(canAddOf(menu, id), 9) << id;
        EXPECT_EQ(firstUserOptionOf(menu, id), 3) << id;
    }
}

TEST_F(MenuTree, UserOptionsComeFromTheTemplateOfTheirLevel) {
    OptionRecord* top = addUserOption(menu, "");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(menu.Options.back().get(), top);
    EXPECT_EQ(textOf(top->ID), "Bookmark");
    EXPECT_EQ(top->AddOption, 1);
    // The three options taken over have the indexes 0 to 2, so the first one added gets 3.
    EXPECT_EQ(top->Index, 3);
    EXPECT_EQ(textOf(top->Submenu), "");

    OptionRecord* entry = addUserOption(menu, "Sites");
    ASSERT_NE(entry, nullptr);
    MenuPage* page = findSubmenu(menu, "Sites");
    EXPECT_EQ(page->Entries.back().get(), entry);
    EXPECT_EQ(textOf(entry->ID), "Site");
    EXPECT_EQ(textOf(entry->Submenu), "Sites");
    EXPECT_EQ(entry->SecurityRequired, 5);
    EXPECT_EQ(entry->AddOption, 1);
    EXPECT_EQ(entry->Index, 2);
    // For the phone, the ID is followed by the index in parentheses. Added options share their
    // template's ID, so the index is what tells Site(2) from Site(3).
    EXPECT_EQ(phoneValue(*entry), "Site(2)");

    OptionRecord* second = addUserOption(menu, "Sites");
    EXPECT_EQ(phoneValue(*second), "Site(3)");
    // Three options taken over and one added at the top; the two added under Sites went into its
    // page.
    EXPECT_EQ(menu.Options.size(), 4u);
}

// Adding is stricter than looking up: entriesOf falls back to the top level for these IDs, but
// here that would put the option in the wrong place, so the result is null and both lists keep
// their size.
TEST_F(MenuTree, UserOptionUnderAnOptionWithoutSubmenuAddsNothing) {
    for (const char* id : {"Play", "Nowhere", "sites"}) {
        EXPECT_EQ(addUserOption(menu, id), nullptr) << id;
    }
    EXPECT_EQ(menu.Options.size(), 3u);
    EXPECT_EQ(findSubmenu(menu, "Sites")->Entries.size(), 2u);
}

TEST_F(MenuTree, UserOptionNeverKeepsATemplatesPluginSubmenu) {
    // A template pointing at a plug-in's submenu must not turn the new
    // option into something findSubmenu would take for a page.
    std::vector<OptionRecord*> none;
    SubmenuDefinition pluginMenu = definition("Plug-in's", none);
    menu.AddTemplate.SubmenuList = &pluginMenu;
    // The new option takes this ID from the template, which lets findSubmenu below come upon it
    // and its SubmenuList.
    setText(menu.AddTemplate.ID, "Folder");
    OptionRecord* added = addUserOption(menu, "");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->SubmenuList, nullptr);
    EXPECT_EQ(findSubmenu(menu, "Folder"), nullptr);
}

TEST_F(MenuTree, SortingOrdersByIndexAndRenumbersOnlyTheTop) {
    // The order by index is 2, 5, 9, that is Sites, Play, Stop, which are then numbered 0, 1, 2.
    // The entries of Sites are sorted too, but keep their 4 and 8.
    menu.Options[0]->Index = 5;
    menu.Options[1]->Index = 2;
    menu.Options[2]->Index = 9;
    MenuPage* page = findSubmenu(menu, "Sites");
    page->Entries[0]->Index = 8;
    page->Entries[1]->Index = 4;

    sortOptions(menu);

    EXPECT_EQ(idsOf(menu.Options), (std::vector<std::string>{"Sites", "Play", "Stop"}));
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(menu.Options[i]->Index, i);
    EXPECT_EQ(idsOf(page->Entries), (std::vector<std::string>{"Weather", "News"}));
    EXPECT_EQ(page->Entries[0]->Index, 4);
    EXPECT_EQ(page->Entries[1]->Index, 8);
    // Sorting moves the option and leaves its page where it was, so a page pointer taken earlier
    // still holds.
    EXPECT_EQ(findSubmenu(menu, "Sites"), page);
}

// Taking options over completes one-sided links. With 8 linking to 7, record 7 gets the link 8; a
// link to itself or to no position in the list changes nothing.
TEST(MenuTreeLinks, LinksBecomeSymmetricAndStrayOnesAreLeftAlone) {
    struct Case {
        const char* what;
        std::vector<int32_t> declared;
        std::vector<int32_t> expected;
    };
    // In the last case 0 claims 2, so 2 links back to 0; then 1 claims 2 and that link becomes 1.
    // Record 0 keeps its link to 2 although 2 no longer answers it.
    const std::vector<Case> cases = {
        {"8 links to 7 only", {-1, -1, -1, -1, -1, -1, -1, -1, 7}, {-1, -1, -1, -1, -1, -1, -1, 8, 7}},
        {"7 links to 8 only", {-1, -1, -1, -1, -1, -1, -1, 8, -1}, {-1, -1, -1, -1, -1, -1, -1, 8, 7}},
        {"declared both ways", {1, 0}, {1, 0}},
        {"outside the list", {5, -7, 2}, {5, -7, 2}},
        {"links to itself", {0, -1}, {0, -1}},
        // Processed in ascending order: 0 claims 2, then 1 claims 2 as well.
        {"two claim the same partner", {2, 2, -1}, {2, 2, 1}},
    };
    for (const Case& c : cases) {
        std::vector<OptionRecord> records;
        for (std::size_t i = 0; i < c.declared.size(); ++i) {
            records.push_back(record("O" + std::to_string(i)));
            records.back().LinkedIndex = c.declared[i];
            // The indexes run downwards from 40, so sorting by them would reverse the list. The
            // records must keep their declared order and be renumbered from 0.
            records.back().Index = 40 - static_cast<int32_t>(i);
        }
        MenuPlugin menu;
        takeOverOptions(menu, records.data(), static_cast<int32_t>(records.size()));
        EXPECT_EQ(linksOf(menu.Options), c.expected) << c.what;
        for (std::size_t i = 0; i < menu.Options.size(); ++i) {
            EXPECT_EQ(menu.Options[i]->Index, static_cast<int32_t>(i)) << c.what;
        }
    }
}

// Links are positions, so they must follow their partners when the order changes.
std::unique_ptr<MenuPlugin> pairedMenu() {
    std::vector<OptionRecord> records;
    for (const char* id : {"A", "B", "Open", "Close", "E"}) records.push_back(record(id));
    records[3].LinkedIndex = 2;  // made symmetric: Open <-> Close
    records[4].LinkedIndex = 17; // no position: left as it is
    auto menu = std::make_unique<MenuPlugin>();
    takeOverOptions(*menu, records.data(), static_cast<int32_t>(records.size()));
    return menu;
}

// Gives the partner's ID, "-" when the link is no position in the list and "?" when the ID itself
// is missing, so a failed check tells these cases apart.
std::string partnerOf(const OptionList& list, const std::string& id) {
    for (const auto& r : list) {
        if (textOf(r->ID) != id) continue;
        if (r->LinkedIndex < 0 || static_cast<std::size_t>(r->LinkedIndex) >= list.size()) return "-";
        return textOf(list[static_cast<std::size_t>(r->LinkedIndex)]->ID);
    }
    return "?";
}

TEST(MenuTreeLinks, SortingMovesLinksWithTheirPartners) {
    auto paired = pairedMenu();
    MenuPlugin& menu = *paired;
    // Close dragged to the top: it takes Index 0, the rows before it move down.
    menu.Options[3]->Index = 0;
    // A, B and Open get 1, 2 and 3, and E already has 4, so no index occurs twice and the sorted
    // order is settled.
    for (int i = 0; i < 3; ++i) menu.Options[static_cast<std::size_t>(i)]->Index = i + 1;
    sortOptions(menu);
    ASSERT_EQ(idsOf(menu.Options), (std::vector<std::string>{"Close", "A", "B", "Open", "E"}));
    // Open now stands at 3 and Close at 0, so each link holds the partner's new position. The 17
    // names no record and is not converted.
    EXPECT_EQ(linksOf(menu.Options), (std::vector<int32_t>{3, -1, -1, 0, 17}));
    EXPECT_EQ(partnerOf(menu.Options, "Open"), "Close");
    EXPECT_EQ(partnerOf(menu.Options, "Close"), "Open");
}

TEST(MenuTreeLinks, ErasingRenumbersAndDropsLinksToTheRemovedRecord) {
    auto paired = pairedMenu();
    MenuPlugin& menu = *paired;
    eraseOption(menu.Options, 0);
    ASSERT_EQ(idsOf(menu.Options), (std::vector<std::string>{"B", "Open", "Close", "E"}));
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(menu.Options[static_cast<std::size_t>(i)]->Index, i);
    // Every record moved up by one, so the pair at 2 and 3 is now at 1 and 2 and its links go down
    // with it. The 17 was never a position and stays.
    EXPECT_EQ(linksOf(menu.Options), (std::vector<int32_t>{-1, 2, 1, 17}));

    eraseOption(menu.Options, 1);  // Open goes: Close keeps no partner
    EXPECT_EQ(idsOf(menu.Options), (std::vector<std::string>{"B", "Close", "E"}));
    EXPECT_EQ(linksOf(menu.Options), (std::vector<int32_t>{-1, -1, 17}));

    eraseOption(menu.Options, 3);  // past the end: nothing
    EXPECT_EQ(menu.Options.size(), 3u);
    // Erased from the back, so the positions still to be erased do not shift.
    eraseOption(menu.Options, 2);
    eraseOption(menu.Options, 1);
    eraseOption(menu.Options, 0);
    EXPECT_TRUE(menu.Options.empty());
}

TEST(MenuTreePages, OwnerIdFillingItsFieldIsCutWhenWrittenIntoEntries) {
    OptionRecord deep = record("Deep");
    // Filled with another character beforehand, so the terminator checked below must have been
    // written by the call and cannot be a zero that was already there.
    std::memset(deep.Submenu, '#', sizeof deep.Submenu);
    const char* const filter = "Pages (*.wml)|*.wml||";
    deep.FileFilter = filter;
    std::vector<OptionRecord*> entries = {&deep};
    // A definition may have no name; its page then has an empty title.
    SubmenuDefinition nameless = definition(nullptr, entries);
    OptionRecord owner = record("");
    std::memset(owner.ID, 'L', sizeof owner.ID);  // no terminator at all
    owner.SubmenuList = &nameless;

    MenuPlugin menu;
    takeOverOptions(menu, &owner, 1);

    // The field holds 256 bytes: 255 characters of the owner's ID and the terminator. The ID fills
    // its own field without one, so reading it must stop at the field's size.
    EXPECT_EQ(textOf(deep.Submenu), std::string(255, 'L'));
    EXPECT_EQ(deep.Submenu[255], '\0');
    // Cutting the ID to fit must leave the record's other fields as they were.
    EXPECT_EQ(deep.FileFilter, filter);
    MenuPage* page = pageOf(*menu.Options[0]);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Title, "");
    ASSERT_EQ(page->Entries.size(), 1u);
    EXPECT_EQ(textOf(page->Entries[0]->Submenu), std::string(255, 'L'));
}

TEST(MenuTreePages, HolesAndMissingArraysAreNotFollowed) {
    OptionRecord a = record("A");
    OptionRecord b = record("B");
    // The hole is skipped and not counted: B stands third in the array but becomes entry 1.
    std::vector<OptionRecord*> entries = {&a, nullptr, &b};
    SubmenuDefinition holed = definition("Holed", entries);
    std::vector<OptionRecord*> none;
    SubmenuDefinition missing = definition("Missing", none);
    // A count without an array: the count alone must not lead to reading, and the option still
    // gets a page, though an empty one.
    missing.Entries = nullptr;
    missing.EntryCount = 4;
    std::vector<OptionRecord> options = {record("Holed"), record("Missing")};
    options[0].SubmenuList = &holed;
    options[1].SubmenuList = &missing;

    MenuPlugin menu;
    takeOverOptions(menu, options.data(), 2);

    EXPECT_EQ(idsOf(findSubmenu(menu, "Holed")->Entries), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(a.Index, 0);
    EXPECT_EQ(b.Index, 1);
    EXPECT_TRUE(findSubmenu(menu, "Missing")->Entries.empty());
}

TEST(MenuTreeTakeOver, NothingDeclaredGivesNoOptions) {
    OptionRecord one = record("One");
    // A missing array with a positive count, a count of zero and a negative count give the same
    // empty menu.
    for (auto [records, count] : {std::pair<const OptionRecord*, int32_t>{nullptr, 3}, {&one, 0}, {&one, -2}}) {
        MenuPlugin menu;
        takeOverOptions(menu, records, count);
        EXPECT_TRUE(menu.Options.empty()) << count;
    }
}

TEST(MenuTreeTakeOver, TheFirstOfTwoOptionsWithTheSameIdOwnsTheLookup) {
    std::vector<OptionRecord*> firstEntries, secondEntries;
    SubmenuDefinition first = definition("First", firstEntries);
    SubmenuDefinition second = definition("Second", secondEntries);
    std::vector<OptionRecord> options = {record("Twin"), record("Twin")};
    options[0].SubmenuList = &first;
    options[1].SubmenuList = &second;
    MenuPlugin menu;
    takeOverOptions(menu, options.data(), 2);
    // Both twins get a page, but a lookup by ID stops at the first, so the second page is not
    // found this way.
    EXPECT_EQ(findSubmenu(menu, "Twin")->Title, "First");
}

std::unique_ptr<MenuPlugin> menuNamed(const std::string& name, int32_t index) {
    auto menu = std::make_unique<MenuPlugin>();
    menu->MenuName = name;
    menu->Index = index;
    return menu;
}

std::vector<std::string> namesOf(const MenuList& menus) {
    std::vector<std::string> names;
    for (const auto& m : menus) names.push_back(m->MenuName);
    return names;
}

// Menus with an index of 0 or more come first in the order of that index, those with -1 follow by
// name, and then the whole list is numbered from 0. Zero (0) and Three (3) thus precede Alpha and
// Zeta, and Three ends up with index 1.
TEST(MenuTreeSortMenus, PlacedMenusFirstThenTheRestByName) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int32_t>> menus;
        std::vector<std::string> expected;
    };
    // Bytes compare as unsigned values: capital B comes before small a, and the name starting with
    // byte E9 comes after b, where a signed comparison would put it first.
    const std::vector<Case> cases = {
        {"the documented example", {{"Three", 3}, {"Zeta", -1}, {"Zero", 0}, {"Alpha", -1}},
         {"Zero", "Three", "Alpha", "Zeta"}},
        {"names compare byte-wise", {{"b", -1}, {"B", -1}, {"\xE9t\xE9", -1}, {"a", -1}},
         {"B", "a", "b", "\xE9t\xE9"}},
        {"a placed menu beats any name", {{"A", -1}, {"Z", 7}}, {"Z", "A"}},
        {"nothing to sort", {}, {}},
    };
    for (const Case& c : cases) {
        MenuList menus;
        for (const auto& [name, index] : c.menus) menus.push_back(menuNamed(name, index));
        sortMenus(menus);
        EXPECT_EQ(namesOf(menus), c.expected) << c.what;
        for (std::size_t i = 0; i < menus.size(); ++i) {
            EXPECT_EQ(menus[i]->Index, static_cast<int32_t>(i)) << c.what;
        }
    }
}

// After the first sort no menu has -1 any more: Three, Alpha and Zeta hold 0, 1 and 2. The second
// sort takes them as placed and must arrive at the same order from the indexes alone.
TEST(MenuTreeSortMenus, SortingTwiceKeepsTheOrder) {
    MenuList menus;
    menus.push_back(menuNamed("Zeta", -1));
    menus.push_back(menuNamed("Three", 3));
    menus.push_back(menuNamed("Alpha", -1));
    sortMenus(menus);
    const auto once = namesOf(menus);
    sortMenus(menus);
    EXPECT_EQ(namesOf(menus), once);
}

}  // namespace
}  // namespace corvane
