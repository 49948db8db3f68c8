#include "settings/settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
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
constexpr std::string_view kDamagedInfix = ".damaged-";

bool isTrue(const std::string& value) { return value == "true"; }

// Attribute values come back with their entities decoded (see text_escapes.h).
void decodeValues(AttributeList& attributes) {
    for (AttributePair& pair : attributes.Pairs) pair.Value = decodeEntities(pair.Value);
}

// Whether a "<" lies outside the quoted values of a tag's inner text. The
// writer escapes nothing, so a value may hold any "<" (a user called
// "Tom & Jerry <3"); anywhere else a "<" is where the next line began after
// this one was cut off, and the tag swallowed it.
bool lessThanOutsideValues(std::string_view inner) {
    bool quoted = false;
    for (char c : inner) {
        if (c == '"') quoted = !quoted;
        if (c == '<' && !quoted) return true;
    }
    return false;
}

// Whether the inner text of a tag, after its name, is nothing but the
// attribute pairs the scanner reads, each as ` name="value"`, and an
// optional closing "/". Anything the scanner would skip or stop at (a stray
// quote, a value whose closing quote is missing because a ">" in it ended
// the tag) means the tag lost part of itself. What is wrong, or nothing.
std::optional<std::string> attributeProblem(std::string_view inner, std::size_t nameLength) {
    std::size_t at = nameLength;
    for (;;) {
        const std::size_t tail = inner.find_first_not_of(' ', at);
        if (tail == std::string_view::npos || (inner[tail] == '/' && tail + 1 == inner.size())) return std::nullopt;
        if (inner[at] != ' ') return "text that is no attribute (a stray quote?)";
        const std::size_t equals = inner.find('=', at + 1);
        if (equals == std::string_view::npos || equals == at + 1 ||
            inner.substr(at + 1, equals - at - 1).find('"') != std::string_view::npos) {
            return "text that is no attribute (a stray quote?)";
        }
        if (equals + 1 >= inner.size() || inner[equals + 1] != '"') return "an attribute without a quoted value";
        const std::size_t close = inner.find('"', equals + 2);
        if (close == std::string_view::npos) return "a value without its closing quote (a raw \">\" or a stray quote?)";
        at = close + 1;
    }
}

// The attributes each of these tags always carries as the writer makes it;
// a tag without one lost it, and writing it back would lose it for good.
std::vector<std::string_view> requiredAttributes(const std::string& tag, bool singleUser) {
    if (tag == "User") {
        if (singleUser) return {"Name", "AutoLogin", "Password"};
        return {"Name", "Security", "AutoLogin", "Password"};
    }
    if (tag == "UID") return {"Type", "Host", "UID"};
    if (tag == "Group" || tag == "Preference") return {"ID"};
    return {};
}

bool isCheckedTag(const std::string& name) {
    return name == "User" || name == "UID" || name == "Group" || name == "Preference";
}

// What the loader is in the middle of while it walks the tags.
class SettingsReader {
public:
    SettingsReader(const PreparedText& prepared, const SettingsHost& host)
        : prepared_(prepared), text_(prepared.Text), host_(host) {}

    LoadedSettings read() {
        constexpr const char* kNotSettings = "the file does not begin with the tags <?xml ...> and <Preferences>";
        if (!nextTag()) {
            const bool plain = prepared_.NulLine == 0 && text_.find_first_not_of(' ') != std::string::npos;
            return finish(plain ? damageAt(0, kNotSettings) : endOfText());
        }
        if (name_ != "?xml") return finish(damageAt(tagStart_, kNotSettings));
        if (!nextTag()) return finish(endOfText());
        if (name_ != "Preferences") return finish(damageAt(tagStart_, kNotSettings));
        while (nextTag()) {
            if (inner_ == "/Preferences") return finish(std::nullopt);
            if (cutOff()) {
                return finish(damageAt(tagStart_, (isCheckedTag(name_) ? "the " + name_ + " tag" : std::string("a tag")) +
                                                      " holds a \"<\" outside its values (its line was cut off?)"));
            }
            if (isCheckedTag(name_)) {
                if (auto problem = tagProblem()) return finish(damageAt(tagStart_, *problem));
            }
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
                if (auto problem = readPreference()) return finish(damageAt(tagStart_, *problem));
            }
        }
        return finish(endOfText());
    }

