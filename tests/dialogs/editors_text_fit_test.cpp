// Every text of the option editor and the menu editor can be read whole, at
// VetchDraw's fonts: the option editor for each kind of value, the menu
// editor on each kind of level, with and without the security row.

#include <functional>
#include <string>

#include "tests/dialogs/editors_fixture.h"
#include "tests/dialogs/text_fit.h"

namespace corvane::dialogs_test {
namespace {

class EditorTextFit : public EditorTest<platform::Dialog> {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        OptionRecord* playlist = addUserOption(host.menu(playdeck), "Playlist");
        setText(playlist->Name, "Party mix");
        setText(playlist->Value, "/home/me/Music/Party mix.m3u");
        addBookmark(host.menu(bookmarks), "Weather", "wap.weather.example");
    }
    OptionList& playlists() { return findSubmenu(host.menu(playdeck), "Playlist")->Entries; }
    void addBookmarks(int count) {
        for (int i = 1; i <= count; ++i) addBookmark(host.menu(bookmarks), "Site " + std::to_string(i), "wap.site.example");
    }
};

TEST_F(EditorTextFit, NoTextIsCutOffInEitherEditor) {
    struct Case {
        const char* what;
        std::function<void()> show;
    };
    const Case cases[] = {
        {"option editor, a number (Volume Up)",
         [this] { show<CEditOption>(playdeck, 2, host.menu(playdeck).Options); }},
        {"option editor, no value (Play|Pause)",
         [this] { show<CEditOption>(playdeck, 4, host.menu(playdeck).Options); }},
        {"option editor, a file (a playlist)",
         [this] { show<CEditOption>(playdeck, 0, playlists()); }},
        {"option editor, a text (a bookmark)",
         [this] { show<CEditOption>(bookmarks, 0, host.menu(bookmarks).Options); }},
        {"menu editor, Playdeck's own options",
         [this] { show<CRemotePropDlg>(playdeck, std::string()); }},
        {"menu editor, the playlists with their add and remove buttons",
         [this] { show<CRemotePropDlg>(playdeck, std::string("Playlist")); }},
        {"menu editor, the bookmarks",
         [this] { show<CRemotePropDlg>(bookmarks, std::string()); }},
        {"menu editor, 25 bookmarks scrolling",
         [this] {
             addBookmarks(24);
             show<CRemotePropDlg>(bookmarks, std::string());
         }},
    };
    for (const bool singleUser : {false, true}) {
        host.singleUser = singleUser;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (singleUser ? ", single user" : ", with users"));
            c.show();
            setActiveWindow(editor->hwnd());
            pump();
            const std::vector<text_fit::CutText> cuts = text_fit::cutTexts(editor->hwnd(), host.graphics());
            EXPECT_TRUE(cuts.empty()) << text_fit::describe(cuts);
            editor->destroy();
            editor.reset();
            pump();
        }
    }
}

}  // namespace
}  // namespace corvane::dialogs_test
