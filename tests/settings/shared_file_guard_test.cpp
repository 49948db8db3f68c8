// Saving a settings file that another copy of the program may write too:
// what the other copy wrote since this one read the file stays, settings
// that did not change are not written at all, and a write of this copy's
// becomes what the next save compares with.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/autostart.h"
#include "settings_test_support.h"

namespace corvane {
namespace {

using testing::EmptyWindow;

constexpr const char* kRead = "<?xml version=\"1.0\">\r\n<Preferences>\r\n</Preferences>";
constexpr const char* kOtherCopys = "<?xml version=\"1.0\">\r\n<Preferences>\r\n<!-- the other copy -->\r\n</Preferences>";
constexpr const char* kOtherCopyWroteIt = "another copy of Corvane wrote it after this one read it";

class SharedSettingsFile : public testing::SettingsTest {
protected:
    void SetUp() override {
        testing::SettingsTest::SetUp();
        window.own.ID = kProgramGroupId;
        window.own.setInteger("Port", 80);
    }
    // The file as it is now: its bytes, or nothing when there is none.
    std::optional<std::string> onDisk() const {
        if (!std::filesystem::exists(settingsPath())) return std::nullopt;
        return testing::readBytes(settingsPath());
    }
    void putOnDisk(const std::optional<std::string>& bytes) const {
        if (bytes) {
            writeSettings(*bytes);
        } else {
            std::filesystem::remove(settingsPath());
        }
    }

    EmptyWindow window;
};

struct SharedCase {
    const char* what;
    std::optional<std::string> whenRead;  // the file this copy read; nothing for none
    std::optional<std::string> since;     // the file when it saves
    bool changedHere;
    bool written;  // this copy's settings are in the file afterwards
    bool refused;  // the save says why it left the file alone
};

TEST_F(SharedSettingsFile, WhatAnotherCopyWroteSinceStaysAndUnchangedSettingsAreNotWritten) {
    const SharedCase cases[] = {
        {"nobody else wrote it", kRead, kRead, true, true, false},
        {"another copy wrote it", kRead, kOtherCopys, true, false, true},
        {"another copy wrote it, nothing changed here", kRead, kOtherCopys, false, false, false},
        {"nothing changed anywhere: not even rewritten", kRead, kRead, false, false, false},
        {"there was none and another copy made it", std::nullopt, kOtherCopys, true, false, true},
        {"there was none and there still is none", std::nullopt, std::nullopt, true, true, false},
        {"another copy removed it", kRead, std::nullopt, true, false, true},
    };
    for (const SharedCase& shared : cases) {
        SCOPED_TRACE(shared.what);
        window.own.setInteger("Port", 80);
        putOnDisk(shared.whenRead);
        SharedFileGuard guard{shared.whenRead, settingsFileText(hostOf(window))};
        putOnDisk(shared.since);
        if (shared.changedHere) window.own.setInteger("Port", 8080);

        const SaveOutcome outcome = trySaveSettings(hostOf(window), &guard);
        EXPECT_EQ(outcome.Written, !shared.refused);
        EXPECT_EQ(outcome.Problem.find(kOtherCopyWroteIt) != std::string::npos, shared.refused) << outcome.Problem;
        EXPECT_EQ(onDisk(), shared.written ? std::optional(settingsFileText(hostOf(window))) : shared.since);
    }
}

TEST_F(SharedSettingsFile, AWriteOfThisCopysIsWhatTheNextSaveComparesWith) {
    writeSettings(kRead);
    SharedFileGuard guard{std::string(kRead), settingsFileText(hostOf(window))};
    window.own.setInteger("Port", 8080);
    ASSERT_TRUE(trySaveSettings(hostOf(window), &guard).Written);
    window.own.setInteger("Port", 8081);
    ASSERT_TRUE(trySaveSettings(hostOf(window), &guard).Written) << "its own write is no other copy's";
    EXPECT_EQ(onDisk(), settingsFileText(hostOf(window)));

    writeSettings(kOtherCopys);
    window.own.setInteger("Port", 8082);
    EXPECT_FALSE(trySaveSettings(hostOf(window), &guard).Written);
    EXPECT_EQ(onDisk(), kOtherCopys);
}

TEST_F(SharedSettingsFile, AutorunIsStillSetWhenNothingInTheFileChanged) {
    writeSettings(kRead);
    SharedFileGuard guard{std::string(kRead), settingsFileText(hostOf(window))};
    window.own.setBool("Autorun", true);
    const SaveOutcome outcome = trySaveSettings(hostOf(window), &guard);
    EXPECT_TRUE(outcome.Written);
    EXPECT_EQ(onDisk(), kRead);
    EXPECT_TRUE(platform::readAutostart(kAutostartEntryName).has_value());
}

}  // namespace
}  // namespace corvane
