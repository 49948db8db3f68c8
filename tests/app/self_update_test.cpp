// The self-update as the main window runs it after the user's Yes: the real
// connection plug-in fetches the redirect, the installer and its signature
// from a loopback update host of the test's own, and only a correctly signed
// installer runs. The installer is a stand-in that notes its arguments.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/help_menu.h"
#include "platform/common_dialogs.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/update_signer.h"
#include "update/monitor_thread.h"
#include "update/self_update.h"

namespace corvane::app_test {
namespace {

namespace fs = std::filesystem;
using test::LoopbackHttpServer;
using test::UpdateSigner;
using Pieces = LoopbackHttpServer::Pieces;

// The message box hook tells the offer from all other boxes by this caption alone. If it differed
// from the window's text by one character, the offer would be recorded in boxes and answered with
// IDOK, and accept_ would have no effect.
constexpr const char* kOfferCaption = "There is a new version of Corvane available!";

// A file that cannot be opened reads as an empty string, so a caller that polls for contents
// simply tries again.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The length is announced as given, not measured from a body, so a test can announce more or fewer
// bytes than it then sends.
std::string okHead(std::size_t length) {
    return "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(length) +
           "\r\n\r\n";
}

// What an update host publishes: a redirect to the installer, the installer
// and its signature; each test changes what it needs.
struct Publication {
    std::string redirect;   // the whole answer to the first request
    Pieces installer;       // the answer to the installer's path, in pieces
    Pieces signature;       // the answer to the signature's path
};

// Each test gets a temporary directory of its own through TMPDIR, so the installers found there
// can only come from that test. Message boxes go to a hook that answers them at once, because
// nobody is there to click.
class SelfUpdate : public MainWindowTest {
protected:
    SelfUpdate() {
        fs::create_directories(temporary());
        // The value is copied into a string before setenv, which may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv("TMPDIR")) savedTemporary_ = old;
        setenv("TMPDIR", temporary().c_str(), 1);
        // The offer is answered from accept_ and leaves no trace; any other box is recorded for
        // the test to inspect. An empty boxes therefore means that the user was told nothing after
        // the offer.
        setMessageBoxHook([this](const MessageBoxRequest& request) {
            if (request.caption == kOfferCaption) return accept_ ? IDYES : IDNO;
            boxes.push_back(request);
            return IDOK;
        });
    }
    ~SelfUpdate() override {
        // The hook captures this, so it has to go before the fixture's members do.
        setMessageBoxHook({});
        // An unset TMPDIR is not the same as an empty one, hence the optional: without a saved
        // value the variable is removed again.
        if (savedTemporary_) setenv("TMPDIR", savedTemporary_->c_str(), 1);
        else unsetenv("TMPDIR");
    }

    std::string temporary() const { return file("tmp"); }
    std::string marker() const { return file("installer-ran"); }
    // A shell script that writes its argument count and arguments to the marker.
    std::string installerBytes() const {
        // Run with the single argument /S, the script writes "1\n/S\n". The count in front would
        // give away an extra or a missing argument.
        return "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + marker() + "'\n";
    }

    // The update host serving what the publication says, on its own port.
    std::unique_ptr<LoopbackHttpServer> hostOf(const Publication& publication) {
        // The publication is captured by value, so callers may pass a temporary that is gone
        // before the first request arrives.
        return std::make_unique<LoopbackHttpServer>([publication](const std::string& request) -> Pieces {
            if (request.starts_with("GET /r.aspx?a=Corvane ")) return {publication.redirect};
            // The space after the path ends the match there. Without it the request for
            // CorvaneSetup.EXE.sig would match here too and get the installer instead of the
            // signature.
            if (request.starts_with("GET /Files/CorvaneSetup.EXE ")) return publication.installer;
            if (request.starts_with("GET /Files/CorvaneSetup.EXE.sig ")) return publication.signature;
            return {"HTTP/1.0 404 Not Found\r\n\r\n"};
        });
    }

    // The normal publication: the redirect names another port (a decoy
    // serving something else) and "Location" in a case of its own; the
    // installer's header block comes alone, then its body in two pieces.
    Publication signedPublication(const std::string& installer, const std::string& signature) {
        Publication publication;
        // The path is the real one but the port is the decoy's. An updater that followed the
        // redirect's port would fetch "not the installer" and leave a request in the decoy's list.
        publication.redirect = "HTTP/1.0 302 Found\r\nLoCaTiOn: http://127.0.0.1:" + std::to_string(decoy_.port()) +
                               "/Files/CorvaneSetup.EXE\r\nContent-Length: 0\r\n\r\n";
        // An odd size puts the extra byte in the second piece: 5 bytes become 2 and 3, and a
        // single byte becomes an empty piece and 1.
        const std::size_t half = installer.size() / 2;
        publication.installer = {okHead(installer.size()), installer.substr(0, half), installer.substr(half)};
        // The status line with its line end takes 17 bytes, so a cut after 20 falls inside the
        // name "Content-Type". The signature's bytes then follow in the same piece as the rest of
        // the header block.
        const std::string sigHead = okHead(signature.size());
        // Its header block split across two reads.
        publication.signature = {sigHead.substr(0, 20), sigHead.substr(20) + signature};
        return publication;
    }

