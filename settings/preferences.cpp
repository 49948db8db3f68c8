/*
 * Keeps settings in a list that is searched from the front by ID. The typed getters answer false,
 * 0 or empty text for a missing ID and do not look at Type. The setters go through findOrAdd, then
 * set Type and the one value field that belongs to it.
 */
#include "settings/preferences.h"

#include <algorithm>

namespace corvane {

Preference* PreferenceGroup::find(std::string_view id) {
    for (Preference& preference : Preferences) {
        // If an ID occurs twice, the first entry is the one read and changed.
        if (preference.ID == id) return &preference;
    }
    return nullptr;
}

const Preference* PreferenceGroup::find(std::string_view id) const {
    for (const Preference& preference : Preferences) {
        if (preference.ID == id) return &preference;
    }
    return nullptr;
}

Preference PreferenceGroup::lookup(std::string_view id) const {
    if (const Preference* found = find(id)) return *found;
    // The caller gets a default preference carrying the ID, and the group itself gains no entry.
    Preference missing;
    missing.ID = std::string(id);
    return missing;
}

bool PreferenceGroup::boolValue(std::string_view id) const {
    const Preference* found = find(id);
    return found != nullptr && found->Bool;
}

int32_t PreferenceGroup::integerValue(std::string_view id) const {
    const Preference* found = find(id);
    return found != nullptr ? found->Integer : 0;
}

std::string_view PreferenceGroup::textValue(std::string_view id) const {
    const Preference* found = find(id);
    // The view points into the stored Text, so use it before that preference is changed or
    // removed.
    return found != nullptr ? std::string_view(found->Text) : std::string_view();
}

Preference& PreferenceGroup::findOrAdd(std::string_view id) {
    if (Preference* found = find(id)) return *found;
    Preference& added = Preferences.emplace_back();
    added.ID = std::string(id);
    return added;
}

void PreferenceGroup::setInteger(std::string_view id, int32_t value) {
    Preference& preference = findOrAdd(id);
    // Only Type and Integer change; a Text set earlier stays and textValue would still return it.
    preference.Type = PreferenceType::Integer;
    preference.Integer = value;
}

void PreferenceGroup::setText(std::string_view id, std::string value) {
    Preference& preference = findOrAdd(id);
    preference.Type = PreferenceType::Text;
    preference.Text = std::move(value);
}

void PreferenceGroup::setBool(std::string_view id, bool value) {
    Preference& preference = findOrAdd(id);
    preference.Type = PreferenceType::Bool;
    preference.Bool = value;
}

void PreferenceGroup::setBinary(std::string_view id, std::string bytes) {
    Preference& preference = findOrAdd(id);
    preference.Type = PreferenceType::Binary;
    preference.Binary = std::move(bytes);
}

std::size_t PreferenceGroup::remove(std::string_view id) {
    // Removes duplicates too and returns how many entries went, 0 if none matched.
    return std::erase_if(Preferences, [id](const Preference& preference) { return preference.ID == id; });
}

}  // namespace corvane