private:
    enum CurrentUser { None, Listed, Single };

    bool nextTag() {
        // A self-closed tag has no content of its own; what an earlier tag
        // left here must not become its value.
        content_.clear();
        tagStart_ = position_ < 0 ? std::string::npos : text_.find('<', static_cast<std::size_t>(position_));
        if (!readNextTag(text_, position_, name_, content_, attributes_)) return false;
        inner_ = std::string_view(text_).substr(tagStart_ + 1, static_cast<std::size_t>(position_) - tagStart_ - 1);
        decodeValues(attributes_);
        return true;
    }

    bool selfClosed() const { return !inner_.empty() && inner_.back() == '/'; }

    std::string attribute(std::string_view name) const { return attributeValue(attributes_, name); }

    bool hasAttribute(std::string_view name) const {
        for (const AttributePair& pair : attributes_.Pairs) {
            if (pair.Name == name) return true;
        }
        return false;
    }

    // Whether the current tag ran on into the next line because its own was
    // cut off. Declarations and comments are not the writer's and may hold anything.
    bool cutOff() const {
        if (!inner_.empty() && (inner_.front() == '?' || inner_.front() == '!')) return false;
        return lessThanOutsideValues(inner_);
    }

    // Whether the current tag of a checked kind reads whole: its quotes pair
    // into attributes, whatever "<" or "&" their values hold.
    std::optional<std::string> tagProblem() const {
        const std::string tag = "the " + name_ + " tag";
        if (auto problem = attributeProblem(inner_, name_.size())) {
            // A line cut inside a value runs on into the next tag, which then sits in the value.
            const bool maybeCut = inner_.find('<') != std::string_view::npos;
            return tag + " has " + *problem + (maybeCut ? ", or its line was cut off" : "");
        }
        for (std::string_view required : requiredAttributes(name_, attribute("Name") == kSingleUserName)) {
            if (!hasAttribute(required)) return tag + " has no " + std::string(required) + " attribute";
        }
        return std::nullopt;
    }

    SettingsDamage damageAt(std::size_t position, std::string problem) const {
        SettingsDamage damage;
        damage.Line = position == std::string::npos ? prepared_.lastLine() : prepared_.lineOf(position);
        damage.Problem = std::move(problem);
        return damage;
    }

    // The text ran out before </Preferences>: a NUL byte cut it, or the file itself ends early.
    SettingsDamage endOfText() const {
        SettingsDamage damage;
        if (prepared_.NulLine != 0) {
            damage.Line = prepared_.NulLine;
            damage.Problem = "a NUL byte (the file is binary, or text in UTF-16; it must be plain 8-bit text)";
        } else if (text_.find_first_not_of(' ') == std::string::npos) {
            damage.Line = prepared_.lastLine();
            damage.Problem = "the file is empty";
        } else {
            damage.Line = prepared_.lastLine();
            damage.Problem = "the file ends here, before </Preferences> (it was cut off)";
        }
        return damage;
    }

    LoadedSettings finish(std::optional<SettingsDamage> damage) {
        closeGroup();
        return LoadedSettings{std::move(groups_), std::move(damage), {}};
    }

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

    std::optional<std::string> readPreference() {
        const std::optional<std::string> content = preferenceContent();
        if (!content) return "the value of the Preference \"" + attribute("ID") + "\" is not closed by </Preference>";
        if (!group_) return std::nullopt;
        Preference preference;
        preference.ID = attribute("ID");
        preference.Attributes = attributes_;
        const std::string type = attribute("Type");
        preference.Type = type.empty() ? PreferenceType::Attributes : atoi32(type);
        switch (preference.Type) {
            case PreferenceType::Integer: preference.Integer = atoi32(*content); break;
            case PreferenceType::Text: preference.Text = decodeEntities(*content); break;
            case PreferenceType::Bool: preference.Bool = *content == "true"; break;
            case PreferenceType::Binary: preference.Binary = unescapeBinary(*content); break;
            default: break;
        }
        group_->Preferences.push_back(std::move(preference));
        return std::nullopt;
    }

    // The element's content, with the scan moved past its end tag; nothing
    // when the value is cut from its end tag. A preference has no tags
    // inside, and a binary value may hold an escaped "<" that must not be
    // taken for one. The end of a binary value is found with its escapes in
    // mind, so that even an escaped "</Preference>" inside it stays part of
    // the value. Only a text may hold a raw "<" (files written before
    // entities were used have them); in any other value it means that the
    // value runs on into the next tags because its own end tag is missing.
    std::optional<std::string> preferenceContent() {
        const int32_t type = atoi32(attribute("Type"));
        const bool typed = type >= PreferenceType::Integer && type <= PreferenceType::Binary;
        if (selfClosed()) return std::string();
        const std::size_t start = static_cast<std::size_t>(position_) + 1;
        if (type != PreferenceType::Binary) {
            const bool ended = !content_.empty() || text_.compare(start, kPreferenceEndTag.size(), kPreferenceEndTag) == 0;
            if (typed && !ended) return std::nullopt;
            if (type != PreferenceType::Text && content_.find('<') != std::string::npos) return std::nullopt;
            if (!content_.empty()) position_ += static_cast<TextPosition>(content_.size() + kPreferenceEndTag.size());
            return content_;
        }
        for (std::size_t i = start; i < text_.size(); ++i) {
            if (text_[i] == '\\') {
                ++i;
            } else if (text_.compare(i, kPreferenceEndTag.size(), kPreferenceEndTag) == 0) {
                position_ = static_cast<TextPosition>(i + kPreferenceEndTag.size() - 1);
                return text_.substr(start, i - start);
            } else if (text_[i] == '<') {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    const PreparedText& prepared_;
    const std::string& text_;
    const SettingsHost& host_;
    TextPosition position_ = 0;
    std::size_t tagStart_ = std::string::npos;
    std::string name_;
    std::string_view inner_;
    std::string content_;
    AttributeList attributes_;
    CurrentUser currentUser_ = None;
    std::optional<PreferenceGroup> group_;
    std::vector<PreferenceGroup> groups_;
};

// Keeps the bytes of a damaged settings file under a name of their own
// beside it, unless an earlier start kept the same bytes already.
void keepDamagedCopy(const std::string& path, const std::string& bytes, SettingsDamage& damage) {
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string prefix = file.filename().string() + std::string(kDamagedInfix);
    std::error_code ignored;
    for (fs::directory_iterator it(file.parent_path(), ignored), end; !ignored && it != end; it.increment(ignored)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || !it->is_regular_file(ignored) || it->file_size(ignored) != bytes.size()) {
            continue;
        }
        std::string earlier;
        std::string error;
        if (readWholeFile(it->path().string(), earlier, error) == ReadResult::Read && earlier == bytes) {
            damage.CopyPath = it->path().string();
            damage.CopyExisted = true;
            return;
        }
    }
    const std::string base = (file.parent_path() / damagedCopyName(std::time(nullptr))).string();
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const std::string candidate = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        const int error = writeNewFile(candidate, bytes);
        if (error == 0) {
            damage.CopyPath = candidate;
            return;
        }
        if (error != EEXIST) {
            damage.CopyError = std::strerror(error);
            return;
        }
    }
    damage.CopyError = "every name for it is taken";
}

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