    void startWindow(const LoopbackHttpServer& host) {
        // "Update host" sends the requests to the loopback server, while "Vendor host" is the
        // address that the error boxes tell the user to visit.
        start({Plugin::VetchDraw, Plugin::Connection},
              settingsText("\t\t<Preference ID=\"Update host\" Type=\"2\">" + host.hostValue() + "</Preference>\r\n"
                           "\t\t<Preference ID=\"Vendor host\" Type=\"2\">www.corvane.example</Preference>\r\n"));
        // The key is handed to the running window, so this follows start() and has to precede the
        // first offer; otherwise signatures made by signer would not be accepted.
        window().trustUpdateKey(signer.publicKey());
    }

    // The monitor thread's offer of a newer version, answered as accept says.
    void offer(bool accept = true) {
        // The hook reads accept_ when the offer box comes up, so it must be set before the message
        // is sent.
        accept_ = accept;
        auto* newer = new VersionRecord;
        newer->versionText = "1.0 Beta 5";
        newer->changes = "Sharper skins";
        sendMessage(hwnd(), WM_NEWER_VERSION, reinterpret_cast<WPARAM>(newer), 0);
    }

    // Only names of the form imb*.exe count, and the order is whatever the directory yields. The
    // temporary directory has to exist, since directory_iterator throws without it.
    std::vector<std::string> installersLeft() const {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(temporary())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("imb") && name.ends_with(".exe")) {
                left.push_back(entry.path().string());
            }
        }
        return left;
    }

