// The built Bookmarks plug-in, loaded from the program folder the way the
// program loads it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "menu_plugin_abi.h"
#include "platform/dynamic_library.h"

namespace {

// The library and its functions are shared by the whole suite, while the menu definition and the
// two records are new for each test.
class BookmarksPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library = platform::loadLibrary(BOOKMARKS_PLUGIN_PATH);
        ASSERT_NE(library, nullptr) << platform::lastLibraryError();
        // A missing export gives null here and is noticed later: SetUp checks the two functions
        // that every test needs, and the tests for the other two check their own.
        initialize = platform::findExportAs<InitializeProc>(library, "Initialize");
        remoteInit = platform::findExportAs<RemoteInitProc>(library, "RemoteInit");
        phoneText = platform::findExportAs<GetPhoneTextProc>(library, "GetPhoneText");
        execute = platform::findExportAs<ExecuteProc>(library, "Execute");
    }
    static void TearDownTestSuite() { platform::unloadLibrary(library); }

    void SetUp() override {
        ASSERT_NE(remoteInit, nullptr);
        ASSERT_NE(execute, nullptr);
        // The 9 and the -1 are marks to look for afterwards: the plug-in must leave the 9 in
        // CanAdd alone and replace the -1 in FirstUserOption.
        definition = MenuDefinition{nullptr, 0, nullptr, nullptr, 9, -1};
        remoteInit(&definition);
        ASSERT_NE(definition.Options, nullptr);
        // The program's copies of the option and of a stored bookmark.
        option = definition.Options[0];
        // A copy of the whole record, so a test can write a name or address into it without
        // changing the plug-in's template.
        bookmark = *definition.AddTemplate;
    }

    // What the plug-in redirects the phone to.
    static std::string redirect(OptionRecord& record, PostedField* fields) {
        // The record is passed by address and can be changed by the call: the plug-in writes the
        // typed text back into its LastText.
        ExecuteResult* result = execute(&record, fields);
        if (result == nullptr) return "<no result>";
        // A redirect is the whole answer, so the other four parts must stay null for every record
        // tried.
        EXPECT_EQ(result->MenuPath, nullptr);
        EXPECT_EQ(result->Message, nullptr);
        EXPECT_EQ(result->Document, nullptr);
        EXPECT_EQ(result->Header, nullptr);
        return result->RedirectUrl != nullptr ? result->RedirectUrl : "<no address>";
    }

    static std::string typed(OptionRecord& record, const char* text) {
        // The list has no count; a pair of null pointers ends it.
        PostedField fields[] = {{"Input", text}, {nullptr, nullptr}};
        return redirect(record, fields);
    }

    static inline platform::LibraryHandle library = nullptr;
    static inline InitializeProc initialize = nullptr;
    static inline RemoteInitProc remoteInit = nullptr;
    static inline GetPhoneTextProc phoneText = nullptr;
    static inline ExecuteProc execute = nullptr;

    MenuDefinition definition{};
    OptionRecord option{};
    OptionRecord bookmark{};
};

TEST_F(BookmarksPlugin, ReportsItselfAsAMenuPlugin) {
    ASSERT_NE(initialize, nullptr);
    // The -1 and the empty texts make sure that the values checked below were written by the
    // plug-in.
    PluginInfo info{-1, "", ""};
    initialize(&info);
    EXPECT_EQ(info.kind, 3);
    EXPECT_STREQ(info.name, "Bookmarks");
    EXPECT_STREQ(info.description, "Allows WAP sites to be stored as bookmarks.");
}