// Empty when the entry now is as "Autorun" says, else what went wrong.
std::string writeAutostart(const SettingsHost& host, const Preference& autorun) {
    const bool done = autorun.Bool ? platform::setAutostart(kAutostartEntryName, host.ExecutablePath)
                                   : platform::deleteAutostart(kAutostartEntryName);
    if (done) return {};
    return std::string("the autostart entry ") + platform::autostartEntryPath(kAutostartEntryName) + " could not be " +
           (autorun.Bool ? "written" : "removed");
}

// Why the settings file must not be replaced although it could be: it is
// read-only. Root may write anything, so for root only the mode counts.
std::optional<std::string> readOnlyProblem(const std::string& path) {
    const std::string target = linkTarget(path);
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    if (::geteuid() == 0) {
        if ((info.st_mode & 0222) != 0) return std::nullopt;
    } else if (::access(target.c_str(), W_OK) == 0) {
        return std::nullopt;
    } else if (errno == EROFS) {
        return target + " lies on a read-only file system";
    } else if (errno != EACCES) {
        return std::nullopt;
    }
    return target + " is read-only";
}

}  // namespace

std::string settingsFilePath(const std::string& programFolder) {
    if (programFolder.empty()) return kSettingsFileName;
    if (programFolder.back() == '/') return programFolder + kSettingsFileName;
    return programFolder + "/" + kSettingsFileName;
}

