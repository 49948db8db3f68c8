// Every kind of page a browser gets on the secure listener, as the request
// cycle answers it, passes HTML Tidy without a warning, and keeps to what a
// phone's browser and a screen reader need: the HTML5 doctype, the language,
// the character set, a viewport for narrow screens, one inline style sheet,
// the web app manifest and its icon and nothing else to load or run, a
// heading, and a label for every field.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "browser_client.h"
#include "tests/support/html_tidy.h"

namespace corvane {
namespace {

using testing::Browser;
using testing::BrowserAnswer;
using testing::ServerFixture;
using test::TidyResult;
using test::tidyOver;

// The search resumes one character after the start of the last match, so overlapping matches count
// as well: "aa" in "aaa" gives 2. A piece that does not occur gives 0.
std::size_t occurrences(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

// What HTML Tidy does not check: empty when the page keeps to it.
std::string pageRuleFault(const std::string& page) {
    const std::string start =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    if (page.rfind(start, 0) != 0) return "no doctype, language, character set, viewport and title at the start";
    if (occurrences(page, "<style>") != 1) return "not exactly one style sheet";
    if (occurrences(page, "<h1>") != 1) return "not exactly one heading";
    // The links of the head are the manifest and the home screen icon, both of this server.
    const std::string links = "<link rel=\"manifest\" href=\"/manifest.webmanifest\">\n"
                              "<link rel=\"apple-touch-icon\" href=\"/Images/Icon-192.png\">\n";
    const std::size_t headEnd = page.find("</head>");
    if (occurrences(page, links) != 1 || page.find(links) > headEnd) return "not the manifest's links in the head";
    if (occurrences(page, "<link") != 2) return "a link besides the manifest's";
    for (const char* banned : {"<script", "<iframe", "<object", "<embed", " style=", "@import", "url("}) {
        if (page.find(banned) != std::string::npos) return std::string("holds ") + banned;
    }
    static const std::regex handler("<[^>]* on[a-z]+=");
    if (std::regex_search(page, handler)) return "an event handler";
    static const std::regex source(" src=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), source); it != std::sregex_iterator(); ++it) {
        if ((*it)[1].str().rfind("/Images/", 0) != 0) return "loads " + (*it)[1].str();
    }
    // Every field but the token's is named by a label.
    std::set<std::string> labelled;
    static const std::regex label("<label for=\"([^\"]+)\">[^<]+</label>");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), label); it != std::sregex_iterator(); ++it) {
        labelled.insert((*it)[1].str());
    }
    static const std::regex input("<input ([^>]*)>");
    static const std::regex id("id=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), input); it != std::sregex_iterator(); ++it) {
        const std::string attributes = (*it)[1].str();
        if (attributes.find("type=\"hidden\"") != std::string::npos) continue;
        std::smatch match;
        if (!std::regex_search(attributes, match, id) || labelled.count(match[1].str()) == 0) {
            return "a field without a label: " + attributes;
        }
    }
    if (occurrences(page, "<button") != occurrences(page, "<button type=\"submit\">")) return "a button of another type";
    if (occurrences(page, "<form") != occurrences(page, "<button")) return "a form without its button";
    return {};
}

struct Page {
    std::string Kind;
    BrowserAnswer Answer;
};

// One page of each kind, each as a browser gets it.
std::vector<Page> everyKindOfPage() {
    std::vector<Page> pages;
    {
        ServerFixture server;
        server.context.SecurePort = testing::kSecurePort;
        Browser browser(server);
        // All requests of this block go through one browser, so their order is part of the test:
        // the login pages come before the accepted login, the menu pages after it, and the logout
        // last.
        pages.push_back({"login", browser.get("/")});
        pages.push_back({"login not accepted", browser.submit("/Login/", {{"Username", "anna"}, {"Password", "x"}})});
        pages.push_back({"login form expired", browser.post("/Login/", "Username=anna")});
        pages.push_back({"redirect after login", browser.submit("/Login/", {{"Username", "anna"}, {"Password", "pw"}})});
        pages.push_back({"main menu", browser.get("/")});
        pages.push_back({"top page with input and confirmation", browser.get("/Tools/")});
        pages.push_back({"top page between two pages", browser.get("/Tools/?Page=1")});
        pages.push_back({"page past the end", browser.get("/Tools/?Page=5")});
        pages.push_back({"submenu page", browser.get("/Tools/Sub/")});
        // The path decodes to A&B <"menu"> 'q', which holds the characters that have to be escaped
        // in markup text and attributes.
        pages.push_back({"hostile names", browser.get("/A%26B%20%3C%22menu%22%3E%20%27q%27/")});
        pages.push_back({"access denied", browser.get("/Tools/Secret/")});
        // The answer is dropped. This call and the similar ones below only bring the browser back
        // to a menu page before the next submit.
        browser.get("/Tools/");
        pages.push_back({"message", browser.submit("/Tools/msg")});
        pages.push_back({"refusal", browser.post("/Tools/conf", "")});
        browser.get("/Tools/");
        pages.push_back({"redirect out", browser.submit("/Tools/go")});
        browser.get("/Tools/");
        pages.push_back({"redirect inside", browser.submit("/Tools/path")});
        browser.get("/");
        pages.push_back({"redirect after logout", browser.submit("/Logout/")});
    }
    {
        ServerFixture server;
        server.context.SecurePort = testing::kSecurePort;
        // Set on a fixture of its own, after the first one has gone out of scope, so the
        // single-user setting and the missing menus cannot affect the pages above.
        server.group.setBool("Single user", true);
        server.menus.clear();
        Browser browser(server);
        pages.push_back({"login single user", browser.get("/")});
        // Only a password is sent, as there is no name to ask for in this mode. The answer is not
        // kept, because the redirect after a login is already in the list.
        browser.submit("/Login/", {{"Password", "pin"}});
        pages.push_back({"main menu without menus", browser.get("/")});
    }
    return pages;
}

