#pragma once
// The preference store: named groups of typed preferences. The program's own
// settings are one group ("Vetch Corvane"); every menu plug-in has one group
// named by its plug-in name.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/tag_scanner.h"

namespace corvane {

// The ID of the program's own group.
inline constexpr const char* kProgramGroupId = "Vetch Corvane";

namespace PreferenceType {
enum : int32_t { Attributes = 0, Integer = 1, Text = 2, Bool = 3, Binary = 4 };
}

struct Preference {
    std::string ID;
    // A preference the program creates starts as an empty text.
    int32_t Type = PreferenceType::Text;
    // Type 0's value. A loaded preference of any type also carries all the
    // attributes of its tag here (ID and Type included) until the settings
    // file releases them after applying them to a menu.
    std::optional<AttributeList> Attributes;
    int32_t Integer = 0;
    std::string Text;
    bool Bool = false;
    std::string Binary;  // the bytes; its length is the value's length
};

struct PreferenceGroup {
    std::string ID;
    std::vector<Preference> Preferences;  // in file order
    // Menu-level settings of a plug-in's group.
    int32_t SecurityRequired = -1;
    int32_t Index = -1;
    bool Active = true;

    // The first preference whose ID is exactly id, or nullptr.
    Preference* find(std::string_view id);
    const Preference* find(std::string_view id) const;
    bool contains(std::string_view id) const { return find(id) != nullptr; }

    // A copy of the first match; a missing preference reads as an empty
    // text preference with that ID (zero, false and no bytes).
    Preference lookup(std::string_view id) const;

    // The first match's value read in place, as lookup reads it: a missing
    // preference gives false, zero or "". For the request cycle, which reads
    // a few of them for every request.
    bool boolValue(std::string_view id) const;
    int32_t integerValue(std::string_view id) const;
    std::string_view textValue(std::string_view id) const;

    // Set the first match's type and value, appending a new preference when
    // there is none.
    void setInteger(std::string_view id, int32_t value);
    void setText(std::string_view id, std::string value);
    void setBool(std::string_view id, bool value);
    void setBinary(std::string_view id, std::string bytes);

    // Removes every preference with that ID; returns how many were removed.
    std::size_t remove(std::string_view id);

private:
    Preference& findOrAdd(std::string_view id);
};

}  // namespace corvane
