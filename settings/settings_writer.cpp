/*
 * Builds the whole settings file as one string in memory and does no file access. settingsText
 * appends the header, the users block and then the groups, handing the same output string down to
 * writeUser, writeGroup and writePreference, so the order of the appends is the order in the file.
 * Attribute values and text content go through encodeEntities, binary content through
 * escapeBinary.
 */
#include "settings/settings_writer.h"

#include "settings/text_escapes.h"

namespace corvane {

namespace {

constexpr const char* kLineEnd = "\r\n";

const char* trueOrFalse(bool value) { return value ? "true" : "false"; }

// name="value", the value with entities.
std::string attribute(const std::string& name, const std::string& value) {
    return name + "=\"" + encodeEntities(value) + "\"";
}

bool isStoredIdentity(const UidRecord& identity) {
    return identity.Type == KeySource::Cookie || identity.Type == KeySource::SubscriberNumber;
}

// The name comes separately because the single user is stored under a fixed name, whatever its
// record holds. Its Security is left out as well, which is what withSecurity false does.
void writeUser(std::string& out, const UserRecord& user, const std::string& name, bool withSecurity) {
    out += "\t\t<User ";
    out += attribute("Name", name);
    if (withSecurity) out += " " + attribute("Security", std::to_string(user.Security));
    out += " AutoLogin=\"";
    out += trueOrFalse(user.AutoLogin);
    out += "\" ";
    out += attribute("Password", user.PasswordDigest);

    // Whether the tag closes itself has to be known before the first UID is written, hence this
    // look ahead. A user whose only identity is of the SessionField kind ends in "/>" and gets no
    // end tag.
    bool anyStored = false;
    for (const UidRecord& identity : user.Identities) anyStored = anyStored || isStoredIdentity(identity);
    if (!anyStored) {
        out += "/>";
        out += kLineEnd;
        return;
    }
    out += ">";
    out += kLineEnd;
    for (const UidRecord& identity : user.Identities) {
        if (!isStoredIdentity(identity)) continue;
        // The enumerator's number goes into the file (Cookie as 2, SubscriberNumber as 4), so
        // renumbering KeySource would change the meaning of files already saved.
        out += "\t\t\t<UID Type=\"" + std::to_string(identity.Type) + "\" ";
        out += attribute("Host", identity.Host) + " " + attribute("UID", identity.Digest) + "/>";
        out += kLineEnd;
    }
    out += "\t\t</User>";
    out += kLineEnd;
}

// The value of a typed preference as element content.
std::string contentOf(const Preference& preference) {
    switch (preference.Type) {
        // For example, -1 is written as 4294967295.
        case PreferenceType::Integer:
            // Written unsigned; reading wraps modulo 2^32 and restores a negative value.
            return std::to_string(static_cast<uint32_t>(preference.Integer));
        case PreferenceType::Text:
            return encodeEntities(preference.Text);
        case PreferenceType::Bool:
            return trueOrFalse(preference.Bool);
        // Binary ends up here; writePreference asks hasContent first, so a type outside that range
        // does not.
        default:
            return escapeBinary(preference.Binary);
    }
}

// Relies on the numeric order of the types: a new type with content must lie between Integer and
// Binary, or it is written as attributes.
bool hasContent(const Preference& preference) {
    return preference.Type >= PreferenceType::Integer && preference.Type <= PreferenceType::Binary;
}

void writePreference(std::string& out, const Preference& preference) {
    out += "\t\t<Preference " + attribute("ID", preference.ID);
    if (hasContent(preference)) {
        out += " Type=\"" + std::to_string(preference.Type) + "\">";
        out += contentOf(preference);
        out += "</Preference>";
    } else {
        // Attributes, also for a type this program does not know: the list
        // holds the tag's Type then, so such a preference is kept as it came.
        if (preference.Attributes) {
            for (const AttributePair& pair : preference.Attributes->Pairs) {
                // A loaded list holds the ID as well; it is written once, above.
                if (pair.Name == "ID") continue;
                out += " " + pair.Name + "=\"" + encodeEntities(pair.Value) + "\"";
            }
        }
        out += "/>";
    }
    out += kLineEnd;
}

void writeGroup(std::string& out, const PreferenceGroup& group) {
    out += "\t<Group " + attribute("ID", group.ID);
    // An attribute is left out when it has its default, so a missing one stands for -1, or for
    // true in the case of Active. A SecurityRequired of 0 is not the default and is written.
    if (group.SecurityRequired != -1) out += " SecurityRequired=\"" + std::to_string(group.SecurityRequired) + "\"";
    if (!group.Active) out += " Active=\"false\"";
    if (group.Index != -1) out += " Index=\"" + std::to_string(group.Index) + "\"";
    out += ">";
    out += kLineEnd;
    for (const Preference& preference : group.Preferences) writePreference(out, preference);
    out += "\t</Group>";
    out += kLineEnd;
}

}  // namespace

std::string settingsText(const std::vector<UserRecord>& users, const UserRecord& singleUser,
                         const std::vector<PreferenceGroup>& groups) {
    std::string out;
    // No "?" before the ">": readers look only at the tag name "?xml".
    out += "<?xml version=\"1.0\">";
    out += kLineEnd;
    out += kLineEnd;
    out += "<Preferences>";
    out += kLineEnd;

    out += "\t<Users>";
    out += kLineEnd;
    for (const UserRecord& user : users) writeUser(out, user, user.Name, true);
    writeUser(out, singleUser, kSingleUserName, false);
    out += "\t</Users>";
    out += kLineEnd;

    for (const PreferenceGroup& group : groups) writeGroup(out, group);

    // The text ends right after this tag, without a line end.
    out += "</Preferences>";
    return out;
}

}  // namespace corvane
