#pragma once
// A program folder and an autostart location of its own for each settings test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "main_window_fixture.h"
#include "settings/settings_file.h"
#include "temp_folder.h"

namespace corvane::testing {

// An empty main window: no users, no preferences, no menus.
struct EmptyWindow {
    std::vector<UserRecord> users;
    UserRecord single;
    PreferenceGroup own;
    MenuList menus;
};

// The groups of a settings file that must be there and load completely.
inline std::optional<std::vector<PreferenceGroup>> loadComplete(const SettingsHost& host) {
    std::optional<LoadedSettings> loaded = loadSettings(host);
    if (!loaded) return std::nullopt;
    if (loaded->Damage) ADD_FAILURE() << "the file did not load completely: " << describeDamage(*loaded->Damage);
    return std::move(loaded->Groups);
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfigHome_ = old;
        ::setenv("XDG_CONFIG_HOME", folder_.file("config").c_str(), 1);
    }
    void TearDown() override {
        if (oldConfigHome_) {
            ::setenv("XDG_CONFIG_HOME", oldConfigHome_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }

    std::string programFolder() const { return folder_.path().string(); }
    std::string settingsPath() const { return folder_.file(kSettingsFileName); }
    void writeSettings(const std::string& bytes) const { writeBytes(settingsPath(), bytes); }

    // A host for an empty main window whose settings lie in this test's folder.
    SettingsHost hostOf(EmptyWindow& window) const {
        return SettingsHost{programFolder(), "/opt/Corvane/Corvane", window.users, window.single, window.own,
                            window.menus};
    }

    // Loads a settings text with the given body between the two opening tags and the end.
    std::vector<PreferenceGroup> loadBody(EmptyWindow& window, const std::string& body) const {
        writeSettings("<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n" + body + "</Preferences>");
        auto groups = loadComplete(hostOf(window));
        if (!groups) ADD_FAILURE() << "the settings file did not load";
        return groups.value_or(std::vector<PreferenceGroup>{});
    }

    TempFolder folder_;

private:
    std::optional<std::string> oldConfigHome_;
};

}  // namespace corvane::testing