TEST_F(BookmarksPlugin, DeclaresTheFixedOptionAndTheBookmarkTemplate) {
    // The template is not counted as an option. It is handed over separately, and bookmarks start
    // at index 1, right after the fixed option at 0.
    EXPECT_EQ(definition.OptionCount, 1);
    EXPECT_STREQ(definition.MenuName, "Bookmarks");
    EXPECT_EQ(definition.CanAdd, 9);  // left as the program set it
    EXPECT_EQ(definition.FirstUserOption, 1);

    EXPECT_STREQ(option.ID, "Go to URL");
    EXPECT_STREQ(option.Value, "Go to URL");
    EXPECT_STREQ(option.Name, "Go to URL");
    EXPECT_EQ(option.PhoneKind, CV_PHONE_INPUT);
    EXPECT_EQ(option.ValueKind, CV_VALUE_NONE);
    EXPECT_EQ(option.Index, 0);
    EXPECT_EQ(option.PluginCode, 0);
    EXPECT_EQ(option.SecurityRequired, 100);
    EXPECT_EQ(option.Active, 1);
    EXPECT_EQ(option.LinkedIndex, -1);
    EXPECT_EQ(option.SubmenuList, nullptr);
    EXPECT_STREQ(option.LastText, "");

    EXPECT_STREQ(bookmark.ID, "Bookmark");
    EXPECT_STREQ(bookmark.Value, "Site URL");
    EXPECT_STREQ(bookmark.Name, "Site name");
    EXPECT_STREQ(bookmark.AddCaption, "Add a bookmark");
    EXPECT_EQ(bookmark.PluginCode, -1);
    EXPECT_EQ(bookmark.PhoneKind, CV_PHONE_PLAIN);
    EXPECT_EQ(bookmark.ValueKind, CV_VALUE_TEXT);
    EXPECT_EQ(bookmark.Index, 1);
    EXPECT_EQ(bookmark.SecurityRequired, 100);
    EXPECT_EQ(bookmark.Active, 1);
    EXPECT_EQ(bookmark.AddOption, 0);
}

TEST_F(BookmarksPlugin, RemoteInitRestoresTheRecordsEveryTime) {
    // This writes to the plug-in's records through the definition, not to the copies made in
    // SetUp. A second call must hand out clean ones whatever was left in the first.
    std::strcpy(definition.Options[0].LastText, "left over");
    definition.Options[0].Index = 5;
    MenuDefinition again{nullptr, 0, nullptr, nullptr, 9, -1};
    remoteInit(&again);
    EXPECT_STREQ(again.Options[0].LastText, "");
    EXPECT_EQ(again.Options[0].Index, 0);
}

TEST_F(BookmarksPlugin, ThePhoneTextIsTheRecordsName) {
    ASSERT_NE(phoneText, nullptr);
    // Only the name is changed; ID and Value keep their template texts, so the result shows which
    // of the three the phone gets.
    std::strcpy(bookmark.Name, "My Site");
    EXPECT_STREQ(phoneText(&option), "Go to URL");
    EXPECT_STREQ(phoneText(&bookmark), "My Site");
}

TEST_F(BookmarksPlugin, TypedAddressesAreCompleted) {
    const struct {
        const char* typed;
        const char* address;
    } cases[] = {
        {"example", "http://www.example.com"},                      // a bare word
        {"wap.example.org", "http://wap.example.org"},              // a host with a dot
        {"example.org/news", "http://example.org/news"},
        {"https://wap.example.org/a?b=1", "https://wap.example.org/a?b=1"},  // a full address
        {"ftp://host", "ftp://host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(typed(option, c.typed), c.address);
    }
}

TEST_F(BookmarksPlugin, TheInputCardOffersTheLastAddressTyped) {
    typed(option, "wap.example.org");
    EXPECT_STREQ(option.LastText, "wap.example.org");
    typed(option, "second");
    EXPECT_STREQ(option.LastText, "second");
}

TEST_F(BookmarksPlugin, NothingTypedStillGivesARedirect) {
    PostedField none[] = {{nullptr, nullptr}};
    EXPECT_EQ(redirect(option, none), "http://www..com");
    EXPECT_EQ(redirect(option, nullptr), "http://www..com");
    EXPECT_EQ(typed(option, ""), "http://www..com");
    EXPECT_STREQ(option.LastText, "");
}

TEST_F(BookmarksPlugin, AStoredBookmarkGoesToItsValue) {
    std::strcpy(bookmark.Name, "News");
    std::strcpy(bookmark.Value, "wap.example.org/news");
    // A stored bookmark ignores what was posted.
    EXPECT_EQ(typed(bookmark, "elsewhere"), "http://wap.example.org/news");
    std::strcpy(bookmark.Value, "http://wap.example.org/");
    EXPECT_EQ(redirect(bookmark, nullptr), "http://wap.example.org/");
    // Something was posted above, yet the record keeps no last text, since a bookmark takes its
    // address from Value.
    EXPECT_STREQ(bookmark.LastText, "");
}

TEST_F(BookmarksPlugin, OverlongAddressesAreCutToFit) {
    const std::string longHost = "http://" + std::string(2500, 'a') + ".example";
    EXPECT_EQ(typed(option, longHost.c_str()), longHost.substr(0, 1999));
    EXPECT_EQ(std::strlen(option.LastText), 255u);
    EXPECT_EQ(std::string(option.LastText), longHost.substr(0, 255));
}

}  // namespace
