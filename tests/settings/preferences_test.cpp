/*
 * Checks how a group of preferences holds its values: the defaults, the lookup by ID, and what
 * setting and removing do. The group keeps its entries in an open vector, so some tests fill it
 * directly to get states that the setters do not produce, such as two entries with one ID. Reads
 * and sets work on the first exact match, while a removal takes all matches. Each test builds its
 * own group, so the tests share no state and can run in any order.
 */
#include "settings/preferences.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(PreferenceStore, NewPreferencesAndGroupsHaveTheirDefaults) {
    const Preference preference;
    EXPECT_EQ(preference.Type, PreferenceType::Text);
    EXPECT_EQ(preference.Text, "");
    EXPECT_FALSE(preference.Attributes.has_value());

    const PreferenceGroup group;
    EXPECT_EQ(group.SecurityRequired, -1);
    EXPECT_EQ(group.Index, -1);
    EXPECT_TRUE(group.Active);
    EXPECT_TRUE(group.Preferences.empty());
}

TEST(PreferenceStore, LookupIsExactAndTakesTheFirstMatch) {
    PreferenceGroup group;
    // Filled by hand because a second setInteger("Port", ...) would change the first entry instead
    // of adding a duplicate.
    group.Preferences.resize(3);
    group.Preferences[0].ID = "Port";
    group.Preferences[0].Type = PreferenceType::Integer;
    group.Preferences[0].Integer = 80;
    group.Preferences[1].ID = "Port";
    group.Preferences[1].Type = PreferenceType::Integer;
    group.Preferences[1].Integer = 8080;
    group.Preferences[2].ID = "port";

    EXPECT_EQ(group.lookup("Port").Integer, 80);
    EXPECT_EQ(group.find("Port"), &group.Preferences[0]);
    EXPECT_EQ(group.find("port"), &group.Preferences[2]);
    EXPECT_EQ(group.find("Port "), nullptr);

    // A missing ID yields a default preference that carries the ID asked for, so callers need no
    // null check after lookup, unlike after find.
    const Preference missing = group.lookup("Log file");
    EXPECT_EQ(missing.ID, "Log file");
    EXPECT_EQ(missing.Type, PreferenceType::Text);
    EXPECT_EQ(missing.Text, "");
    EXPECT_EQ(missing.Integer, 0);
    EXPECT_FALSE(missing.Bool);
    EXPECT_TRUE(missing.Binary.empty());
    EXPECT_FALSE(group.contains("Log file")) << "a lookup adds nothing";
}

TEST(PreferenceStore, ValuesReadInPlaceAreThoseOfLookup) {
    PreferenceGroup group;
    group.setInteger("Max items", 7);
    group.setBool("Single user", true);
    group.setText("Log file", "log.txt");
    group.Preferences.emplace_back().ID = "Max items";  // a later duplicate is never read
    for (const char* id : {"Max items", "Single user", "Log file", "Missing"}) {
        SCOPED_TRACE(id);
        // Every accessor is asked for every ID, so reading a value of another type must also agree
        // with lookup, as must the missing ID.
        const Preference looked = group.lookup(id);
        EXPECT_EQ(group.integerValue(id), looked.Integer);
        EXPECT_EQ(group.boolValue(id), looked.Bool);
        EXPECT_EQ(group.textValue(id), looked.Text);
    }
    EXPECT_EQ(group.integerValue("Max items"), 7);
    EXPECT_TRUE(group.boolValue("Single user"));
    EXPECT_EQ(group.textValue("Log file"), "log.txt");
}

TEST(PreferenceStore, SettingChangesTheFirstMatchOrAppends) {
    PreferenceGroup group;
    group.setInteger("Port", 80);
    group.setText("Log file", "logfile.txt");
    group.setBool("Log enable", true);
    // The explicit length keeps the leading NUL; built from a plain C string the value would be
    // empty.
    group.setBinary("Blob", std::string("\0x", 2));
    ASSERT_EQ(group.Preferences.size(), 4u);

    group.setInteger("Port", -1);
    group.setText("Port", "eighty");  // a set also changes the type
    ASSERT_EQ(group.Preferences.size(), 4u);
    EXPECT_EQ(group.Preferences[0].Type, PreferenceType::Text);
    EXPECT_EQ(group.Preferences[0].Text, "eighty");
    EXPECT_EQ(group.lookup("Log enable").Type, PreferenceType::Bool);
    EXPECT_TRUE(group.lookup("Log enable").Bool);
    EXPECT_EQ(group.lookup("Blob").Binary.size(), 2u);
}

TEST(PreferenceStore, RemoveTakesEveryPreferenceWithThatId) {
    PreferenceGroup group;
    // The two entries to remove are not neighbours, so the test also shows that the survivors keep
    // their order.
    group.Preferences.resize(4);
    group.Preferences[0].ID = "Autorun";
    group.Preferences[1].ID = "Port";
    group.Preferences[2].ID = "Autorun";
    group.Preferences[3].ID = "Single user";
    EXPECT_EQ(group.remove("Autorun"), 2u);
    ASSERT_EQ(group.Preferences.size(), 2u);
    EXPECT_EQ(group.Preferences[0].ID, "Port");
    EXPECT_EQ(group.Preferences[1].ID, "Single user");
    EXPECT_EQ(group.remove("Autorun"), 0u);
}

}  // namespace
}  // namespace corvane
