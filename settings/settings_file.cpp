#include "settings/settings_file.h"

#include <unordered_set>

#include "platform/autostart.h"
#include "settings/atoi32.h"
#include "settings/safe_file.h"
#include "settings/settings_writer.h"
#include "settings/tag_scanner.h"
#include "settings/text_escapes.h"

namespace corvane {

namespace {

constexpr std::string_view kPreferenceEndTag = "</Preference>";

bool isTrue(const std::string& value) { return value == "true"; }

// Attribute values come back with their entities decoded (see text_escapes.h).
void decodeValues(AttributeList& attributes) {
    for (AttributePair& pair : attributes.Pairs) pair.Value = decodeEntities(pair.Value);
}

// What the loader is in the middle of while it walks the tags.
class SettingsReader {
public:
    SettingsReader(const std::string& text, const SettingsHost& host) : text_(text), host_(host) {}

    std::vector<PreferenceGroup> read() {
        if (!nextTag() || name_ != "?xml" || !nextTag() || name_ != "Preferences") return {};
        while (nextTag()) {
            if (name_ == "Users") {
                host_.Users.clear();
                currentUser_ = None;
            } else if (name_ == "User") {
                readUser();
            } else if (name_ == "UID") {
                readIdentity();
            } else if (name_ == "Group") {
                readGroup();
            } else if (name_ == "Preference") {
                readPreference();
            }
        }
        closeGroup();
        return std::move(groups_);
    }

private:
    enum CurrentUser { None, Listed, Single };

    bool nextTag() {
        // A self-closed tag has no content of its own; what an earlier tag
        // left here must not become its value.
        content_.clear();
        if (!readNextTag(text_, position_, name_, content_, attributes_)) return false;
        decodeValues(attributes_);
        return true;
    }

    std::string attribute(std::string_view name) const { return attributeValue(attributes_, name); }

    void readUser() {
        UserRecord user;
        user.AutoLogin = isTrue(attribute("AutoLogin"));
        user.Security = atoi32(attribute("Security"));
        user.PasswordDigest = attribute("Password");
        user.Name = attribute("Name");
        if (user.Name != kSingleUserName) {
            host_.Users.push_back(std::move(user));
            currentUser_ = Listed;
        } else {
            host_.SingleUser = std::move(user);
            currentUser_ = Single;
        }
    }

    void readIdentity() {
        // Kept by position, not by pointer: later users grow the list.
        UserRecord* owner = currentUser_ == Listed ? &host_.Users.back()
                            : currentUser_ == Single ? &host_.SingleUser
                                                     : nullptr;
        if (owner == nullptr) return;
        UidRecord identity;
        identity.Type = atoi32(attribute("Type"));
        identity.Digest = attribute("UID");
        identity.Host = attribute("Host");
        owner->Identities.push_back(std::move(identity));
    }

    void readGroup() {
        closeGroup();
        PreferenceGroup group;
        group.ID = attribute("ID");
        const std::string index = attribute("Index");
        if (!index.empty()) group.Index = atoi32(index);
        const std::string security = attribute("SecurityRequired");
        if (!security.empty()) group.SecurityRequired = atoi32(security);
        group.Active = attribute("Active") != "false";
        group_ = std::move(group);
    }

    void closeGroup() {
        if (group_) groups_.push_back(std::move(*group_));
        group_.reset();
    }

    void readPreference() {
        const std::string content = preferenceContent();
        if (!group_) return;
        Preference preference;
        preference.ID = attribute("ID");
        preference.Attributes = attributes_;
        const std::string type = attribute("Type");
        preference.Type = type.empty() ? PreferenceType::Attributes : atoi32(type);
        switch (preference.Type) {
            case PreferenceType::Integer: preference.Integer = atoi32(content); break;
            case PreferenceType::Text: preference.Text = decodeEntities(content); break;
            case PreferenceType::Bool: preference.Bool = content == "true"; break;
            case PreferenceType::Binary: preference.Binary = unescapeBinary(content); break;
            default: break;
        }
        group_->Preferences.push_back(std::move(preference));
    }

    // The element's content, with the scan moved past its end tag. A
    // preference has no tags inside, and a binary value may hold an escaped
    // "<" that must not be taken for one. The end of a binary value is found
    // with its escapes in mind, so that even an escaped "</Preference>"
    // inside it stays part of the value.
    std::string preferenceContent() {
        if (atoi32(attribute("Type")) != PreferenceType::Binary) {
            if (!content_.empty()) position_ += static_cast<TextPosition>(content_.size() + kPreferenceEndTag.size());
            return content_;
        }
        const std::size_t start = static_cast<std::size_t>(position_) + 1;
        if (text_[start - 2] == '/') return std::string();  // self-closed
        for (std::size_t i = start; i < text_.size(); ++i) {
            if (text_[i] == '\\') {
                ++i;
            } else if (text_.compare(i, kPreferenceEndTag.size(), kPreferenceEndTag) == 0) {
                position_ = static_cast<TextPosition>(i + kPreferenceEndTag.size() - 1);
                return text_.substr(start, i - start);
            }
        }
        return std::string();
    }

