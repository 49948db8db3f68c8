// The option editor and the menu editor as VetchDraw dresses them, saved as
// PNG pictures into the build tree's screenshots folder for people to look
// at, and checked on a few pixels: the skin is there and the rows carry
// their colours.

#include <QImage>

#include <filesystem>
#include <memory>

#include "tests/dialogs/editors_fixture.h"

namespace corvane::dialogs_test {
namespace {

// Activates the dialog and pumps pending messages before rendering, so the picture shows the
// settled, active state. The image returned is read back from the PNG, so the pixel checks look at
// the very file people will open. A failed render is reported without stopping the test; if no
// file can be read, the image is null and the callers' size assertions stop the test before any
// pixel is read.
QImage saved(Hwnd dialog, const std::string& name) {
    std::filesystem::create_directories(CORVANE_SCREENSHOT_DIR);
    const std::string path = std::string(CORVANE_SCREENSHOT_DIR) + "/" + name;
    setActiveWindow(dialog);
    pump();
    EXPECT_TRUE(renderWindowToPng(dialog, path)) << path;
    return QImage(QString::fromStdString(path));
}

// The colour in the middle of a control's left part (clear of its caption).
QColor faceOf(const QImage& image, Hwnd control) {
    // The rectangle is used directly as image coordinates, so the picture must share its origin
    // with the parent that rectInParent measures from.
    const RECT rect = rectInParent(control);
    return image.pixelColor(rect.left + 8, (rect.top + rect.bottom) / 2);
}

using EditorScreenshot = EditorTest<platform::Dialog>;

const QColor kDialogFace(0xF0, 0xF0, 0xF0);

TEST_F(EditorScreenshot, OptionEditorOfATextOption) {
    OptionRecord& bookmark = addBookmark(host.menu(bookmarks), "Weather & news", "wap.weather.example");
    bookmark.SecurityRequired = 20;
    CEditOption& editor = show<CEditOption>(bookmarks, 1, host.menu(bookmarks).Options);
    const QImage image = saved(editor.hwnd(), "option_editor_text.png");
    // An assertion rather than an expectation: the fixed pixel positions below make sense only in
    // a picture of this size.
    ASSERT_EQ(image.size(), QSize(400, host.borderHeight() + 85 + 25));
    EXPECT_NE(image.pixelColor(200, 6), kDialogFace) << "the title bar is drawn";
    const QColor ok = faceOf(image, getDlgItem(editor.hwnd(), IDOK));
    EXPECT_GT(ok.green(), ok.red()) << "OK is green";
    const QColor cancel = faceOf(image, getDlgItem(editor.hwnd(), IDCANCEL));
    EXPECT_GT(cancel.red(), cancel.green()) << "Cancel is red";
}

TEST_F(EditorScreenshot, OptionEditorOfAFileOption) {
    OptionRecord* playlist = addUserOption(host.menu(playdeck), "Playlist");
    setText(playlist->Name, "Party mix");
    setText(playlist->Value, "/home/me/Music/Party mix.m3u");
    playlist->SecurityRequired = -10;
    // The new option is edited through its submenu's own entries, not the menu's top-level list,
    // so position 0 counts within Playlist.
    OptionList& entries = findSubmenu(host.menu(playdeck), "Playlist")->Entries;
    CEditOption& editor = show<CEditOption>(playdeck, 0, entries);
    const QImage image = saved(editor.hwnd(), "option_editor_file.png");
    ASSERT_EQ(image.size(), QSize(400, host.borderHeight() + 85 + 25));
    const RECT browse = rectInParent(getDlgItem(editor.hwnd(), CEditOption::kBrowse));
    EXPECT_EQ(browse.right - browse.left, 25);
    // The level field of an option for every user is greyed.
    const RECT level = rectInParent(getDlgItem(editor.hwnd(), CEditOption::kLevelField));
    EXPECT_EQ(image.pixelColor(level.right - 4, (level.top + level.bottom) / 2), QColor(0xCC, 0xCC, 0xCC));
}

TEST_F(EditorScreenshot, MenuEditorOfPlaydeck) {
    MenuPlugin& menu = host.menu(playdeck);
    setText(addUserOption(menu, "Playlist")->Name, "Party mix");
    menu.Options[6]->Active = 0;  // Sleep
    CRemotePropDlg& editor = show<CRemotePropDlg>(playdeck, std::string());
    const QImage image = saved(editor.hwnd(), "menu_editor_playdeck.png");
    ASSERT_EQ(image.height(), host.borderHeight() + 400 + 30);
    const QColor on = faceOf(image, getDlgItem(editor.hwnd(), CRemotePropDlg::kNameButton));
    EXPECT_GT(on.green(), on.blue());
    const QColor off = faceOf(image, getDlgItem(editor.hwnd(), CRemotePropDlg::kNameButton + 6));
    EXPECT_GT(off.red(), off.green()) << "Sleep is switched off: red";
    const QColor submenu = faceOf(image, getDlgItem(editor.hwnd(), CRemotePropDlg::kNameButton + 9));
    // 0xEEFF99 as a Windows colour value: strong green, and more blue than red.
    EXPECT_GT(submenu.green(), submenu.blue()) << "the Playlists submenu has a colour of its own";
    // The low byte of such a value is red: red 0x99 (153), green 0xFF (255), blue 0xEE (238). Were
    // the bytes swapped, red would exceed blue and this check would fail.
    EXPECT_GT(submenu.blue(), submenu.red());
}

TEST_F(EditorScreenshot, MenuEditorOfAScrollingLevel) {
    MenuPlugin& menu = host.menu(bookmarks);
    for (int i = 1; i <= 24; ++i) addBookmark(menu, "Site " + std::to_string(i), "wap.site" + std::to_string(i) + ".example");
    menu.SecurityRequired = 50;
    CRemotePropDlg& editor = show<CRemotePropDlg>(bookmarks, std::string());
    // Scrolls as the bar itself would, with its handle in lParam. sendMessage returns only after
    // the dialog has handled it, so the picture shows the scrolled rows.
    sendMessage(editor.hwnd(), WM_VSCROLL, makeWParam(SB_PAGEDOWN, 0),
                static_cast<LPARAM>(getDlgItem(editor.hwnd(), CRemotePropDlg::kScrollBar)));
    const QImage image = saved(editor.hwnd(), "menu_editor_scrolling.png");
    ASSERT_EQ(image.height(), host.borderHeight() + 400 + 30 + 35);
    EXPECT_EQ(editor.firstVisibleRow(), 8);
    const QColor row = faceOf(image, getDlgItem(editor.hwnd(), CRemotePropDlg::kNameButton + 8));
    EXPECT_GT(row.green(), row.blue());
}

}  // namespace
}  // namespace corvane::dialogs_test
