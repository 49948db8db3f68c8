/*
 * Checks how executeOption resolves a path such as "P/E(1)" to a record, applies the security and
 * Active rules, and hands the record to the menu's Execute. The fixture builds one menu whose
 * options cover the cases, and recordingExecute stands in for the plug-in: it logs what it
 * received in the file-wide calls and answers with a slot of pluginResults chosen by the number of
 * logged calls. A test therefore learns from calls what reached the plug-in and from the result's
 * address which call produced the outcome. Because calls outlives a test, it has to be cleared
 * before its size or a slot number means anything.
 */
#include "menu/execute_option.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "menu/menu_page.h"
#include "menu/option_record.h"

namespace corvane {
namespace {

// What the plug-in saw in one Execute call, copied during the call.
struct ExecuteCall {
    // Compared for identity, never followed: it tells whether the plug-in was given the menu's own
    // record or a copy.
    OptionRecord* address;
    OptionRecord record;
    std::vector<std::pair<std::string, std::string>> fields;
    // A null name stops the reading loop; this tells that the value beside it was null as well.
    bool endedByNulls;
};

// The size of this log also picks the next result slot, so clearing it restarts the results at
// slot 0.
std::vector<ExecuteCall> calls;
ExecuteResult pluginResults[8];

// Stands in for a plug-in's Execute: remembers the call and answers with a
// result of its own, a different one per call.
ExecuteResult* recordingExecute(OptionRecord* option, PostedField* fields) {
    // The record is copied before LastText is overwritten below, so the log keeps the text that
    // was passed in.
    ExecuteCall call{option, *option, {}, false};
    std::size_t i = 0;
    for (; fields[i].name != nullptr; ++i) call.fields.emplace_back(fields[i].name, fields[i].value);
    call.endedByNulls = fields[i].value == nullptr;
    calls.push_back(std::move(call));
    // The plug-in may keep what the phone typed in its record.
    setText(option->LastText, "changed by the plug-in");
    // The first call since the last clear gives slot 0, the second slot 1; a ninth would come
    // round to slot 0 again.
    return &pluginResults[(calls.size() - 1) % 8];
}

// The list owns the records through pointers, so the returned pointer stays good when later
// records are added.
OptionRecord* addRecord(OptionList& list, const std::string& id, int32_t index, int32_t security = 0) {
    OptionRecord record = makeOptionRecord();
    setText(record.ID, id);
    setText(record.Name, id + " name");
    record.Index = index;
    record.SecurityRequired = security;
    list.push_back(copyOptionRecord(record));
    return list.back().get();
}

// A page owned by the option's menu, like the pages the program builds.
MenuPage* addPage(MenuPlugin& menu, OptionRecord& owner) {
    // The menu owns the page; the option's SubmenuList below only points to it, so the option must
    // not be used after the menu's pages are gone.
    menu.Pages.push_back(std::make_unique<MenuPage>());
    MenuPage* page = menu.Pages.back().get();
    page->Owner = &menu;
    owner.SubmenuList = page;
    return page;
}

// Tests address some options by position as well as by ID: P is menu.Options[7] and Guarded is
// menu.Options[8]. New options belong at the end of SetUp, or those tests change the wrong record.
class ExecuteOption : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        menu.MenuName = "Tools";
        menu.Execute = recordingExecute;

        addRecord(menu.Options, "Plain", 0);
        OptionRecord* first = addRecord(menu.Options, "Bookmark", 1);
        first->AddOption = 1;
        setText(first->Value, "first");
        OptionRecord* second = addRecord(menu.Options, "Bookmark", 2);
        second->AddOption = 1;
        setText(second->Value, "second");
        addRecord(menu.Options, "Odd(name", 3);
        addRecord(menu.Options, "Locked", 4, 50);
        addRecord(menu.Options, "Open", 5, -50);
        addRecord(menu.Options, "Off", 6)->Active = 0;

