// The self-update as a desktop user meets it: the offer of a newer version
// in its Yes/No box, Yes pressed on the keyboard, the download from a
// loopback update host, and an installer the vendor did not sign refused
// in a box of its own, never run.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "corvane_desktop.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/update_signer.h"

namespace desktop_test {
namespace {

namespace fs = std::filesystem;
using corvane::test::LoopbackHttpServer;

// A visible window of exactly that title, waited for.
std::optional<WindowId> windowTitled(const XDesktop& desktop, const std::string& title, int waitMs) {
    std::optional<WindowId> found;
    waitUntil(
        [&] {
            const auto windows = desktop.searchByName("^" + title + "$", true);
            if (!windows.empty()) found = windows.front();
            return found.has_value();
        },
        waitMs);
    return found;
}

TEST(SelfUpdateAtTheDesktop, YesDownloadsTheNewVersionAndAnInstallerTheVendorDidNotSignIsRefused) {
    XDesktop desktop(XDesktop::Options{true, false});
    ASSERT_EQ(desktop.problem(), "");
    const std::string temporary = desktop.folder() + "/tmp";
    fs::create_directories(temporary);
    const std::string marker = desktop.folder() + "/installer-ran";
    const std::string installer = "#!/bin/sh\necho \"$@\" > '" + marker + "'\n";
    const corvane::test::UpdateSigner stranger;
    const std::string signature = stranger.sign(installer);
    LoopbackHttpServer host([=](const std::string& request) -> LoopbackHttpServer::Pieces {
        if (request.starts_with("GET /NewestVersion.txt ")) {
            return {LoopbackHttpServer::okAnswer("VersionMajor: 1\r\nVersionMinor: 1\r\nVersionBeta: 0\r\n"
                                                 "Changes: Sharper skins\r\nVersionText: 1.1\r\n")};
        }
        if (request.starts_with("GET /r.aspx?a=Corvane ")) {
            return {"HTTP/1.0 302 Found\r\nLocation: /Files/CorvaneSetup.exe\r\n\r\n"};
        }
        if (request.starts_with("GET /Files/CorvaneSetup.exe ")) return {LoopbackHttpServer::okAnswer(installer)};
        if (request.starts_with("GET /Files/CorvaneSetup.exe.sig ")) return {LoopbackHttpServer::okAnswer(signature)};
        return {"HTTP/1.0 404 Not Found\r\n\r\n"};
    });
    std::string preferences = corvaneSettings();
    preferences.insert(preferences.find("\t</Group>"),
                       "\t\t<Preference ID=\"Update host\" Type=\"2\">" + host.hostValue() + "</Preference>\r\n");
    e2e::StartOptions options;
    options.environment["TMPDIR"] = temporary;
    CorvaneOnTheDesktop corvane(desktop, preferences, options);
    ASSERT_TRUE(corvane.mainWindow()) << corvane.process().output();

    // The first check comes about 4 s after start-up.
    const auto offer = windowTitled(desktop, "There is a new version of Corvane available!", 15'000);
    ASSERT_TRUE(offer) << corvane.process().output();
    ASSERT_TRUE(desktop.run({"xdotool", "windowactivate", "--sync", std::to_string(*offer)}).exitCode == 0);
    ASSERT_TRUE(desktop.keys({"y"}));

    const auto refused = windowTitled(desktop, "Error downloading new version", 10'000);
    ASSERT_TRUE(refused) << corvane.process().output();
    EXPECT_EQ(host.requests().size(), 4u);
    EXPECT_FALSE(fs::exists(marker));
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(temporary)) {
        ASSERT_TRUE(entry.path().filename().string().starts_with("imb")) << entry.path();
        EXPECT_EQ(fs::status(entry.path()).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        ++kept;
    }
    EXPECT_EQ(kept, 1);

    // The box goes with Return, and the program goes on as before.
    ASSERT_TRUE(desktop.run({"xdotool", "windowactivate", "--sync", std::to_string(*refused)}).exitCode == 0);
    ASSERT_TRUE(desktop.keys({"Return"}));
    EXPECT_TRUE(waitUntil([&] { return desktop.searchByName("^Error downloading new version$", true).empty(); }));
    EXPECT_TRUE(corvane.serving());
    EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
}  // namespace desktop_test
