// Add to home screen: every HTTPS page links the web app manifest, which
// its content policy allows and nothing else new; the manifest is valid JSON
// whose icons are the ones the build rendered into Images, served at their
// sizes, to a browser without its cookie as to one logged in. The phones'
// port knows nothing of it.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <set>
#include <utility>

#include "browser_client.h"
#include "server/web_app_manifest.h"

namespace corvane {
namespace {

using testing::Browser;
using testing::BrowserAnswer;
using testing::kSecurePort;
using testing::ServerFixture;

// Width and height from a PNG's header; none when it is no PNG.
std::pair<int, int> pngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    const auto at = [&bytes](std::size_t i) {
        int value = 0;
        for (std::size_t k = 0; k < 4; ++k) value = value << 8 | static_cast<unsigned char>(bytes[i + k]);
        return value;
    };
    return {at(16), at(20)};
}

// The directives of a Content-Security-Policy header, each with its sources.
std::map<std::string, std::string> directives(const std::string& policy) {
    std::map<std::string, std::string> found;
    std::size_t start = 0;
    while (start < policy.size()) {
        std::size_t end = policy.find(';', start);
        if (end == std::string::npos) end = policy.size();
        std::string directive = policy.substr(start, end - start);
        directive.erase(0, directive.find_first_not_of(' '));
        const std::size_t blank = directive.find(' ');
        found[directive.substr(0, blank)] = blank == std::string::npos ? "" : directive.substr(blank + 1);
        start = end + 1;
    }
    return found;
}

class HomeScreen : public ::testing::Test {
protected:
    // The images of the program folder the build assembled, with the icons it rendered.
    HomeScreen() {
        server.context.SecurePort = kSecurePort;
        server.context.DataFolder = CORVANE_BIN_DIR;
    }

    ServerFixture server;
};

TEST_F(HomeScreen, TheManifestIsValidJsonNamingIconsThatAreServedAtTheirSizes) {
    Browser visitor(server);
    Browser anna(server);
    anna.get("/");
    anna.submit("/Login/", {{"Username", "anna"}, {"Password", "pw"}});
    const BrowserAnswer answer = visitor.get(std::string(kManifestPath));
    EXPECT_EQ(anna.get(std::string(kManifestPath)).Body, answer.Body) << "the same for a user";
    EXPECT_EQ(answer.Status, "HTTP/1.0 200 OK");
    EXPECT_EQ(answer.header("Content-Type"), "application/manifest+json");
    EXPECT_EQ(answer.header("Content-Length"), std::to_string(answer.Body.size()));
    EXPECT_EQ(answer.header("Set-Cookie"), "") << "the manifest starts no session";

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(answer.Body), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << answer.Body;
    const QJsonObject manifest = document.object();
    EXPECT_EQ(manifest["name"].toString(), "Corvane");
    EXPECT_EQ(manifest["short_name"].toString(), "Corvane");
    EXPECT_EQ(manifest["start_url"].toString(), "/");
    EXPECT_EQ(manifest["display"].toString(), "standalone");

    std::set<std::string> sizes;
    for (const QJsonValue& value : manifest["icons"].toArray()) {
        const QJsonObject icon = value.toObject();
        const std::string src = icon["src"].toString().toStdString();
        const std::string size = icon["sizes"].toString().toStdString();
        SCOPED_TRACE(src);
        EXPECT_EQ(icon["type"].toString(), "image/png");
        sizes.insert(size);
        // Fetched without the cookie, as a browser fetches a manifest's icons.
        const BrowserAnswer image = Browser(server).get(src);
        EXPECT_EQ(image.Status, "HTTP/1.0 200 OK");
        EXPECT_EQ(image.header("Content-type"), "image/png");
        const auto [width, height] = pngSize(image.Body);
        EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), size);
    }
    EXPECT_EQ(sizes, (std::set<std::string>{"192x192", "512x512"}));
}

TEST_F(HomeScreen, EveryPageLinksTheManifestWhichItsPolicyAllowsAndNoScript) {
    Browser browser(server);
    std::vector<std::pair<std::string, BrowserAnswer>> pages;
    pages.emplace_back("login", browser.get("/"));
    pages.emplace_back("redirect", browser.submit("/Login/", {{"Username", "anna"}, {"Password", "pw"}}));
    pages.emplace_back("main menu", browser.get("/"));
    pages.emplace_back("option page", browser.get("/Tools/"));
    pages.emplace_back("message", browser.submit("/Tools/msg"));
    pages.emplace_back("access denied", browser.get("/Tools/Secret/"));
    pages.emplace_back("refusal", browser.post("/Tools/conf", ""));
    pages.emplace_back("manifest", browser.get(std::string(kManifestPath)));
    const std::map<std::string, std::string> expected = {
        {"default-src", "'none'"}, {"style-src", "'unsafe-inline'"}, {"img-src", "'self'"},
        {"manifest-src", "'self'"}, {"frame-ancestors", "'none'"}, {"base-uri", "'none'"},
    };
    for (const auto& [kind, page] : pages) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(directives(page.header("Content-Security-Policy")), expected);
        if (kind == "manifest") continue;
        const std::size_t head = page.Body.find("</head>");
        EXPECT_LT(page.Body.find("<link rel=\"manifest\" href=\"/manifest.webmanifest\">"), head) << page.Body;
    }
}

TEST_F(HomeScreen, ThePhonesPortDoesNotServeIt) {
    const std::string phone = "GET /manifest.webmanifest HTTP/1.0\r\nHost: pc\r\nUser-Agent: Phone/1.0\r\n"
                              "Accept: text/vnd.wap.wml\r\nCookie: ID10=key-anna\r\n\r\n";
    const BrowserAnswer answer = testing::splitAnswer(server.answer(phone, 80));
    EXPECT_EQ(answer.header("Content-type"), "text/vnd.wap.wml; charset=UTF-8") << answer.Body;
    EXPECT_EQ(answer.Body.find("\"icons\""), std::string::npos);
}

}  // namespace
}  // namespace corvane
