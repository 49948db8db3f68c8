// The real Corvane and a real browser: headless Chromium loads the login
// page over HTTPS, trusting the certificate the program made and nothing
// else, types into the form's fields, clicks its button and gets the main
// menu; every page it received passes HTML Tidy, and it asked for nothing
// but the program's own pages. It reads the web app manifest the pages
// link, as it does to keep them on a home screen. The same browser, at a
// phone's 360 pixels, takes the pictures of the phone view for the README.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "browser_settings.h"
#include "corvane_process.h"
#include "settings/https_certificate.h"
#include "tests/support/html_tidy.h"

namespace {

using e2e::CorvaneProcess;

constexpr const char* kBrowser = "/usr/bin/chromium";

// What the browser did, as tests/support/headless_chromium.py tells it.
struct BrowserRun {
    int ExitCode = -1;
    std::string Told;                    // its standard error
    std::vector<QJsonObject> Pages;      // the page after each step
    std::vector<QJsonObject> Documents;  // every document received: address, status, file
    std::vector<std::string> Requests;   // every address asked for
    std::vector<QJsonObject> Manifests;  // the web app manifest, each time it was asked for
};

std::string text(const QJsonValue& value) { return value.toString().toStdString(); }

std::vector<std::string> texts(const QJsonValue& list) {
    std::vector<std::string> all;
    for (const QJsonValue& value : list.toArray()) all.push_back(text(value));
    return all;
}

bool holds(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The bootstrap installs it: a missing browser is a fault of the machine, not a reason to skip.
        ASSERT_EQ(::access(kBrowser, X_OK), 0)
            << kBrowser << " is missing: install the Debian package chromium (tools/bootstrap.sh does)";
        server_ = std::make_unique<CorvaneProcess>(e2e::browserSettings(4), std::vector<std::string>{SAMPLE_MENU_PLUGIN});
        ASSERT_TRUE(server_->running()) << server_->output();
        ASSERT_TRUE(server_->awaitOutput("serving browsers over HTTPS on port " +
                                         std::to_string(server_->httpsPort())))
            << server_->output();
        base_ = "https://localhost:" + std::to_string(server_->httpsPort());
    }

    // The browser through the steps (see the driver), bounded as a whole.
    BrowserRun browse(const std::vector<std::string>& steps) const {
        const std::string folder = server_->folder();
        std::string command = "timeout -k 5 180 /usr/bin/python3 '" HEADLESS_CHROMIUM "' --trust '" + folder + "/" +
                              corvane::kHttpsCertificateFileName + "' --out '" + folder + "/browser'";
        for (const std::string& step : steps) command += " '" + step + "'";
        command += " 2> '" + folder + "/browser.err'";
        BrowserRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) return run;
        std::string line;
        for (int c; (c = std::fgetc(pipe)) != EOF;) {
            if (c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            const QJsonObject told = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            if (told.contains("page")) run.Pages.push_back(told["page"].toObject());
            if (told.contains("document")) run.Documents.push_back(told);
            if (told.contains("request")) run.Requests.push_back(text(told["request"]));
            if (told.contains("manifest")) run.Manifests.push_back(told);
            line.clear();
        }
        const int status = ::pclose(pipe);
        run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.Told = server_->readFile("browser.err");
        return run;
    }

    std::vector<std::string> loggingIn() const {
        return {"open", base_ + "/", "type", "#username", "bob", "type", "#password", "hunter2",
                "click", "button[type=submit]"};
    }

    std::unique_ptr<CorvaneProcess> server_;
    std::string base_;
};

TEST_F(BrowserTest, LogsInThroughTheFormAndSeesTheMainMenu) {
    const BrowserRun run = browse(loggingIn());
    ASSERT_EQ(run.ExitCode, 0) << run.Told;
    ASSERT_EQ(run.Pages.size(), 4u) << run.Told;

    const QJsonObject& login = run.Pages.front();
    EXPECT_EQ(text(login["title"]), "Log in - Corvane");
    EXPECT_EQ(texts(login["buttons"]), std::vector<std::string>{"Log in"});
    const QJsonObject& menu = run.Pages.back();
    EXPECT_EQ(text(menu["url"]), base_ + "/");
    EXPECT_EQ(text(menu["title"]), "Corvane");
    EXPECT_TRUE(holds(texts(menu["buttons"]), "Log out bob")) << text(menu["buttons"]);
    for (const char* name : {"Bookmarks", "Sample"}) {
        EXPECT_TRUE(holds(texts(menu["links"]), name)) << name;
    }
    EXPECT_NE(server_->readFile("access.log").find("Good password"), std::string::npos);

    // The login page, and the main menu after the login's redirect.
    ASSERT_EQ(run.Documents.size(), 2u);
    for (const QJsonObject& document : run.Documents) {
        SCOPED_TRACE(text(document["file"]));
        EXPECT_EQ(document["status"].toInt(), 200);
        std::ifstream file(text(document["file"]), std::ios::binary);
        const std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_NE(page, "");
        const corvane::test::TidyResult tidy = corvane::test::tidyOver(page);
        EXPECT_EQ(tidy.ExitCode, 0) << tidy.Output;
        EXPECT_EQ(tidy.Output, "");
    }
    ASSERT_FALSE(run.Requests.empty());
    for (const std::string& request : run.Requests) {
        EXPECT_EQ(request.rfind(base_ + "/", 0), 0u) << "asked for " << request;
    }
}

