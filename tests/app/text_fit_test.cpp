// Every text of the main window can be read whole at VetchDraw's fonts: its
// title, the server button in both states, Options and Help, and the rows of
// the shipped menu plug-ins.

#include "app/main_window_buttons.h"
#include "app/skin/graphics_host.h"
#include "server/sha1_hex.h"
#include "tests/app/main_window_fixture.h"
#include "tests/dialogs/text_fit.h"

namespace corvane::app_test {
namespace {

using MainWindowTextFit = MainWindowTest;

TEST_F(MainWindowTextFit, NoTextIsCutOffWithTheServerOnOrOff) {
    start({Plugin::VetchDraw, Plugin::Connection, Plugin::Playdeck, Plugin::Bookmarks},
          settingsText("\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
                       "\t\t<Preference ID=\"Single user\" Type=\"3\">true</Preference>\r\n",
                       "\t<Users>\r\n\t\t<User Name=\"SINGLE_USER\" AutoLogin=\"false\" Password=\"" + sha1Hex("solo") +
                           "\"/>\r\n\t</Users>\r\n"));
    ASSERT_EQ(window().menus().size(), 2u);
    GraphicsHost* graphics = mainGraphicsHost();
    ASSERT_NE(graphics, nullptr);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "server on" : "server off");
        if (window().serverActive() != on) sendMessage(hwnd(), WM_COMMAND, Command::ServerToggle, 0);
        ASSERT_TRUE(pumpUntil([&] { return window().serverActive() == on; }));
        pump();
        const std::vector<text_fit::CutText> cuts = text_fit::cutTexts(hwnd(), *graphics);
        EXPECT_TRUE(cuts.empty()) << text_fit::describe(cuts);
    }
}

}  // namespace
}  // namespace corvane::app_test