    const std::string& text_;
    const SettingsHost& host_;
    TextPosition position_ = 0;
    std::string name_;
    std::string content_;
    AttributeList attributes_;
    CurrentUser currentUser_ = None;
    std::optional<PreferenceGroup> group_;
    std::vector<PreferenceGroup> groups_;
};

// Stored texts go into char[256] fields through setText, which keeps at most
// 255 characters.
void applyStoredState(OptionRecord& record, const AttributeList& attributes, bool addOption) {
    record.SecurityRequired = atoi32(attributeValue(attributes, "SecurityRequired"));
    setText(record.ID, attributeValue(attributes, "ID"));
    record.Active = isTrue(attributeValue(attributes, "Active")) ? 1 : 0;
    setText(record.Name, attributeValue(attributes, "Name"));
    record.Index = atoi32(attributeValue(attributes, "Index"));
    const std::string value = attributeValue(attributes, "Value");
    if (!value.empty()) setText(record.Value, value);
    const std::string submenu = attributeValue(attributes, "Submenu");
    if (!submenu.empty()) setText(record.Submenu, submenu);
    if (addOption) record.AddOption = 1;
}

// The group a menu is saved as: what the plug-in adds through
// GetPreferences, then every top-level option followed by the entries of its
// submenu.
PreferenceGroup menuGroupOf(const MenuPlugin& menu) {
    PreferenceGroup group;
    group.ID = menu.Name;
    menu.getPreferences(&group.Preferences);
    for (const auto& option : menu.Options) {
        group.Preferences.push_back(optionPreference(*option));
        if (const MenuPage* page = pageOf(*option)) {
            for (const auto& entry : page->Entries) group.Preferences.push_back(optionPreference(*entry));
        }
    }
    group.Index = menu.Index;
    group.SecurityRequired = menu.SecurityRequired;
    group.Active = menu.Active;
    return group;
}

void writeAutostart(const SettingsHost& host, const Preference& autorun) {
    // A failure here leaves the entry as it was; the settings are written all the same.
    if (autorun.Bool) {
        platform::setAutostart(kAutostartEntryName, host.ExecutablePath);
    } else {
        platform::deleteAutostart(kAutostartEntryName);
    }
}

}  // namespace

std::string settingsFilePath(const std::string& programFolder) {
    if (programFolder.empty()) return kSettingsFileName;
    if (programFolder.back() == '/') return programFolder + kSettingsFileName;
    return programFolder + "/" + kSettingsFileName;
}

std::optional<std::vector<PreferenceGroup>> loadSettings(const SettingsHost& host) {
    const std::optional<std::string> text = readSettingsText(settingsFilePath(host.ProgramFolder));
    if (!text) return std::nullopt;
    return SettingsReader(*text, host).read();
}

void applyMenuGroup(PreferenceGroup& group, MenuPlugin& menu) {
    menu.SecurityRequired = group.SecurityRequired;
    menu.Index = group.Index;
    menu.Active = group.Active;

    // Options created from this group's AddOption preferences are its own
    // records; a later preference of a plug-in option that happens to share
    // the template's ID must not overwrite them.
    std::unordered_set<const OptionRecord*> added;
    for (Preference& preference : group.Preferences) {
        if (!preference.Attributes) continue;
        const AttributeList& attributes = *preference.Attributes;
        const std::string submenu = attributeValue(attributes, "Submenu");
        if (isTrue(attributeValue(attributes, "AddOption"))) {
            OptionRecord record = addTemplateOf(menu, submenu);
            applyStoredState(record, attributes, true);
            OptionList& list = entriesOf(menu, submenu);
            list.push_back(copyOptionRecord(record));
            added.insert(list.back().get());
        } else {
            const std::string id = attributeValue(attributes, "ID");
            for (auto& record : entriesOf(menu, submenu)) {
                if (textOf(record->ID) == id && !added.contains(record.get())) {
                    applyStoredState(*record, attributes, false);
                }
            }
        }
        preference.Attributes.reset();
    }
    if (!group.Preferences.empty()) menu.setPreferences(&group.Preferences.front());
}

Preference optionPreference(const OptionRecord& option) {
    Preference preference;
    preference.ID = textOf(option.ID);
    preference.Type = PreferenceType::Attributes;
    AttributeList attributes;
    addAttribute(attributes, "Active", option.Active ? "true" : "false");
    const std::string value = textOf(option.Value);
    if (!value.empty()) addAttribute(attributes, "Value", value);
    const std::string submenu = textOf(option.Submenu);
    if (!submenu.empty()) addAttribute(attributes, "Submenu", submenu);
    addAttribute(attributes, "Name", textOf(option.Name));
    addAttribute(attributes, "SecurityRequired", std::to_string(option.SecurityRequired));
    addAttribute(attributes, "Index", std::to_string(option.Index));
    if (option.AddOption) addAttribute(attributes, "AddOption", "true");
    preference.Attributes = std::move(attributes);
    return preference;
}

bool saveSettings(const SettingsHost& host) {
    PreferenceGroup own = host.ProgramGroup;
    if (const Preference* autorun = own.find("Autorun")) {
        writeAutostart(host, *autorun);
        own.remove("Autorun");
    }

    std::vector<PreferenceGroup> groups;
    groups.push_back(std::move(own));
    for (const auto& menu : host.Menus) groups.push_back(menuGroupOf(*menu));

    return replaceFileContents(settingsFilePath(host.ProgramFolder),
                               settingsText(host.Users, host.SingleUser, groups));
}

}  // namespace corvane
