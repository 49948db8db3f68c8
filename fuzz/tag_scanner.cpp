// The tag scanner and the settings file: any bytes in Preferences.xml. The
// scan must end and not fault, and what the loader takes from a file must
// survive being written and read again: load -> save -> load gives the same
// users, groups and preferences as the first load. A file the loader finds
// damaged still yields what came before the damage, and that must survive
// too; what the writer produces is never found damaged.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "menu/menu_tree.h"
#include "settings/settings_file.h"
#include "settings/settings_writer.h"
#include "settings/tag_scanner.h"
#include "tests/settings/temp_folder.h"

namespace corvane {
namespace {

using fuzz::fail;
using fuzz::printable;
using fuzz::require;

// Every tag lies further on than the one before, so a scan of n characters
// ends after at most n tags.
void scanAllTags(const std::string& bytes) {
    const std::string text = prepareSettingsText(bytes);
    require(text.find_first_of("\n\t") == std::string::npos, "line feed or TAB left in the prepared text");
    TextPosition position = 0;
    std::string name;
    std::string content;
    AttributeList attributes;
    std::size_t tags = 0;
    while (true) {
        const TextPosition before = position;
        if (!readNextTag(text, position, name, content, attributes)) break;
        require(position > before, "the scan did not move on");
        require(static_cast<std::size_t>(position) < text.size() && text[static_cast<std::size_t>(position)] == '>',
                "the position is not at the tag's \">\"");
        require(++tags <= text.size(), "more tags than characters");
    }
    require(position == kEndOfText, "the scan ended before the end");
}

struct Loaded {
    std::vector<UserRecord> Users;
    UserRecord SingleUser;
    std::vector<PreferenceGroup> Groups;
    bool Damaged = false;
};

const testing::TempFolder& scratch() {
    static const testing::TempFolder folder;
    return folder;
}

// Loads bytes as the main window does at start-up, from a fresh state.
Loaded load(const std::string& bytes) {
    testing::writeBytes(scratch().file(kSettingsFileName), bytes);
    Loaded loaded;
    PreferenceGroup programGroup;
    MenuList menus;
    const SettingsHost host{scratch().path().string(), "", loaded.Users, loaded.SingleUser, programGroup, menus};
    std::optional<LoadedSettings> settings = loadSettings(host);
    if (!settings) fail("an existing settings file was not read");
    loaded.Groups = std::move(settings->Groups);
    loaded.Damaged = settings->Damage.has_value();
    // A damaged file is copied aside; the copies of earlier inputs must not pile up.
    for (const auto& entry : std::filesystem::directory_iterator(scratch().path())) {
        if (entry.path().filename().string().starts_with(std::string(kSettingsFileName) + ".damaged-")) {
            std::filesystem::remove(entry.path());
        }
    }
    return loaded;
}

// The identities the file keeps: the Session-field kind lives only as long
// as the program runs.
std::vector<const UidRecord*> storedIdentities(const UserRecord& user) {
    std::vector<const UidRecord*> stored;
    for (const UidRecord& identity : user.Identities) {
        if (identity.Type == KeySource::Cookie || identity.Type == KeySource::SubscriberNumber) stored.push_back(&identity);
    }
    return stored;
}

void compareUser(const UserRecord& first, const UserRecord& second, bool single, const std::string& which) {
    // The single user is always written under its reserved name and without a level.
    if (!single && first.Name != second.Name) fail(which + " name " + printable(first.Name) + " came back as " + printable(second.Name));
    if (!single && first.Security != second.Security) fail(which + " " + printable(first.Name) + ": level changed");
    if (first.AutoLogin != second.AutoLogin) fail(which + " " + printable(first.Name) + ": auto-login changed");
    if (first.PasswordDigest != second.PasswordDigest) {
        fail(which + " " + printable(first.Name) + ": password " + printable(first.PasswordDigest) + " came back as " +
             printable(second.PasswordDigest));
    }
    const auto a = storedIdentities(first);
    const auto b = storedIdentities(second);
    if (a.size() != b.size()) fail(which + " " + printable(first.Name) + ": identity count changed");
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i]->Type != b[i]->Type || a[i]->Host != b[i]->Host || a[i]->Digest != b[i]->Digest) {
            fail(which + " " + printable(first.Name) + ": identity " + std::to_string(i) + " changed (" +
                 printable(a[i]->Host) + " " + printable(a[i]->Digest) + " -> " + printable(b[i]->Host) + " " +
                 printable(b[i]->Digest) + ")");
        }
    }
}