std::optional<LoadedSettings> loadSettings(const SettingsHost& host) {
    const std::string path = settingsFilePath(host.ProgramFolder);
    std::string bytes;
    std::string error;
    switch (readWholeFile(path, bytes, error)) {
        case ReadResult::Missing:
            return std::nullopt;
        case ReadResult::Failed: {
            SettingsDamage damage;
            // Nothing of it can be copied either; it stays where it is.
            damage.Problem = "it cannot be read: " + error;
            return LoadedSettings{{}, std::move(damage), {}};
        }
        case ReadResult::Read:
            break;
    }
    const PreparedText prepared = prepareSettingsFile(bytes);
    LoadedSettings loaded = SettingsReader(prepared, host).read();
    if (loaded.Damage) keepDamagedCopy(path, bytes, *loaded.Damage);
    loaded.Bytes = std::move(bytes);
    return loaded;
}

std::string damagedCopyName(std::time_t when) {
    std::tm local {};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string(kSettingsFileName) + std::string(kDamagedInfix) + stamp;
}

std::string describeDamage(const SettingsDamage& damage) {
    if (damage.Line == 0) return damage.Problem;
    return "line " + std::to_string(damage.Line) + ": " + damage.Problem;
}

int removeInterruptedSaves(const std::string& programFolder) {
    namespace fs = std::filesystem;
    const fs::path target(linkTarget(settingsFilePath(programFolder)));
    const std::string name = target.filename().string();
    const std::string own = name + std::string(kTemporaryInfix);
    const std::string earlier = name + ".";
    auto isRandomTail = [](std::string_view tail) {
        return tail.size() == kTemporaryRandomLength &&
               tail.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") ==
                   std::string_view::npos;
    };
    int removed = 0;
    std::error_code ignored;
    for (fs::directory_iterator it(target.parent_path(), ignored), end; !ignored && it != end; it.increment(ignored)) {
        const std::string entry = it->path().filename().string();
        // Regular files only, never a link, and only the program's own.
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        bool leftover = entry.rfind(own, 0) == 0 && isRandomTail(std::string_view(entry).substr(own.size()));
        if (!leftover && entry.rfind(earlier, 0) == 0 && isRandomTail(std::string_view(entry).substr(earlier.size()))) {
            // An earlier version's temporary: only a save cut off midway is
            // surely one; a whole settings text may be a copy somebody made.
            std::string bytes;
            std::string error;
            leftover = (info.st_mode & 0777) == 0600 &&
                       readWholeFile(it->path().string(), bytes, error) == ReadResult::Read &&
                       !std::string_view(bytes).ends_with("</Preferences>");
        }
        if (leftover && ::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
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

std::string settingsFileText(const SettingsHost& host) {
    PreferenceGroup own = host.ProgramGroup;
    own.remove("Autorun");
    std::vector<PreferenceGroup> groups;
    groups.push_back(std::move(own));
    for (const auto& menu : host.Menus) groups.push_back(menuGroupOf(*menu));
    return settingsText(host.Users, host.SingleUser, groups);
}

SaveOutcome trySaveSettings(const SettingsHost& host, SharedFileGuard* guard) {
    SaveOutcome outcome;
    const std::string path = settingsFilePath(host.ProgramFolder);
    if (auto problem = readOnlyProblem(path)) {
        outcome.Problem = std::move(*problem);
        return outcome;
    }

    std::optional<Preference> autorun;
    if (const Preference* found = host.ProgramGroup.find("Autorun")) autorun = *found;
    const std::string text = settingsFileText(host);
    // Unchanged settings are not written where another copy may share the
    // file: writing them would only make that copy's later save look like
    // a conflict.
    if (guard == nullptr || text != guard->Settings) {
        if (auto problem = guard != nullptr ? changedSinceGuarded(path, *guard) : std::nullopt) {
            outcome.Problem = std::move(*problem);
            return outcome;
        }
        int error = 0;
        if (!replaceFileContents(path, text, &error)) {
            outcome.Problem = path + ": " + std::strerror(error);
            return outcome;
        }
        if (guard != nullptr) *guard = SharedFileGuard{text, text};
    }
    outcome.Written = true;
    // Only now: a file that could not be written leaves the entry as it was too.
    if (autorun) outcome.AutostartProblem = writeAutostart(host, *autorun);
    return outcome;
}

bool saveSettings(const SettingsHost& host) { return trySaveSettings(host).Written; }

}  // namespace corvane