        // P needs no level of its own, so what happens to its entries depends on them: two share
        // the ID E, L is a list, High needs 50 and Dark is inactive.
        OptionRecord* parent = addRecord(menu.Options, "P", 7);
        parent->PhoneKind = PhoneKind::Submenu;
        MenuPage* page = addPage(menu, *parent);
        setText(addRecord(page->Entries, "E", 0)->Value, "entry 0");
        OptionRecord* added = addRecord(page->Entries, "E", 1);
        added->AddOption = 1;
        setText(added->Value, "entry 1");
        addRecord(page->Entries, "L", 2)->PhoneKind = PhoneKind::List;
        addRecord(page->Entries, "High", 3, 50);
        addRecord(page->Entries, "Dark", 4)->Active = 0;

        // The reverse of P and High: the parent needs 50 and its entry nothing.
        OptionRecord* guarded = addRecord(menu.Options, "Guarded", 8, 50);
        addRecord(addPage(menu, *guarded)->Entries, "G", 0);

        // A page without entries, to tell it apart from an option with no page at all.
        OptionRecord* empty = addRecord(menu.Options, "Empty", 9);
        addPage(menu, *empty);
    }

    // The default level 10 lies between the levels 0 and 50 used in the fixture, so Plain runs and
    // Locked is refused unless a test passes another level.
    ExecuteOutcome run(const std::string& path, int32_t level = 10, const FormFields& fields = {}) {
        return executeOption(menu, path, fields, level);
    }

    MenuPlugin menu;
};

TEST_F(ExecuteOption, ATopLevelOptionRunsWithTheProgramsOwnRecord) {
    const ExecuteOutcome outcome = run("Plain");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].address, menu.Options[0].get());
    EXPECT_EQ(outcome.Result, &pluginResults[0]);
    EXPECT_EQ(outcome.Folder, "");
    // What the plug-in changed in the record stays for the run.
    EXPECT_EQ(textOf(menu.Options[0]->LastText), "changed by the plug-in");
}

TEST_F(ExecuteOption, TheIndexPicksAmongOptionsOfOneId) {
    const struct {
        const char* path;
        const char* value;
    } cases[] = {
        {"Bookmark(2)", "second"},
        {"Bookmark(1)", "first"},
        {"Bookmark( +2)", "second"},  // blanks and a sign before the digits
        {"Bookmark", "first"},         // without an index the first of the ID
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        calls.clear();
        run(c.path);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(textOf(calls[0].record.Value), c.value);
    }
    // The ID matches but no Bookmark has index 3: a wrong index does not fall back to the first of
    // that ID.
    calls.clear();
    EXPECT_EQ(run("Bookmark(3)").Result, nullptr);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ExecuteOption, AnOpeningParenthesisWithoutAClosingOneIsPartOfTheId) {
    run("Odd(name");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(textOf(calls[0].record.ID), "Odd(name");
}