// A preference's attributes as the writer keeps them: its ID is written
// once, from the preference, so the list's own "ID" pairs do not count.
std::vector<AttributePair> writtenAttributes(const Preference& preference) {
    std::vector<AttributePair> pairs;
    if (!preference.Attributes) return pairs;
    for (const AttributePair& pair : preference.Attributes->Pairs) {
        if (pair.Name != "ID") pairs.push_back(pair);
    }
    return pairs;
}

void comparePreference(const Preference& first, const Preference& second, const std::string& where) {
    const std::string what = where + " preference " + printable(first.ID);
    if (first.ID != second.ID) fail(what + " came back as " + printable(second.ID));
    if (first.Type != second.Type) fail(what + ": type changed");
    switch (first.Type) {
        case PreferenceType::Integer:
            if (first.Integer != second.Integer) fail(what + ": integer changed");
            return;
        case PreferenceType::Text:
            if (first.Text != second.Text) fail(what + ": text " + printable(first.Text) + " came back as " + printable(second.Text));
            return;
        case PreferenceType::Bool:
            if (first.Bool != second.Bool) fail(what + ": bool changed");
            return;
        case PreferenceType::Binary:
            if (first.Binary != second.Binary) {
                fail(what + ": bytes " + printable(first.Binary) + " came back as " + printable(second.Binary));
            }
            return;
        default: break;
    }
    const std::vector<AttributePair> a = writtenAttributes(first);
    const std::vector<AttributePair> b = writtenAttributes(second);
    if (a.size() != b.size()) fail(what + ": attribute count changed");
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].Name != b[i].Name || a[i].Value != b[i].Value) {
            fail(what + ": attribute " + printable(a[i].Name) + "=" + printable(a[i].Value) + " came back as " +
                 printable(b[i].Name) + "=" + printable(b[i].Value));
        }
    }
}

void compareGroups(const std::vector<PreferenceGroup>& first, const std::vector<PreferenceGroup>& second) {
    if (first.size() != second.size()) fail("group count changed");
    for (std::size_t g = 0; g < first.size(); ++g) {
        const PreferenceGroup& a = first[g];
        const PreferenceGroup& b = second[g];
        const std::string where = "group " + printable(a.ID);
        if (a.ID != b.ID) fail(where + " came back as " + printable(b.ID));
        if (a.SecurityRequired != b.SecurityRequired || a.Index != b.Index || a.Active != b.Active) {
            fail(where + ": menu settings changed");
        }
        if (a.Preferences.size() != b.Preferences.size()) fail(where + ": preference count changed");
        for (std::size_t p = 0; p < a.Preferences.size(); ++p) comparePreference(a.Preferences[p], b.Preferences[p], where);
    }
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace corvane;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    scanAllTags(bytes);

    const Loaded first = load(bytes);
    const Loaded second = load(settingsText(first.Users, first.SingleUser, first.Groups));
    if (second.Damaged) fuzz::fail("the file the writer made was found damaged");

    if (first.Users.size() != second.Users.size()) {
        fuzz::fail("user count changed: " + std::to_string(first.Users.size()) + " -> " +
                   std::to_string(second.Users.size()));
    }
    for (std::size_t i = 0; i < first.Users.size(); ++i) {
        compareUser(first.Users[i], second.Users[i], false, "user " + std::to_string(i));
    }
    compareUser(first.SingleUser, second.SingleUser, true, "single user");
    compareGroups(first.Groups, second.Groups);
    return 0;
}