// Add to home screen: the browser finds the manifest the page links, reads
// it without an error, and has nothing to say against installing the pages
// as an app (an error id would name a manifest, icon or policy fault).
TEST_F(BrowserTest, FetchesTheManifestAndCouldKeepThePagesAsAnApp) {
    std::vector<std::string> steps = loggingIn();
    steps.push_back("manifest");
    const BrowserRun run = browse(steps);
    ASSERT_EQ(run.ExitCode, 0) << run.Told;
    ASSERT_EQ(run.Manifests.size(), 1u) << run.Told;
    const QJsonObject& told = run.Manifests.front();
    EXPECT_EQ(text(told["manifest"]), base_ + "/manifest.webmanifest");
    EXPECT_TRUE(told["errors"].toArray().isEmpty()) << QJsonDocument(told).toJson().toStdString();
    EXPECT_EQ(texts(told["installability"]), std::vector<std::string>{})
        << QJsonDocument(told).toJson().toStdString();
    const QJsonDocument manifest = QJsonDocument::fromJson(QByteArray::fromStdString(text(told["data"])));
    ASSERT_TRUE(manifest.isObject()) << text(told["data"]);
    EXPECT_EQ(manifest["icons"].toArray().size(), 2);
    for (const std::string& request : run.Requests) {
        EXPECT_EQ(request.rfind(base_ + "/", 0), 0u) << "asked for " << request;
    }
}

// Width and height of a PNG file, from its header.
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[24] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    const auto at = [&header](int i) { return (header[i] << 24) | (header[i + 1] << 16) | (header[i + 2] << 8) | header[i + 3]; };
    return {at(16), at(20)};
}

// A browser keeps its connections: logging in and going through five pages,
// with their logos, takes a few TCP connections and TLS handshakes in all,
// not one for every request, as a relay in front of the server counts what
// reaches it. (Chromium opens a spare connection or two of its own accord,
// so "one" would test the browser, not the server.)
TEST_F(BrowserTest, FivePagesTakeAFewConnectionsNotOnePerRequest) {
    const int relayPort = e2e::freePort();
    const std::string counts = server_->folder() + "/relay.txt";
    FILE* relay = ::popen(("/usr/bin/python3 '" COUNTING_PROXY "' " + std::to_string(relayPort) + " " +
                           std::to_string(server_->httpsPort()) + " 170 > '" + counts + "'")
                              .c_str(),
                          "w");
    ASSERT_NE(relay, nullptr);
    const auto counted = [&] {
        std::ifstream file(counts);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    };
    for (int i = 0; i < 100 && counted().find("listening") == std::string::npos; ++i) usleep(50'000);
    ASSERT_NE(counted().find("listening"), std::string::npos);

    const std::string base = "https://localhost:" + std::to_string(relayPort);
    const BrowserRun run = browse({"open", base + "/", "type", "#username", "bob", "type", "#password", "hunter2",
                                   "click", "button[type=submit]", "open", base + "/Bookmarks/", "open",
                                   base + "/Sample/", "open", base + "/"});
    ::pclose(relay);  // its input ends, and it says what it counted
    ASSERT_EQ(run.ExitCode, 0) << run.Told;
    EXPECT_GE(run.Documents.size(), 5u) << run.Told;
    std::smatch found;
    const std::string text = counted();
    ASSERT_TRUE(std::regex_search(text, found, std::regex("connections ([0-9]+) handshakes ([0-9]+)"))) << text;
    const int connections = std::stoi(found[1].str());
    const int handshakes = std::stoi(found[2].str());
    EXPECT_EQ(handshakes, connections) << "every connection is TLS";
    EXPECT_GE(run.Requests.size(), 8u) << run.Told;
    // Before connections were kept, every request took one of its own.
    EXPECT_LE(connections * 2, static_cast<int>(run.Requests.size()))
        << run.Requests.size() << " requests over " << connections << " connections\n"
        << run.Told;
}

TEST_F(BrowserTest, PhoneViewScreenshot) {
    std::filesystem::create_directories(CORVANE_SCREENSHOT_DIR);
    const std::string menu = std::string(CORVANE_SCREENSHOT_DIR) + "/phone_main_menu.png";
    const std::string page = std::string(CORVANE_SCREENSHOT_DIR) + "/phone_option_page.png";
    std::vector<std::string> steps = loggingIn();
    for (const std::string& step : {std::string("screenshot"), menu, std::string("open"), base_ + "/Sample/",
                                    std::string("screenshot"), page}) {
        steps.push_back(step);
    }
    const BrowserRun run = browse(steps);
    ASSERT_EQ(run.ExitCode, 0) << run.Told;
    EXPECT_EQ(text(run.Pages.back()["title"]), "Sample - Corvane");
    EXPECT_TRUE(holds(texts(run.Pages.back()["links"]), "Next page"));
    for (const std::string& picture : {menu, page}) {
        EXPECT_EQ(pngSize(picture), std::make_pair(360, 740)) << picture;
    }
}

}  // namespace