// The paths fail for different reasons: "plain" differs in case, Plain has no page, and Empty has
// a page but no entries. An unknown entry under P, whose page has entries, does reach the plug-in.
TEST_F(ExecuteOption, NothingIsCarriedOutForAnEmptyOrUnknownPath) {
    for (const char* path : {"", "Nothing", "plain", "Nothing/E", "Plain/E", "Empty/E"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(run(path).Result, nullptr);
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(ExecuteOption, AnOptionAboveTheUsersLevelIsRefused) {
    const ExecuteOutcome refused = run("Locked");
    EXPECT_TRUE(calls.empty());
    // A refusal is a result held by the menu itself, not null, so the caller can tell it from a
    // path that led nowhere.
    ASSERT_EQ(refused.Result, &menu.Refusal);
    EXPECT_STREQ(refused.Result->Message, "You don't have the required security to access this option.");
    EXPECT_EQ(refused.Result->RedirectUrl, nullptr);
    EXPECT_EQ(refused.Result->MenuPath, nullptr);
    EXPECT_EQ(refused.Result->Document, nullptr);
    EXPECT_EQ(refused.Result->Header, nullptr);

    EXPECT_EQ(run("Open").Result, &pluginResults[0]);  // a negative level lets everybody in
    // A level equal to the required one is enough. The slots count on from 0 because the refused
    // run never reached the plug-in.
    EXPECT_EQ(run("Locked", 50).Result, &pluginResults[1]);
    EXPECT_EQ(run("Locked", kTryOutSecurity).Result, &pluginResults[2]);
}

TEST_F(ExecuteOption, InactiveOrClosedMenusAndOptionsCarryOutNothing) {
    EXPECT_EQ(run("Off").Result, nullptr);
    EXPECT_EQ(run("P/Dark").Result, nullptr);
    menu.Options[7]->Active = 0;  // the parent of P's entries
    EXPECT_EQ(run("P/E").Result, nullptr);
    menu.Options[7]->Active = 1;

    // The menu's own level is checked ahead of the option's: at level 10 a menu that needs 20
    // gives null even for Locked, which would otherwise be refused.
    menu.SecurityRequired = 20;
    EXPECT_EQ(run("Plain").Result, nullptr);
    EXPECT_EQ(run("Locked").Result, nullptr);  // not even the refusal
    EXPECT_EQ(run("P/E").Result, nullptr);
    EXPECT_NE(run("Plain", 20).Result, nullptr);
    menu.SecurityRequired = -20;
    EXPECT_NE(run("Plain").Result, nullptr);

    // The level is opened again first, so that only Active can be what stops the next two runs.
    menu.SecurityRequired = -1;
    menu.Active = false;
    EXPECT_EQ(run("Plain").Result, nullptr);
    EXPECT_EQ(run("P/Unknown").Result, nullptr);
    // The two are the runs of Plain at level 20 and under the menu level -20.
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(ExecuteOption, ASubmenuEntryRunsAsACopyNamingItsParent) {
    const ExecuteOutcome outcome = run("P/E(1)");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(outcome.Folder, "P");
    EXPECT_EQ(outcome.Result, &pluginResults[0]);
    const MenuPage* page = pageOf(*menu.Options[7]);
    EXPECT_NE(calls[0].address, page->Entries[1].get());
    EXPECT_EQ(textOf(calls[0].record.Value), "entry 1");
    EXPECT_EQ(textOf(calls[0].record.ID), "E");
    EXPECT_EQ(textOf(calls[0].record.Submenu), "P");
    // The copy's changes are lost.
    EXPECT_EQ(textOf(page->Entries[1]->LastText), "");

    // Without an index the first E is taken, just as at the top level.
    calls.clear();
    run("P/E");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(textOf(calls[0].record.Value), "entry 0");
}

// The bracketed L names the list entry and the rest is the chosen item. The plug-in gets the whole
// text as ID and the item alone as LastText, while Name and PhoneKind still come from the entry L.
TEST_F(ExecuteOption, AListItemReachesThePluginAsItsListEntry) {
    const ExecuteOutcome outcome = run("P/[L]Track 7");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(outcome.Folder, "P");
    EXPECT_EQ(textOf(calls[0].record.ID), "[L]Track 7");
    EXPECT_EQ(textOf(calls[0].record.Submenu), "P");
    EXPECT_EQ(textOf(calls[0].record.LastText), "Track 7");
    EXPECT_EQ(textOf(calls[0].record.Name), "L name");
    EXPECT_EQ(calls[0].record.PhoneKind, PhoneKind::List);
}

TEST_F(ExecuteOption, AnUnknownEntryReachesThePluginAsADefaultRecord) {
    const ExecuteOutcome outcome = run("P/Something else");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(outcome.Folder, "P");
    OptionRecord expected = makeOptionRecord();
    setText(expected.ID, "Something else");
    setText(expected.LastText, "Something else");
    setText(expected.Submenu, "P");
    // Comparing the bytes of the whole record also covers fields not named here, so a value left
    // over from one of P's entries would show.
    EXPECT_EQ(std::memcmp(&calls[0].record, &expected, sizeof expected), 0);
}

TEST_F(ExecuteOption, AnUnknownEntryOfAGuardedParentIsNeitherRunNorRefused) {
    const ExecuteOutcome outcome = run("Guarded/Unknown");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(outcome.Result, nullptr);
    // Folder is filled in although nothing ran, so it says where the path pointed and not that
    // something was carried out.
    EXPECT_EQ(outcome.Folder, "Guarded");
    EXPECT_NE(run("Guarded/Unknown", 50).Result, nullptr);
}

TEST_F(ExecuteOption, AnEntryIsRefusedByItsOwnLevel) {
    // The parent P needs level 0; the entry High needs 50.
    const ExecuteOutcome outcome = run("P/High");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(outcome.Result, &menu.Refusal);
    EXPECT_EQ(outcome.Folder, "P");
}

TEST_F(ExecuteOption, AnEntryNeedsItsParentsLevelAsWell) {
    // Guarded needs level 50, its entry G only 0: the parent's level guards
    // the entry, which is then neither run nor refused.
    const ExecuteOutcome outcome = run("Guarded/G");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(outcome.Result, nullptr);
    EXPECT_FALSE(outcome.CarriedOut);
    EXPECT_EQ(outcome.Folder, "Guarded");
    EXPECT_EQ(run("Guarded/G", 50).Result, &pluginResults[0]);
    menu.Options[8]->SecurityRequired = -50;  // all users
    // This is the second run to reach the plug-in, hence slot 1.
    EXPECT_EQ(run("Guarded/G", 0).Result, &pluginResults[1]);
}

TEST_F(ExecuteOption, TwoParentsOfOneIdBothRunAndTheLastResultCounts) {
    // The twin gets a page of its own, so "P/E" matches once under each parent and the second
    // result replaces the first.
    OptionRecord* twin = addRecord(menu.Options, "P", 10);
    addRecord(addPage(menu, *twin)->Entries, "E", 0);
    const ExecuteOutcome outcome = run("P/E");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(outcome.Result, &pluginResults[1]);
    EXPECT_EQ(outcome.Folder, "P");
}

TEST_F(ExecuteOption, PostedFieldsArePassedInOrderEndedByNulls) {
    // Input comes twice and x is empty: neither may be merged or dropped, and an empty value must
    // not be taken for the end.
    run("Plain", 10, {{"Input", "wap.example.org"}, {"x", ""}, {"Input", "again"}});
    ASSERT_EQ(calls.size(), 1u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Input", "wap.example.org"}, {"x", ""}, {"Input", "again"}};
    EXPECT_EQ(calls[0].fields, expected);
    EXPECT_TRUE(calls[0].endedByNulls);

    calls.clear();
    run("P/E");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].fields.empty());
    // Even without fields the plug-in gets an array holding just the ending pair; recordingExecute
    // reads its first element without checking the pointer.
    EXPECT_TRUE(calls[0].endedByNulls);
}

TEST_F(ExecuteOption, SaysWhetherAnOptionReachedThePlugin) {
    const struct {
        const char* path;
        int32_t level;
        bool carriedOut;
    } cases[] = {
        {"Plain", 10, true},       {"P/E(1)", 10, true},    {"P/[L]Track 7", 10, true},
        {"P/Made up", 10, true},   // an entry the plug-in made up still reaches it
        {"", 10, false},           {"Nothing", 10, false},  {"Off", 10, false},
        {"Locked", 10, false},     // refused
        {"P/High", 10, false},     {"Guarded/G", 10, false}, {"Guarded/G", 50, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        calls.clear();
        EXPECT_EQ(run(c.path, c.level).CarriedOut, c.carriedOut);
        EXPECT_EQ(calls.size(), c.carriedOut ? 1u : 0u);
    }
    menu.Execute = nullptr;
    EXPECT_FALSE(run("Plain").CarriedOut);
    EXPECT_FALSE(run("P/E").CarriedOut);
}

TEST_F(ExecuteOption, APluginWithoutExecuteCarriesOutNothing) {
    menu.Execute = nullptr;
    EXPECT_EQ(run("Plain").Result, nullptr);
    EXPECT_EQ(run("P/E").Result, nullptr);
    // The level is checked before Execute is looked at, so a refusal needs no plug-in function.
    EXPECT_EQ(run("Locked").Result, &menu.Refusal);
}

}  // namespace
}  // namespace corvane