TEST(HtmlValidity, EveryPagePassesHtmlTidyAndKeepsToThePageRules) {
    // The shell returns 0 only when it finds the program. Stopping here gives one clear message in
    // place of a failure for every page.
    ASSERT_EQ(std::system("command -v tidy >/dev/null 2>&1"), 0)
        << "HTML Tidy is missing: install the Debian package tidy (tools/bootstrap.sh does)";
    for (const Page& page : everyKindOfPage()) {
        SCOPED_TRACE(page.Kind);
        ASSERT_FALSE(page.Answer.Body.empty());
        EXPECT_EQ(page.Answer.header("Content-Type"), "text/html; charset=UTF-8");
        // size() counts bytes, as the header must, so a character that takes two bytes in UTF-8
        // counts as two.
        EXPECT_EQ(page.Answer.header("Content-Length"), std::to_string(page.Answer.Body.size()));
        const TidyResult tidy = tidyOver(page.Answer.Body);
        // Tidy exits with 1 for warnings and 2 for errors, so 0 means that it reported neither.
        EXPECT_EQ(tidy.ExitCode, 0) << tidy.Output << page.Answer.Body;
        EXPECT_EQ(tidy.Output, "");
        EXPECT_EQ(pageRuleFault(page.Answer.Body), "") << page.Answer.Body;
    }
}

TEST(HtmlValidity, TheChecksFindWhatTheyAreFor) {
    ServerFixture server;
    server.context.SecurePort = testing::kSecurePort;
    Browser browser(server);
    const std::string page = browser.get("/").Body;
    ASSERT_EQ(pageRuleFault(page), "");
    ASSERT_EQ(tidyOver(page).Output, "");
    const auto replaced = [&page](const std::string& from, const std::string& to) {
        std::string changed = page;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };

    EXPECT_NE(tidyOver(replaced("</form>", "")).ExitCode, 0) << "an unclosed form";
    EXPECT_NE(tidyOver(replaced("<h1>", "<li><h1>")).ExitCode, 0) << "an item outside a list";
    EXPECT_NE(tidyOver(replaced("<title>Log in - Corvane</title>", "")).ExitCode, 0) << "no title";

    const struct {
        const char* What;
        std::string Page;
    } faults[] = {
        {"a script", replaced("</head>", "<script>alert(1)</script></head>")},
        {"a picture from elsewhere", replaced("<h1>", "<img src=\"http://elsewhere.example/x.png\" alt=\"\"><h1>")},
        {"an event handler", replaced("<button type=\"submit\">", "<button type=\"submit\" onclick=\"x()\">")},
        {"a field without a label", replaced("<label for=\"password\">Password</label>", "")},
        {"a label for another field", replaced("<label for=\"password\">", "<label for=\"username\">")},
        {"a second style sheet", replaced("</head>", "<style>p{}</style></head>")},
        {"a style sheet from elsewhere", replaced("</head>", "<link rel=\"stylesheet\" href=\"/x.css\"></head>")},
        {"no manifest", replaced("<link rel=\"manifest\" href=\"/manifest.webmanifest\">\n", "")},
        {"a manifest from elsewhere", replaced("href=\"/manifest.webmanifest\"", "href=\"https://elsewhere.example/m\"")},
        {"no viewport", replaced("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n", "")},
    };
    for (const auto& fault : faults) EXPECT_NE(pageRuleFault(fault.Page), "") << fault.What;
}

}  // namespace
}  // namespace corvane
