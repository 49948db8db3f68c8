// The title bar driven by real mouse input on the offscreen platform:
// dragging, the system menu on a right click, the close and minimize
// buttons, the system-menu icon, hot tracking, and the bitmaps it keeps.

#include "tests/skin/skin_fixture.h"

#include "app/skin/program_icon.h"

#include <functional>

namespace corvane::skin_test {
namespace {

// The sample dialog is at (100, 80), 300 x 200; its title bar at (104, 84) - (396, 103).
constexpr POINT kOnBar{200, 90};
// The click points are the centres of their buttons: (378 + 394) / 2 = 386 and (86 + 102) / 2 =
// 94. The minimize and icon points are derived the same way, so if the layout changes, both the
// rectangle and the point need updating.
constexpr POINT kOnClose{386, 94};     // close button (378, 86) - (394, 102)
constexpr POINT kOnMinimize{370, 94};  // minimize button of the main window (362, 86) - (378, 102)
constexpr POINT kOnIcon{115, 94};      // system-menu icon (107, 86) - (123, 102)
constexpr POINT kOffBar{200, 150};     // inside the dialog, below the title bar
constexpr POINT kOutside{50, 40};      // outside the dialog

using TitleBarTest = SkinTest;

// Moves count from the press point and do not add up. The dialog starts at (100, 80), so the
// offset (30, 20) puts it at (130, 100), and the later offset (40, 30) puts it at (140, 110), not
// (170, 130). Its size stays 300 x 200 throughout.
TEST_F(TitleBarTest, DraggingTheTitleBarMovesTheDialog) {
    SampleDialog& dialog = openSkinnedDialog();
    Mouse mouse(dialog.hwnd());
    mouse.move(kOnBar);
    mouse.press(kOnBar);
    EXPECT_TRUE(titleBar_->dragging());
    mouse.move(offset(kOnBar, 30, 20));
    EXPECT_EQ(getWindowRect(dialog.hwnd()), (RECT{130, 100, 430, 300}));
    mouse.move(offset(kOnBar, 40, 30));
    mouse.release(offset(kOnBar, 40, 30));
    EXPECT_EQ(getWindowRect(dialog.hwnd()), (RECT{140, 110, 440, 310}));
    EXPECT_FALSE(titleBar_->dragging());
    EXPECT_EQ(getCapture(), 0u);

    // After the release moving the mouse moves nothing.
    mouse.move(offset(kOnBar, 60, 60));
    // Lets queued messages run first; otherwise a late move would still be waiting and the checks
    // below would pass without having seen it.
    pump();
    EXPECT_EQ(getWindowRect(dialog.hwnd()), (RECT{140, 110, 440, 310}));
    EXPECT_TRUE(dialog.menuPoints.empty());
}

// Both points are in screen coordinates. When they differ, the test moves the mouse between press
// and release.
struct RightClickCase {
    const char* name;
    POINT press;
    POINT release;
    bool opensMenu;
};

// GoogleTest finds this through the parameter's namespace and prints the case's name instead of
// the raw bytes of the struct.
void PrintTo(const RightClickCase& c, std::ostream* out) { *out << c.name; }

class TitleBarRightClick : public SkinTest, public ::testing::WithParamInterface<RightClickCase> {};

// The menu point comes from the release, not the press: pressing at (200, 90) and releasing at
// (250, 95) expects the menu at (251, 96).
TEST_P(TitleBarRightClick, OpensTheSystemMenuAtThePointPlusOneUnlessOnTheCloseButton) {
    const RightClickCase& c = GetParam();
    SampleDialog& dialog = openSkinnedDialog();
    Mouse mouse(dialog.hwnd());
    mouse.move(c.press);
    mouse.press(c.press, Qt::RightButton);
    if (c.release.x != c.press.x || c.release.y != c.press.y) mouse.move(c.release);
    mouse.release(c.release, Qt::RightButton);
    pump();
    if (c.opensMenu) {
        ASSERT_EQ(dialog.menuPoints.size(), 1u);
        EXPECT_EQ(dialog.menuPoints[0], offset(c.release, 1, 1));
    } else {
        EXPECT_TRUE(dialog.menuPoints.empty());
    }
    // Checked for the cases without a menu too: a release below the bar or on the close button
    // must still give up the mouse capture.
    EXPECT_EQ(getCapture(), 0u);
    EXPECT_EQ(dialog.closes, 0);
}

// Pressing on the bar is not enough, as the release must land on the bar as well. The left end
// uses the bar's very first pixel, (104, 84), and expects (105, 85). The icon answers a left click
// but not a right one.
INSTANTIATE_TEST_SUITE_P(
    Cases, TitleBarRightClick,
    ::testing::Values(RightClickCase{"OnTheBar", kOnBar, kOnBar, true},
                      RightClickCase{"OnTheBarsLeftEnd", POINT{104, 84}, POINT{104, 84}, true},
                      RightClickCase{"ReleasedElsewhereOnTheBar", kOnBar, POINT{250, 95}, true},
                      RightClickCase{"OnTheCloseButton", kOnClose, kOnClose, false},
                      RightClickCase{"ReleasedOnTheCloseButton", kOnBar, kOnClose, false},
                      RightClickCase{"ReleasedBelowTheBar", kOnBar, kOffBar, false},
                      RightClickCase{"OnTheSystemMenuIcon", kOnIcon, kOnIcon, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the same plus-one offset as a right click on the bar: the click at (115, 94) expects the
// menu at (116, 95).
TEST_F(TitleBarTest, ALeftClickOnTheSystemMenuIconOpensTheMenuThere) {
    SampleDialog& dialog = openSkinnedDialog();
    Mouse mouse(dialog.hwnd());
    mouse.click(kOnIcon);
    pump();
    ASSERT_EQ(dialog.menuPoints.size(), 1u);
    EXPECT_EQ(dialog.menuPoints[0], offset(kOnIcon, 1, 1));
    EXPECT_EQ(dialog.closes, 0);
}

TEST_F(TitleBarTest, DoubleClickingTheSystemMenuIconClosesTheDialog) {
    SampleDialog& dialog = openSkinnedDialog();
    Mouse mouse(dialog.hwnd());
    mouse.doubleClick(kOnIcon);
    pump();
    // Exactly one close: the two presses of the double click must not each send one.
    EXPECT_EQ(dialog.closes, 1);
}

TEST_F(TitleBarTest, DoubleClickingTheTitleBarNeitherClosesNorMaximizes) {
    SampleDialog& dialog = openSkinnedDialog();
    const RECT before = getWindowRect(dialog.hwnd());
    Mouse mouse(dialog.hwnd());
    mouse.doubleClick(kOnBar);
    // The double click leaves the button down, so it is released here before the position is
    // compared; a drag still under way would not be a settled state.
    mouse.release(kOnBar);
    pump();
    EXPECT_EQ(dialog.closes, 0);
    EXPECT_TRUE(dialog.systemCommands.empty());
    EXPECT_TRUE(dialog.menuPoints.empty());
    EXPECT_EQ(getWindowRect(dialog.hwnd()), before);
    EXPECT_TRUE(isWindowVisible(dialog.hwnd()));
}

TEST_F(TitleBarTest, TheCloseButtonPostsCloseToTheDialog) {
    SampleDialog& dialog = openSkinnedDialog();
    Mouse mouse(dialog.hwnd());
    mouse.move(kOnClose);
    mouse.click(kOnClose);
    pump();
    EXPECT_EQ(dialog.closes, 1);
    // The close must reach the dialog as a close and not also as a system command, which is how
    // minimizing arrives.
    EXPECT_TRUE(dialog.systemCommands.empty());
}

TEST_F(TitleBarTest, ReleasingOffTheCloseButtonDoesNotClose) {
    SampleDialog& dialog = openSkinnedDialog();
    Mouse mouse(dialog.hwnd());
    mouse.move(kOnClose);
    mouse.press(kOnClose);
    // The pointer leaves the button while it is still held, so the release lands on the bar and
    // the click is never completed.
    mouse.move(kOnBar);
    mouse.release(kOnBar);
    pump();
    EXPECT_EQ(dialog.closes, 0);
}

TEST_F(TitleBarTest, TheMainWindowsMinimizeButtonPostsTheMinimizeCommand) {
    // The argument true opens the dialog as a main window, which has the minimize button to the
    // left of the close button.
    SampleDialog& dialog = openSkinnedDialog(true);
    Mouse mouse(dialog.hwnd());
    mouse.move(kOnMinimize);
    mouse.click(kOnMinimize);
    pump();
    ASSERT_EQ(dialog.systemCommands.size(), 1u);
    EXPECT_EQ(dialog.systemCommands[0], static_cast<WPARAM>(SC_MINIMIZE));
    EXPECT_EQ(dialog.closes, 0);
}

// hotId() is -1 when nothing is hot, 0 for the bar itself, and the control's id for a button. The
// test walks through these states and checks that the drawing follows.
TEST_F(TitleBarTest, HotTrackingFollowsTheMouseBetweenTheBarAndTheCloseButton) {
    SampleDialog& dialog = openSkinnedDialog();
    const Hwnd close = getDlgItem(titleBar_->hwnd(), kCloseButtonId);
    Mouse mouse(dialog.hwnd());
    EXPECT_EQ(titleBar_->hotId(), -1);

    mouse.move(kOnBar);
    pump();
    EXPECT_EQ(titleBar_->hotId(), 0);
    // A new title forgets the kept bitmaps, so every repaint of the bar shows up as a call.
    titleBar_->SetTitle("Sample, hot");
    // Cleared after the title change, so the single call expected below can come only from the
    // paint that follows.
    drawRecord().clear();
    paintNow(titleBar_->hwnd());
    ASSERT_EQ(drawRecord().titleBars.size(), 1u);
    EXPECT_EQ(drawRecord().titleBars[0].hot, 1);

    // Since the title changed, just the hot look has been rendered. The plain look is therefore
    // not kept yet, and this repaint must show up as one call with hot 0.
    drawRecord().clear();
    mouse.move(kOnClose);
    paintNow(titleBar_->hwnd());
    paintNow(close);
    EXPECT_EQ(titleBar_->hotId(), kCloseButtonId);
    // The bar was repainted without its hot look, the button with it.
    ASSERT_EQ(drawRecord().titleBars.size(), 1u);
    EXPECT_EQ(drawRecord().titleBars[0].hot, 0);
    ASSERT_FALSE(drawRecord().buttons.empty());
    EXPECT_EQ(drawRecord().buttons.back().caption, "X");
    EXPECT_EQ(drawRecord().buttons.back().hot, 1);

    drawRecord().clear();
    // Back on the bar only the button's drawing is checked: the bar's hot look was rendered in the
    // first step and is kept, so its repaint need not call the plug-in.
    mouse.move(kOnBar);
    paintNow(titleBar_->hwnd());
    paintNow(close);
    EXPECT_EQ(titleBar_->hotId(), 0);
    ASSERT_FALSE(drawRecord().buttons.empty());
    EXPECT_EQ(drawRecord().buttons.back().hot, 0);

    // Leaves the bar in two ways, to a point inside the dialog and to one outside it. The return
    // to the bar in between makes the second exit start from a hot bar again.
    mouse.move(kOffBar);
    pump();
    EXPECT_EQ(titleBar_->hotId(), -1);
    mouse.move(kOnBar);
    pump();
    EXPECT_EQ(titleBar_->hotId(), 0);
    mouse.move(kOutside);
    pump();
    EXPECT_EQ(titleBar_->hotId(), -1);
}

// What the title bar hands the plug-in for its two buttons.
TEST_F(TitleBarTest, ItsButtonsAreDrawnAsCloseAndMinimizeGlyphsOnTheButtonFace) {
    SampleDialog& dialog = openSkinnedDialog(true);
    const Hwnd close = getDlgItem(titleBar_->hwnd(), kCloseButtonId);
    const Hwnd minimize = getDlgItem(titleBar_->hwnd(), kMinimizeButtonId);
    struct Case {
        Hwnd button;
        const char* caption;
        int style;
    };
    for (const Case& c : {Case{close, "X", CV_BUTTON_CLOSE}, Case{minimize, "-", CV_BUTTON_MINIMIZE}}) {
        SCOPED_TRACE(c.caption);
        // The record is shared by both buttons and both states, so it is emptied before each paint
        // whose calls are counted.
        drawRecord().clear();
        invalidateRect(c.button, nullptr, true);
        updateWindow(c.button);
        ASSERT_EQ(drawRecord().buttons.size(), 1u);
        const ButtonCall& call = drawRecord().buttons[0];
        EXPECT_EQ(call.caption, c.caption);
        EXPECT_EQ(call.style, c.style);
        EXPECT_EQ(call.colours, std::vector<uint32_t>{getSysColor(COLOR_BTNFACE)});
        EXPECT_EQ(call.pressed, 0);
        EXPECT_EQ(call.focused, 0);
        EXPECT_EQ(call.disabled, 0);
        EXPECT_EQ(call.textColour, 0u);
        EXPECT_EQ(call.disabledTextColour, getSysColor(COLOR_GRAYTEXT));
        // Both buttons are 16 x 16, as in the close button's 394 - 378 and 102 - 86.
        EXPECT_EQ(call.rect.right, 16);
        EXPECT_EQ(call.rect.bottom, 16);

        // Disabled: embossed in the highlight colour.
        enableWindow(c.button, false);
        drawRecord().clear();
        updateWindow(c.button);
        ASSERT_FALSE(drawRecord().buttons.empty());
        EXPECT_EQ(drawRecord().buttons.back().disabled, 1);
        EXPECT_EQ(drawRecord().buttons.back().textColour, getSysColor(COLOR_BTNHIGHLIGHT));
        // The close button must be enabled again, because the press further down needs it to react
        // to the mouse.
        enableWindow(c.button, true);
    }

    // Held down: pressed.
    Mouse mouse(dialog.hwnd());
    mouse.move(kOnClose);
    drawRecord().clear();
    mouse.press(kOnClose);
    paintNow(close);
    ASSERT_FALSE(drawRecord().buttons.empty());
    EXPECT_EQ(drawRecord().buttons.back().pressed, 1);
    // Released off the button, so that the press does not end as a click that closes the dialog.
    mouse.move(kOnBar);
    mouse.release(kOnBar);
}

TEST_F(TitleBarTest, TheSystemMenuIconShowsTheDialogsSmallIconOrTheProgramsIcon) {
    SampleDialog& dialog = openSkinnedDialog();
    const Hwnd icon = getDlgItem(titleBar_->hwnd(), kSystemMenuButtonId);
    drawRecord().clear();
    invalidateRect(icon, nullptr, true);
    updateWindow(icon);
    ASSERT_EQ(drawRecord().systemMenus, 1);
    // Without this check the next comparison could hold merely because both handles are 0.
    EXPECT_NE(programIcon(), 0u);
    EXPECT_EQ(drawRecord().lastSystemMenuIcon, programIcon());

    const std::vector<uint32_t> pixels(16 * 16, 0xFF00FF00);
    const Hicon own = createIconFromPixels(16, 16, pixels.data());
    dialog.smallIcon = own;
    drawRecord().clear();
    invalidateRect(icon, nullptr, true);
    updateWindow(icon);
    ASSERT_EQ(drawRecord().systemMenus, 1);
    EXPECT_EQ(drawRecord().lastSystemMenuIcon, own);
    // The dialog gives up the icon before it is destroyed, so a later paint cannot ask for a dead
    // handle.
    dialog.smallIcon = 0;
    destroyIcon(own);
}

// Rendering: at most once per (active, hot) look and size.
class TitleBarRendering : public SkinTest {
protected:
    // The DrawTitleBar calls that a change and then three repaints of the bar took.
    std::vector<TitleBarCall> rendersFor(const std::function<void()>& change) {
        // Cleared before the change, so renders made during the change itself are counted too.
        drawRecord().clear();
        change();
        // Repeated repaints tell a kept bitmap from a fresh one: a new look gives one call, a kept
        // look gives none, and a look rendered on each paint would give three.
        for (int i = 0; i < 3; ++i) {
            invalidateRect(titleBar_->hwnd(), nullptr, true);
            paintNow(titleBar_->hwnd());
        }
        return drawRecord().titleBars;
    }
    std::vector<TitleBarCall> rendersFor() {
        return rendersFor([] {});
    }
};

TEST_F(TitleBarRendering, EachLookIsRenderedOnceAndKept) {
    // The test counts calls of this function; without it the expectations of an empty list would
    // hold for the wrong reason.
    ASSERT_NE(vetchDraw().DrawTitleBar, nullptr) << "VetchDraw does not export DrawTitleBar";
    // The other dialog first, so that the skinned one has never been painted inactive.
    SampleDialog& other = openDialog(SampleDialog::sampleTemplate(500, 80, 200, 100));
    SampleDialog& dialog = openSkinnedDialog(false, "Sample");
    EXPECT_TRUE(dialog.active());
    // The result is ignored because opening the dialog may already have painted this look. Either
    // way it is kept afterwards, so the next round must be empty.
    rendersFor();
    EXPECT_TRUE(rendersFor().empty());

    auto calls = rendersFor([&] { setActiveWindow(other.hwnd()); });
    EXPECT_FALSE(dialog.active());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].active, 0);
    EXPECT_EQ(calls[0].hot, 0);
    EXPECT_EQ(calls[0].title, "Sample");
    // The bar's own size, starting at zero: 396 - 104 = 292 wide and 103 - 84 = 19 high.
    EXPECT_EQ(calls[0].rect.right, 292);
    EXPECT_EQ(calls[0].rect.bottom, 19);

    // The active look is still kept.
    EXPECT_TRUE(rendersFor([&] { setActiveWindow(dialog.hwnd()); }).empty());

    Mouse mouse(dialog.hwnd());
    // Active and hot is a third look, next to plain active and inactive. It is rendered once here,
    // and then leaving and re-entering the bar must find both active looks kept.
    calls = rendersFor([&] { mouse.move(kOnBar); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].active, 1);
    EXPECT_EQ(calls[0].hot, 1);
    EXPECT_TRUE(rendersFor([&] { mouse.move(kOffBar); }).empty());
    EXPECT_TRUE(rendersFor([&] { mouse.move(kOnBar); }).empty());
}

TEST_F(TitleBarRendering, ANewTitleRendersEachLookOnceAgain) {
    ASSERT_NE(vetchDraw().DrawTitleBar, nullptr) << "VetchDraw does not export DrawTitleBar";
    SampleDialog& other = openDialog(SampleDialog::sampleTemplate(500, 80, 200, 100));
    SampleDialog& dialog = openSkinnedDialog(true, "Corvane");
    // Fills the inactive look before the title changes, so that its later render can be put down
    // to the new title.
    rendersFor([&] { setActiveWindow(other.hwnd()); });
    ASSERT_TRUE(rendersFor([&] { setActiveWindow(dialog.hwnd()); }).empty());

    // SetTitle returns true when the text changes. Just the look on show is rendered at once; the
    // inactive one follows when the other dialog is activated.
    auto calls = rendersFor([&] { EXPECT_TRUE(titleBar_->SetTitle("Corvane - 10.0.0.7")); });
    EXPECT_EQ(getWindowText(titleBar_->hwnd()), "Corvane - 10.0.0.7");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].title, "Corvane - 10.0.0.7");
    EXPECT_EQ(calls[0].active, 1);
    calls = rendersFor([&] { setActiveWindow(other.hwnd()); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].active, 0);
    EXPECT_EQ(calls[0].title, "Corvane - 10.0.0.7");
    EXPECT_TRUE(rendersFor([&] { setActiveWindow(dialog.hwnd()); }).empty());

    // The same text again changes nothing.
    EXPECT_TRUE(rendersFor([&] { EXPECT_FALSE(titleBar_->SetTitle("Corvane - 10.0.0.7")); }).empty());
}

TEST_F(TitleBarRendering, ANewSizeRendersAgain) {
    ASSERT_NE(vetchDraw().DrawTitleBar, nullptr) << "VetchDraw does not export DrawTitleBar";
    openSkinnedDialog();
    rendersFor();
    // The position (4, 4) is where the bar already is, (104 - 100, 84 - 80), and the height stays
    // 19, so only the width changes, from 292 to 200.
    const auto calls = rendersFor([&] { moveWindow(titleBar_->hwnd(), 4, 4, 200, 19, true); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rect.right, 200);
    // The buttons followed the new size.
    EXPECT_EQ(rectInParent(getDlgItem(titleBar_->hwnd(), kCloseButtonId)), (RECT{182, 2, 198, 18}));
}

}  // namespace
}  // namespace corvane::skin_test
