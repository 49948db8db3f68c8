// Option-path lookup with the access rules as the oracle. A menu tree with
// top-level options, submenus and user-added entries gets fuzzed levels and
// active flags; the fuzzer picks the user's level and the option path, and
// executeOption runs. Whatever reaches the plug-in's Execute must be
// reachable: the menu active and within the user's level, and the option
// active and within it, and for a submenu entry its parent option too.
// A level is within the user's when it is negative or not greater.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "menu/execute_option.h"
#include "tests/server/menu_fixture.h"

namespace corvane {
namespace {

using fuzz::fail;
using fuzz::printable;

struct ExecuteCall {
    const OptionRecord* Address;
    OptionRecord Record;  // as the plug-in saw it
};

std::vector<ExecuteCall> calls;
ExecuteResult pluginResult{};

// The menu plug-in's Execute: remembers what it was asked to carry out.
ExecuteResult* recordingExecute(OptionRecord* option, PostedField* fields) {
    std::size_t i = 0;
    while (fields[i].name != nullptr) ++i;
    if (fields[i].value != nullptr) fail("the posted fields do not end in a pair of nulls");
    calls.push_back({option, *option});
    return &pluginResult;
}

// Levels around the boundaries the rules draw, and now and then any value.
int32_t pickLevel(FuzzedDataProvider& input) {
    static constexpr std::array<int32_t, 16> kLevels{
        std::numeric_limits<int32_t>::min(), -500, -100, -51, -50, -49, -1, 0,
        1, 49, 50, 51, 100, 500, kTryOutSecurity, std::numeric_limits<int32_t>::max()};
    const uint8_t choice = input.ConsumeIntegral<uint8_t>();
    if (choice >= 240) return input.ConsumeIntegral<int32_t>();
    return kLevels[choice % kLevels.size()];
}

void setAccess(FuzzedDataProvider& input, OptionRecord& record) {
    record.Active = input.ConsumeBool() ? 1 : 0;
    record.SecurityRequired = pickLevel(input);
}

OptionRecord& addEntry(MenuPage& page, const std::string& id, int32_t kind = PhoneKind::Plain) {
    OptionRecord& entry = testing::addOption(page.Entries, testing::makeRecord(id, id, kind));
    entry.Index = static_cast<int32_t>(page.Entries.size() - 1);
    return entry;
}

// Top-level IDs are unique but for the two user-added bookmarks, which
// differ by Index; entry IDs repeat across submenus and within one.
void buildMenu(MenuPlugin& menu) {
    for (const char* id : {"Play", "Volume", "Bookmark", "Bookmark", "Playlists", "Radio", "Empty", "Odd(1)"}) {
        OptionRecord& option = testing::addOption(menu.Options, testing::makeRecord(id, id));
        option.Index = static_cast<int32_t>(menu.Options.size() - 1);
    }
    menu.Options[1]->PhoneKind = PhoneKind::Input;
    menu.Options[2]->AddOption = 1;
    menu.Options[3]->AddOption = 1;

    MenuPage& playlists = testing::addSubmenu(menu, *menu.Options[4]);
    addEntry(playlists, "Mix");
    addEntry(playlists, "Rock");
    addEntry(playlists, "Lists", PhoneKind::List);
    addEntry(playlists, "Mix").AddOption = 1;

    MenuPage& radio = testing::addSubmenu(menu, *menu.Options[5]);
    addEntry(radio, "Mix");
    addEntry(radio, "News");

    testing::addSubmenu(menu, *menu.Options[6]);  // a submenu without entries
}

std::string pickOne(FuzzedDataProvider& input, std::initializer_list<const char*> choices) {
    const std::size_t choice = input.ConsumeIntegralInRange<std::size_t>(0, choices.size());
    if (choice == choices.size()) return input.ConsumeRandomLengthString(12);
    return *(choices.begin() + choice);
}

// Mostly paths of the forms a phone sends, built from the tree's IDs; now
// and then any bytes.
std::string pickPath(FuzzedDataProvider& input) {
    if (input.ConsumeIntegral<uint8_t>() < 32) return input.ConsumeRemainingBytesAsString();
    const std::string parent = pickOne(input, {"", "Playlists", "Radio", "Empty", "Play", "Bookmark"});
    std::string entry = pickOne(input, {"Mix", "Rock", "Lists", "News", "Play", "Bookmark", "Volume", "Odd"});
    if (input.ConsumeBool()) entry = "[" + entry + "]" + pickOne(input, {"Song", ""});
    if (input.ConsumeBool()) entry += "(" + std::to_string(input.ConsumeIntegralInRange<int32_t>(-1, 4)) + ")";
    return parent.empty() ? entry : parent + "/" + entry;
}

bool within(int32_t securityRequired, int32_t userLevel) {
    return securityRequired < 0 || securityRequired <= userLevel;
}

std::string describe(const char* what, const OptionRecord& record) {
    return std::string(what) + " " + printable(textOf(record.ID)) + " (Index " + std::to_string(record.Index) +
           ", level " + std::to_string(record.SecurityRequired) + (record.Active ? ", active)" : ", inactive)");
}

// The entry of the page that a copy was made from: the ID is the key of the
// entry text ("[List]Item" names the List entry), the Index the entry's own.
const OptionRecord* entryOfCopy(const MenuPage& page, const OptionRecord& copy) {
    std::string key = textOf(copy.ID);
    const std::size_t close = key.find(']');
    if (!key.empty() && key.front() == '[' && close != std::string::npos) key = key.substr(1, close - 1);
    for (const auto& entry : page.Entries) {
        if (textOf(entry->ID) == key && entry->Index == copy.Index) return entry.get();
    }
    return nullptr;  // a record the program made up for an entry it does not know
}

void checkCall(const MenuPlugin& menu, const ExecuteCall& call, int32_t userLevel, const std::string& path) {
    const std::string context = "path " + printable(path) + ", user level " + std::to_string(userLevel) + ", menu level " +
                                std::to_string(menu.SecurityRequired) + (menu.Active ? " (active)" : " (inactive)") + ": ";
    if (!menu.Active || !within(menu.SecurityRequired, userLevel)) fail(context + "an option of a closed menu ran");

    for (const auto& option : menu.Options) {
        if (option.get() != call.Address) continue;
        if (!option->Active || !within(option->SecurityRequired, userLevel)) {
            fail(context + describe("top-level option", *option) + " ran");
        }
        return;
    }

    const std::string parentId = textOf(call.Record.Submenu);
    const OptionRecord* parent = nullptr;
    for (const auto& option : menu.Options) {
        if (textOf(option->ID) == parentId && pageOf(*option) != nullptr) parent = option.get();
    }
    if (parent == nullptr) fail(context + "a record outside the menu ran: " + describe("record", call.Record));
    if (!parent->Active || !within(parent->SecurityRequired, userLevel)) {
        fail(context + describe("entry", call.Record) + " ran under " + describe("parent option", *parent));
    }
    if (const OptionRecord* entry = entryOfCopy(*pageOf(*parent), call.Record)) {
        if (!entry->Active || !within(entry->SecurityRequired, userLevel)) {
            fail(context + describe("submenu entry", *entry) + " of " + printable(parentId) + " ran");
        }
    }
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace corvane;
    FuzzedDataProvider input(data, size);

    MenuPlugin menu;
    menu.MenuName = "Tools";
    menu.Execute = recordingExecute;
    buildMenu(menu);

    menu.Active = input.ConsumeBool();
    menu.SecurityRequired = pickLevel(input);
    for (const auto& option : menu.Options) {
        setAccess(input, *option);
        if (MenuPage* page = pageOf(*option)) {
            for (const auto& entry : page->Entries) setAccess(input, *entry);
        }
    }
    const int32_t userLevel = pickLevel(input);
    const std::string path = pickPath(input);

    calls.clear();
    const ExecuteOutcome outcome = executeOption(menu, path, {{"Input", "typed"}}, userLevel);
    for (const ExecuteCall& call : calls) checkCall(menu, call, userLevel, path);

    if (outcome.Result != nullptr && outcome.Result != &pluginResult && outcome.Result != &menu.Refusal) {
        fuzz::fail("the result is neither the plug-in's nor the refusal");
    }
    if (outcome.Result == &menu.Refusal && std::string(menu.Refusal.Message) != kRefusalText) {
        fuzz::fail("the refusal slot holds another text");
    }
    return 0;
}
