// The self-update as a desktop user meets it: the offer of a newer version
// in its Yes/No box, Yes pressed on the keyboard, the download from a
// loopback update host, and an installer the vendor did not sign refused
// in a box of its own, never run; a redirect that cannot be followed told
// in a box as well; and phones answered while the installer's host is
// looked up from a name server that never answers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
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

// An update host that offers version 1.1 and redirects to redirect;
// answer serves every other request.
LoopbackHttpServer::Pieces updateHostAnswer(const std::string& request, const std::string& redirect,
                                            const std::function<LoopbackHttpServer::Pieces(const std::string&)>& answer) {
    if (request.starts_with("GET /NewestVersion.txt ")) {
        return {LoopbackHttpServer::okAnswer("VersionMajor: 1\r\nVersionMinor: 1\r\nVersionBeta: 0\r\n"
                                             "Changes: Sharper skins\r\nVersionText: 1.1\r\n")};
    }
    if (request.starts_with("GET /r.aspx?a=Corvane ")) return {"HTTP/1.0 302 Found\r\nLocation: " + redirect + "\r\n\r\n"};
    return answer(request);
}

// Corvane on the desktop with that update host and its temporary folder in
// the desktop's folder, once the user has pressed Yes (the key "y") on its
// offer; the offer comes with the first check, about 4 s after start-up.
std::unique_ptr<CorvaneOnTheDesktop> acceptTheOffer(const XDesktop& desktop, const LoopbackHttpServer& host) {
    const std::string temporary = desktop.folder() + "/tmp";
    fs::create_directories(temporary);
    e2e::StartOptions options;
    options.environment["TMPDIR"] = temporary;
    auto corvane = std::make_unique<CorvaneOnTheDesktop>(desktop, settingsWithUpdateHost(host.hostValue()), options);
    EXPECT_TRUE(corvane->mainWindow()) << corvane->process().output();
    const auto offer = windowTitled(desktop, "There is a new version of Corvane available!", 15'000);
    EXPECT_TRUE(offer) << corvane->process().output();
    if (!offer) return nullptr;
    EXPECT_EQ(desktop.run({"xdotool", "windowactivate", "--sync", std::to_string(*offer)}).exitCode, 0);
    EXPECT_TRUE(desktop.keys({"y"}));
    return corvane;
}

// A box at the desktop goes with Return, and the program goes on as before.
void dismissWithReturn(const XDesktop& desktop, WindowId box, const std::string& title) {
    ASSERT_TRUE(desktop.run({"xdotool", "windowactivate", "--sync", std::to_string(box)}).exitCode == 0);
    ASSERT_TRUE(desktop.keys({"Return"}));
    EXPECT_TRUE(waitUntil([&] { return desktop.searchByName("^" + title + "$", true).empty(); }));
}

// A name server that never answers: a UDP socket on port 53 of a loopback
// address of its own, which takes every query and answers none.
class SilentNameServer {
public:
    SilentNameServer() {
        for (int i = 1; i < 50 && fd_ < 0; ++i) {
            address_ = "127.53." + std::to_string(i) + ".1";
            fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_port = htons(53);
            inet_pton(AF_INET, address_.c_str(), &local.sin_addr);
            if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) break;
            error_ = std::strerror(errno);
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~SilentNameServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentNameServer(const SilentNameServer&) = delete;
    SilentNameServer& operator=(const SilentNameServer&) = delete;

    bool listening() const { return fd_ >= 0; }
    const std::string& address() const { return address_; }
    const std::string& error() const { return error_; }

    // Whether a query for the name came within waitMs.
    bool queriedFor(const std::string& name, int waitMs) {
        // A query names its host in labels, each after its length byte.
        std::string labels;
        for (std::size_t start = 0; start <= name.size();) {
            const std::size_t dot = std::min(name.find('.', start), name.size());
            labels += static_cast<char>(dot - start);
            labels += name.substr(start, dot - start);
            start = dot + 1;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd waiting{fd_, POLLIN, 0};
            if (poll(&waiting, 1, 100) != 1) continue;
            char query[512];
            const ssize_t got = recv(fd_, query, sizeof query, 0);
            if (got > 0 && std::string(query, static_cast<std::size_t>(got)).find(labels) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    int fd_ = -1;
    std::string address_;
    std::string error_;
};

// The installer's server is named by a name whose lookup never ends: while
// the program waits for it after Yes, every phone is answered as before,
// and the program ends when asked, the lookup still waiting.
TEST(SelfUpdateAtTheDesktop, PhonesAreAnsweredWhileTheInstallersHostIsLookedUpInVain) {
    SilentNameServer nameServer;
    if (!nameServer.listening()) GTEST_SKIP() << "a name server's port 53 cannot be bound: " << nameServer.error();
    XDesktop desktop(XDesktop::Options{true, false});
    ASSERT_EQ(desktop.problem(), "");
    const std::string hangingHost = "downloads.hangs.test";
    LoopbackHttpServer host([=](const std::string& request) {
        return updateHostAnswer(request, "http://" + hangingHost + "/Files/CorvaneSetup.exe", [](const std::string&) {
            return LoopbackHttpServer::Pieces{"HTTP/1.0 404 Not Found\r\n\r\n"};
        });
    });
    const std::string preferences = settingsWithUpdateHost(host.hostValue());
    e2e::StartOptions options;
    // One try, for longer than the test needs.
    options.resolverConfiguration = "nameserver " + nameServer.address() + "\noptions timeout:30 attempts:1\n";
    CorvaneOnTheDesktop corvane(desktop, preferences, options);
    ASSERT_TRUE(corvane.mainWindow()) << corvane.process().output();

    const auto offer = windowTitled(desktop, "There is a new version of Corvane available!", 20'000);
    ASSERT_TRUE(offer) << corvane.process().output();
    ASSERT_TRUE(desktop.run({"xdotool", "windowactivate", "--sync", std::to_string(*offer)}).exitCode == 0);
    ASSERT_TRUE(desktop.keys({"y"}));
    ASSERT_TRUE(nameServer.queriedFor(hangingHost, kWaitMs)) << corvane.process().output();

    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const e2e::Answer answer = corvane.process().request(
            "GET / HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: TestPhone/1.0\r\nAccept: text/vnd.wap.wml\r\n\r\n",
            e2e::PhoneLine{"", 1'000});
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(answer.statusLine, "HTTP/1.0 200 OK");
        EXPECT_NE(answer.body.find("<wml>"), std::string::npos);
        EXPECT_LT(took, std::chrono::seconds(1));
    }
    EXPECT_EQ(host.requests().size(), 2u) << "the installer was not asked for anywhere";
    EXPECT_EQ(corvane.process().stop(), 0) << corvane.process().output();
}

TEST(SelfUpdateAtTheDesktop, YesDownloadsTheNewVersionAndAnInstallerTheVendorDidNotSignIsRefused) {
    XDesktop desktop(XDesktop::Options{true, false});
    ASSERT_EQ(desktop.problem(), "");
    const std::string temporary = desktop.folder() + "/tmp";
    const std::string marker = desktop.folder() + "/installer-ran";
    const std::string installer = "#!/bin/sh\necho \"$@\" > '" + marker + "'\n";
    const corvane::test::UpdateSigner stranger;
    const std::string signature = stranger.sign(installer);
    LoopbackHttpServer host([=](const std::string& request) {
        return updateHostAnswer(request, "/Files/CorvaneSetup.exe", [&](const std::string& rest) -> LoopbackHttpServer::Pieces {
            if (rest.starts_with("GET /Files/CorvaneSetup.exe ")) return {LoopbackHttpServer::okAnswer(installer)};
            if (rest.starts_with("GET /Files/CorvaneSetup.exe.sig ")) return {LoopbackHttpServer::okAnswer(signature)};
            return {"HTTP/1.0 404 Not Found\r\n\r\n"};
        });
    });
    const auto accepted = acceptTheOffer(desktop, host);
    ASSERT_TRUE(accepted);
    CorvaneOnTheDesktop& corvane = *accepted;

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

    ASSERT_NO_FATAL_FAILURE(dismissWithReturn(desktop, *refused, "Error downloading new version"));
    EXPECT_TRUE(corvane.serving());
    EXPECT_FALSE(fs::exists(marker));
}

// After Yes, a redirect to https (which the download does not speak) ends
// in "Problem with download", not in silence; nothing more is fetched.
TEST(SelfUpdateAtTheDesktop, ARedirectThatCannotBeFollowedIsToldAsAProblemWithDownload) {
    XDesktop desktop(XDesktop::Options{true, false});
    ASSERT_EQ(desktop.problem(), "");
    LoopbackHttpServer host([](const std::string& request) {
        return updateHostAnswer(request, "https://127.0.0.1/Files/CorvaneSetup.exe", [](const std::string&) {
            return LoopbackHttpServer::Pieces{"HTTP/1.0 404 Not Found\r\n\r\n"};
        });
    });
    const auto corvane = acceptTheOffer(desktop, host);
    ASSERT_TRUE(corvane);
    const auto problem = windowTitled(desktop, "Problem with download", 10'000);
    ASSERT_TRUE(problem) << corvane->process().output();
    EXPECT_EQ(host.requests().size(), 2u);  // the version file and the redirect
    std::filesystem::create_directories(CORVANE_SCREENSHOT_DIR);
    EXPECT_TRUE(desktop.screenshot(*problem, std::string(CORVANE_SCREENSHOT_DIR) + "/problem_with_download.png"));
    ASSERT_NO_FATAL_FAILURE(dismissWithReturn(desktop, *problem, "Problem with download"));
    EXPECT_TRUE(corvane->serving());
    EXPECT_TRUE(fs::is_empty(desktop.folder() + "/tmp"));
}

}  // namespace
}  // namespace desktop_test