    // Lets the download run until the host has been asked count times and
    // what it answered has been handled.
    void runDownload(const LoopbackHttpServer& host, std::size_t count) {
        // The host lists a request when it is asked, which is before the window has dealt with the
        // answer.
        EXPECT_TRUE(pumpUntil([&] { return host.requests().size() >= count; }, 10'000)) << host.requests().size();
        // The condition is never true, so this pumps for the full 500 ms. That lets the last
        // answer be handled and gives a surplus request or box time to show up.
        pumpUntil([] { return false; }, 500);
    }

    UpdateSigner signer;
    LoopbackHttpServer decoy_{LoopbackHttpServer::okAnswer("not the installer")};
    std::vector<MessageBoxRequest> boxes;

private:
    bool accept_ = true;
    std::optional<std::string> savedTemporary_;
};

TEST_F(SelfUpdate, ASignedInstallerRunsWithSlashSAndGoesAfterTheNextStart) {
    const std::string installer = installerBytes();
    auto host = hostOf(signedPublication(installer, signer.sign(installer)));
    startWindow(*host);
    offer();
    // The shell creates the marker when it opens the redirection, before printf has written to it.
    // The contents are therefore awaited separately on the next line.
    ASSERT_TRUE(pumpUntil([&] { return fs::exists(marker()); }, 10'000)) << host->requests().size();
    EXPECT_TRUE(pumpUntil([&] { return readFile(marker()) == "1\n/S\n"; }, 2000)) << readFile(marker());
    EXPECT_TRUE(boxes.empty()) << boxes[0].caption;

    const auto requests = host->requests();
    // A fatal check, because the lines below index the list.
    ASSERT_EQ(requests.size(), 3u);
    // The first request carries no Host header; the two that follow the redirect do, and theirs
    // names the address without a port.
    EXPECT_EQ(requests[0], "GET /r.aspx?a=Corvane HTTP/1.0\r\nUser-Agent: Corvane Updater (Beta 2)\r\n\r\n");
    EXPECT_EQ(requests[1],
              "GET /Files/CorvaneSetup.EXE HTTP/1.0\r\nUser-Agent: Corvane Updater (Beta 2)\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(requests[2], "GET /Files/CorvaneSetup.EXE.sig HTTP/1.0\r\nUser-Agent: Corvane Updater (Beta 2)\r\n"
                           "Host: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(decoy_.requests().empty()) << "the redirect's own port was used";

    // The installer is still there after it has run. Its path is remembered in a preference so
    // that a later start can delete it.
    const auto left = installersLeft();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(readFile(left[0]), installer);
    struct stat about {};
    ASSERT_EQ(stat(left[0].c_str(), &about), 0);
    // The mask keeps the special bits as well as the permissions, so exactly 0700 means that the
    // owner alone can read, write and run it.
    EXPECT_EQ(about.st_mode & 07777, 0700u);
    const Preference* remembered = window().programGroup().find(kDeleteTempFilePreference);
    ASSERT_NE(remembered, nullptr);
    EXPECT_EQ(remembered->Text, left[0]);

    // The next start removes it when its timer fires.
    close();
    // No settings are passed, so the path must come from what close() saved. The file survives the
    // start itself and goes only with the timer, which is sent directly here instead of waited
    // for.
    start({});
    EXPECT_TRUE(fs::exists(left[0]));
    sendMessage(hwnd(), WM_TIMER, kRemoveInstallerTimer, 0);
    EXPECT_FALSE(fs::exists(left[0]));
    // The preference goes with the file, so later starts have nothing left to delete.
    EXPECT_FALSE(window().programGroup().contains(kDeleteTempFilePreference));
}

TEST_F(SelfUpdate, NoIsNoDownload) {
    auto host = hostOf(signedPublication("x", signer.sign("x")));
    startWindow(*host);
    offer(false);
    // Nothing signals that a download did not happen, so the test gives one 300 ms to show itself.
    pumpUntil([] { return false; }, 300);
    EXPECT_TRUE(host->requests().empty());
}

TEST_F(SelfUpdate, AnInstallerThatFailsItsCheckNeverRunsAndIsNeverExecutable) {
    const std::string installer = installerBytes();
    const UpdateSigner stranger;
    std::string tampered = installer;
    tampered[tampered.size() - 3] ^= 0x20;
    struct Case {
        const char* what;
        Publication publication;
    };
    std::vector<Case> cases = {
        {"a tampered byte", signedPublication(tampered, signer.sign(installer))},
        {"another key", signedPublication(installer, stranger.sign(installer))},
        {"a signature cut short", signedPublication(installer, signer.sign(installer).substr(0, 63))},
    };
    Publication noSignature = signedPublication(installer, signer.sign(installer));
    noSignature.signature = {"HTTP/1.0 404 Not Found\r\n\r\n"};
    cases.push_back({"no signature", noSignature});
    Publication shortSignature = signedPublication(installer, signer.sign(installer));
    shortSignature.signature = {okHead(64) + signer.sign(installer).substr(0, 40)};
    cases.push_back({"a signature answer shorter than it says", shortSignature});

    auto first = hostOf(cases[0].publication);
    startWindow(*first);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto host = hostOf(c.publication);
        window().programGroup().setText("Update host", host->hostValue());
        boxes.clear();
        offer();
        ASSERT_TRUE(pumpUntil([&] { return !boxes.empty(); }, 10'000));
        EXPECT_EQ(host->requests().size(), 3u);
        EXPECT_EQ(boxes[0].caption, "Error downloading new version");
        EXPECT_EQ(boxes[0].text, "Corvane couldn't auto-update.\r\nPlease visit https://www.corvane.example/ to "
                                 "download a new version.");
        // The very address the Help menu's "Go to" entry opens.
        EXPECT_NE(boxes[0].text.find(" " + helpTarget(HelpCommand::VendorHome, {}, "www.corvane.example") + " "),
                  std::string::npos);
        EXPECT_EQ(boxes[0].owner, hwnd());
        EXPECT_FALSE(window().programGroup().contains(kDeleteTempFilePreference));
    }
    pumpUntil([] { return false; }, 300);
    EXPECT_FALSE(fs::exists(marker()));
    // Each is left where it was downloaded, for nobody to run.
    const auto left = installersLeft();
    EXPECT_EQ(left.size(), cases.size());
    for (const std::string& path : left) {
        struct stat about {};
        ASSERT_EQ(stat(path.c_str(), &about), 0);
        EXPECT_EQ(about.st_mode & 0111, 0u) << path;
    }
}

TEST_F(SelfUpdate, AnswersThatCannotBeAnInstallerAreToldOrLeftAlone) {
    const std::string installer = installerBytes();
    const std::string signature = signer.sign(installer);
    struct Case {
        const char* what;
        std::function<void(Publication&)> change;
        std::size_t requests;
        std::string caption;  // empty: no box at all
    };
    const Case cases[] = {
        {"a 404 for the redirect",
         [](Publication& p) { p.redirect = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"; }, 1,
         "Problem with download"},
        {"a 500 for the installer", [](Publication& p) { p.installer = {"HTTP/1.0 500 Oops\r\n\r\n"}; }, 2,
         "Problem with download"},
        {"a second redirect",
         [](Publication& p) { p.installer = {"HTTP/1.0 302 Found\r\nLocation: /r.aspx?a=Corvane\r\n\r\n"}; }, 2,
         "Problem with download"},
        {"a body shorter than announced",
         [&](Publication& p) { p.installer = {okHead(installer.size() + 10), installer}; }, 2,
         "Error downloading new version"},
        {"a body longer than announced",
         [&](Publication& p) { p.installer = {okHead(installer.size() - 1), installer}; }, 2,
         "Error downloading new version"},
        {"no content length", [&](Publication& p) { p.installer = {"HTTP/1.0 200 OK\r\n\r\n" + installer}; }, 2, ""},
        {"a redirect without a location",
         [](Publication& p) { p.redirect = "HTTP/1.0 302 Found\r\nContent-Length: 0\r\n\r\n"; }, 1, ""},
        {"a redirect to another scheme",
         [](Publication& p) { p.redirect = "HTTP/1.0 302 Found\r\nLocation: ftp://127.0.0.1/Files/CorvaneSetup.EXE\r\n\r\n"; },
         1, "Problem with download"},
        {"an installer announced past the limit",
         [](Publication& p) { p.installer = {okHead(static_cast<std::size_t>(kInstallerByteLimit) + 1), "MZ"}; }, 2,
         "Problem with download"},
    };
    auto first = hostOf(signedPublication(installer, signature));
    startWindow(*first);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Publication publication = signedPublication(installer, signature);
        c.change(publication);
        auto host = hostOf(publication);
        window().programGroup().setText("Update host", host->hostValue());
        boxes.clear();
        offer();
        runDownload(*host, c.requests);
        if (!c.caption.empty()) pumpUntil([&] { return !boxes.empty(); }, 10'000);
        EXPECT_EQ(host->requests().size(), c.requests);
        if (c.caption.empty()) {
            EXPECT_TRUE(boxes.empty()) << boxes[0].caption;
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, c.caption);
            EXPECT_EQ(boxes[0].owner, hwnd());
            if (c.caption == "Problem with download") {
                EXPECT_EQ(boxes[0].text, "Downloading the new version of Corvane failed.\r\nPlease visit "
                                         "https://www.corvane.example/ to download the new version.");
            }
        }
    }
    EXPECT_FALSE(fs::exists(marker()));
    EXPECT_TRUE(installersLeft().empty());
}

// Whatever stops the download after Yes is told, never left in silence:
// a redirect it will not follow, a server that cannot be reached, a name
// that does not resolve, an update host that is not there.
TEST_F(SelfUpdate, ADownloadThatCannotGoOnIsToldAsAProblem) {
    const std::string installer = installerBytes();
    const std::string signature = signer.sign(installer);
    auto redirectTo = [](const std::string& location) {
        return [location](Publication& p) {
            p.redirect = "HTTP/1.0 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n";
        };
    };
    struct Case {
        const char* what;
        std::function<void(Publication&)> change;
        bool hostThere;         // false: the update host's port has nobody listening
        std::size_t requests;   // what the update host was asked
    };
    const Case cases[] = {
        {"a redirect to https", redirectTo("https://127.0.0.1/Files/CorvaneSetup.EXE"), true, 1},
        {"a redirect to a file", redirectTo("file:///etc/passwd"), true, 1},
        {"a redirect to //host", redirectTo("//127.0.0.1/Files/CorvaneSetup.EXE"), true, 1},
        {"a bare carriage return in the location", redirectTo("/Files/Corvane\rSetup.EXE"), true, 1},
        // Every connection goes to the update host's port; nobody listens there on 127.0.0.2.
        {"a redirect to an address not listening", redirectTo("http://127.0.0.2/Files/CorvaneSetup.EXE"), true, 1},
        {"a redirect to a name that does not resolve", redirectTo("http://no-such-host.invalid/Files/CorvaneSetup.EXE"),
         true, 1},
        {"an installer that ends inside its header block",
         [](Publication& p) { p.installer = {"HTTP/1.0 200 OK\r\nContent-Len"}; }, true, 2},
        {"an update host not listening", {}, false, 0},
    };
    auto first = hostOf(signedPublication(installer, signature));
    startWindow(*first);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Publication publication = signedPublication(installer, signature);
        if (c.change) c.change(publication);
        auto host = hostOf(publication);
        window().programGroup().setText("Update host", c.hostThere ? host->hostValue()
                                                                   : "127.0.0.1:" + std::to_string(test::unusedLoopbackPort()));
        boxes.clear();
        offer();
        ASSERT_TRUE(pumpUntil([&] { return !boxes.empty(); }, 10'000));
        pumpUntil([] { return false; }, 300);
        EXPECT_EQ(host->requests().size(), c.requests);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Problem with download");
        EXPECT_EQ(boxes[0].text, "Downloading the new version of Corvane failed.\r\nPlease visit "
                                 "https://www.corvane.example/ to download the new version.");
        EXPECT_EQ(boxes[0].owner, hwnd());
    }
    EXPECT_FALSE(fs::exists(marker()));
    EXPECT_TRUE(installersLeft().empty());
}

}  // namespace
}  // namespace corvane::app_test
