// The main window as a user sees it, taken from the X server into the build
// tree's screenshots folder for people to look at: three menu plug-ins
// (Bookmarks switched on, Playdeck switched off, Notes without options),
// first with the server active, then inactive. A few pixels are checked:
// each button wears the colour its state calls for.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "corvane_desktop.h"

namespace desktop_test {
namespace {

// Rows in the order of their menu names.
constexpr int kBookmarks = 0;
constexpr int kNotes = 1;
constexpr int kPlaydeck = 2;

std::string describe(const QColor& c) { return c.name().toStdString(); }

class MainWindowScreenshot : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(desktop_.problem(), ""); }

    // Pictures of the window until one satisfies ready, which is kept as name.
    std::optional<Picture> takeWhen(WindowId window, const std::string& name,
                                    const std::function<bool(const Picture&)>& ready) {
        std::filesystem::create_directories(CORVANE_SCREENSHOT_DIR);
        return pictureWhen(desktop_, window, std::string(CORVANE_SCREENSHOT_DIR) + "/" + name, ready);
    }

    // The pointer away from the window, so that no button looks hot.
    void pointerAway() { ASSERT_TRUE(desktop_.run({"xdotool", "mousemove", "1020", "760"}).exitCode == 0); }

    XDesktop desktop_{XDesktop::Options{true, true}};
};

TEST_F(MainWindowScreenshot, ThreePlugInsWithTheServerActiveAndInactive) {
    CorvaneOnTheDesktop corvane(desktop_, corvaneSettings("\t<Group ID=\"Playdeck\" Active=\"false\">\r\n\t</Group>\r\n"),
                                {EMPTY_MENU_PLUGIN});
    ASSERT_TRUE(corvane.process().running()) << corvane.process().output();
    const auto window = corvane.mainWindow();
    ASSERT_TRUE(window) << corvane.process().output();
    ASSERT_EQ(window->geometry.height, MainWindowFace::heightFor(3));
    pointerAway();

    auto rowsLookRight = [](const Picture& picture) {
        const MainWindowFace face(picture.window);
        const QColor bookmarks = picture.faceOf(face.nameButtonArea(kBookmarks));
        const QColor notes = picture.faceOf(face.nameButtonArea(kNotes));
        const QColor playdeck = picture.faceOf(face.nameButtonArea(kPlaydeck));
        EXPECT_TRUE(lightGreen(bookmarks)) << "Bookmarks " << describe(bookmarks);
        EXPECT_TRUE(darkGrey(notes)) << "Notes " << describe(notes);
        EXPECT_TRUE(lightRed(playdeck)) << "Playdeck " << describe(playdeck);
        EXPECT_TRUE(lightGreen(picture.faceOf(face.onOffButtonArea(kBookmarks))));
        EXPECT_TRUE(lightRed(picture.faceOf(face.onOffButtonArea(kPlaydeck))));
    };

    const auto active = takeWhen(window->id, "main_window_server_active.png", [](const Picture& picture) {
        return lightBlue(picture.faceOf(MainWindowFace(picture.window).serverButtonArea()));
    });
    ASSERT_TRUE(active) << "the server button never looked active";
    EXPECT_TRUE(corvane.serving());
    rowsLookRight(*active);

    ASSERT_TRUE(desktop_.click(MainWindowFace(window->geometry).serverButton()));
    pointerAway();
    EXPECT_TRUE(waitUntil([&] { return !corvane.serving(); })) << "the server button did not stop the server";
    const auto inactive = takeWhen(window->id, "main_window_server_inactive.png", [](const Picture& picture) {
        return lightRed(picture.faceOf(MainWindowFace(picture.window).serverButtonArea()));
    });
    ASSERT_TRUE(inactive) << "the server button never looked inactive";
    rowsLookRight(*inactive);
    EXPECT_EQ(active->image.size(), inactive->image.size());
}

}  // namespace
}  // namespace desktop_test
