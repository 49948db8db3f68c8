// CCustomButton driven by real mouse input: one click gives exactly one
// WM_COMMAND with lParam 0, the pushed look follows the mouse during a
// press, a drag out of a button reaches the parent, which can move the press
// onto another button, and the parent draws the button hot while the mouse
// is over it.

#include <array>
#include <map>
#include <memory>

#include "app/dialogs/control_messages.h"
#include "app/dialogs/custom_button.h"
#include "tests/dialogs/controls_fixture.h"
#include "tests/dialogs/recording_graphics.h"

namespace corvane::dialogs_test {
namespace {

// Three buttons sit side by side in a logging parent, with ids counted up from this one, so 3001
// is the second button. The fixture's tests send mouse and key input or call the buttons directly,
// then check the parent's message log, the list of drag notices and the recorded DrawButton calls.
// The parent's reaction plays the main window: it paints each button with its look and hands a
// dragged press to another button under the cursor. Set-up clears the log and the drawing record
// last, so counts in a test start from nothing.
constexpr int kFirstId = 3000;

// The parent's look of each button: the program's green, red and blue pairs.
const std::map<int, ButtonLook>& looks() {
    // The table is built on the first call and then shared. A paint copies its entry before
    // changing the colours, so no test alters it for the next.
    static const std::map<int, ButtonLook> table = [] {
        std::map<int, ButtonLook> looks;
        looks[kFirstId] = ButtonLook{"&OK", CV_BUTTON_TEXT, {0xCCFFCC, 0x33FF33}, 0, 0, true};
        looks[kFirstId + 1] = ButtonLook{"&Cancel", CV_BUTTON_TEXT, {0xCCCCFF, 0x3333FF}, 0, 0, true};
        // The text is white, and the last value asks for no focus frame, so this button is drawn
        // unfocused even while it has the focus.
        looks[kFirstId + 2] = ButtonLook{"Empty", CV_BUTTON_TEXT, {0x333333, 0x666666}, 0xFFFFFF, 0, false};
        return looks;
    }();
    return table;
}

// A drag notice as the parent saw it, with the point copied while it was valid.
struct Drag {
    POINT screen;
    // The tests compare this pointer with their own buttons to tell which one held the press.
    CCustomButton* source = nullptr;
};

class CustomButtons : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            buttons[i] = std::make_unique<CCustomButton>();
            // The left edges are 10, 110 and 210 and each button is 80 wide, which leaves gaps of
            // 20 pixels. All three end at y = 40, so the parent is bare from there down to 120.
            const int left = 10 + static_cast<int>(i) * 100;
            ASSERT_NE(buttons[i]->create("b", CCustomButton::kDialogStyle, RECT{left, 10, left + 80, 40}, parent.hwnd(),
                                         kFirstId + static_cast<int>(i)),
                      0u);
        }
        parent.react([this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            if (message == WM_DRAWITEM) {
                const auto& item = *reinterpret_cast<const DrawItemInfo*>(lParam);
                // An id that is not in the table makes at() throw, so a draw request from an
                // unexpected control does not go unnoticed.
                const ButtonLook& look = looks().at(static_cast<int>(item.ctlId));
                // The parent decides hot from the button's flag, and the colour list with it.
                const CCustomButton* button = CCustomButton::fromHandle(item.hwndItem);
                ButtonLook now = look;
                // With the mouse over the button the list holds the light and the strong colour,
                // otherwise the light one alone. For button 3001 that is {0xCCCCFF, 0x3333FF}
                // against {0xCCCCFF}.
                now.colours = buttonColours(look.colours[0], look.colours[1], button != nullptr && button->hover());
                paintCustomButton(item, now);
                result = 1;
                return true;
            }
            if (message == WM_BUTTON_DRAGGED) {
                auto* source = reinterpret_cast<CCustomButton*>(lParam);
                const POINT screen = *reinterpret_cast<const POINT*>(wParam);
                // The notice is recorded before the press moves, so source is the button that held
                // the press when the mouse moved.
                drags.push_back(Drag{screen, source});
                // As the main window does: the press moves to the button under the cursor.
                for (auto& target : buttons) {
                    // The source is left out: an unarmed press sends drag notices even over its
                    // own button, and those must not start it again.
                    if (target.get() != source && ptInRect(getWindowRect(target->hwnd()), screen)) {
                        // There is a single mouse capture. The source gives it up first and the
                        // target then takes it, so the capture ends with the target.
                        source->ReleasePress();
                        // False starts the press unarmed: the target shows no pushed look and a
                        // release over it sends no command.
                        target->StartPress(false);
                        break;
                    }
                }
                result = 0;
                return true;
            }
            return false;
        });
        // Parking and pumping come before the two clears, so the messages and paints they cause
        // are not counted in a test.
        Mouse(parent.hwnd()).park();
        pump();
        parent.clear();
        graphics.clear();
    }

    void TearDown() override {
        // The windows are destroyed while the whole fixture is alive, because the parent's
        // reaction uses the buttons and the drag list.
        for (auto& button : buttons) button->destroy();
        pump();
    }

    // Commands carrying this button's id, whatever their notification code.
    std::vector<Logged> commandsOf(int id) const {
        std::vector<Logged> found;
        for (const Logged& command : parent.of(WM_COMMAND)) {
            // Only the low word is the id. The high word is the notification code, which differs
            // between a click and a double click.
            if (loWord(command.wParam) == id) found.push_back(command);
        }
        return found;
    }

    // The state can hold other bits besides the pushed one, so it is masked before the test
    // against zero.
    bool pushed(int index) const { return (sendMessage(buttons[index]->hwnd(), BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }

    void repaint(int index) {
        // updateWindow paints only what is marked invalid, so the whole button is invalidated
        // first. This gives a paint even when nothing about the button changed.
        invalidateRect(buttons[index]->hwnd(), nullptr, true);
        updateWindow(buttons[index]->hwnd());
    }

    // Declared first, the recorder is built before the parent and the buttons and destroyed after
    // them, so it is there for all their paints.
    RecordingGraphics graphics;
    TestParent parent{200, 200, 320, 120};
    std::array<std::unique_ptr<CCustomButton>, 3> buttons;
    std::vector<Drag> drags;
};

TEST_F(CustomButtons, OneClickGivesExactlyOneCommandWithLParamZero) {
    Mouse mouse(parent.hwnd());
    mouse.click(centreOf(buttons[0]->hwnd()));
    // The log is filtered by message alone, so a command from another button would be counted too.
    const auto commands = parent.of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(kFirstId)) << "notification code 0";
    // The standard notification carries the button's handle here. Zero is how a parent can tell a
    // mouse click from a keyboard click, whose code is 0 as well.
    EXPECT_EQ(commands[0].lParam, 0);
    EXPECT_EQ(getFocus(), buttons[0]->hwnd()) << "a press takes the focus";
    EXPECT_EQ(getCapture(), 0u);
    EXPECT_FALSE(buttons[0]->pressing());
    EXPECT_FALSE(pushed(0));
}

// A press and the moves after it; where each step happens and what shows.
enum class Where { Inside, Outside };
enum class Action { Press, Move, Release };
struct Step {
    Action action;
    Where where;
    // Checked directly after the step, so a wrong look in the middle of a sequence is not hidden
    // by a right one at its end.
    bool pushedAfter;
};
struct PressCase {
    const char* name;
    std::vector<Step> steps;
    std::size_t commands;
};
// GoogleTest finds this overload by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const PressCase& c, std::ostream* out) { *out << c.name; }

// Each case gets a fixture of its own, so no press, capture or logged message carries over to the
// next.
class PressSequences : public CustomButtons, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressSequences, PushedLookFollowsTheMouseAndOnlyAReleaseInsideClicks) {
    Mouse mouse(parent.hwnd());
    const POINT inside = centreOf(buttons[0]->hwnd());
    // The centre is at y = 25 in the parent, so this point is at 85. No other button lies there,
    // and the press stays with the first one although the parent receives drag notices.
    const POINT outside = offset(inside, 0, 60);  // below every button, still over the parent
    mouse.move(inside);
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        const POINT at = step.where == Where::Inside ? inside : outside;
        switch (step.action) {
        case Action::Press: mouse.press(at); break;
        case Action::Move: mouse.move(at); break;
        case Action::Release: mouse.release(at); break;
        }
        EXPECT_EQ(pushed(0), step.pushedAfter) << "after step " << i;
    }
    // The count takes any notification code, so a second command of another kind would fail the
    // case as well.
    EXPECT_EQ(commandsOf(kFirstId).size(), GetParam().commands);
    for (const Logged& command : commandsOf(kFirstId)) EXPECT_EQ(command.lParam, 0);
    EXPECT_FALSE(buttons[0]->pressing());
    EXPECT_EQ(getCapture(), 0u);
}

// The cases differ in how often the mouse crosses the edge before the release. The way there does
// not matter: a release inside gives one command, a release outside none. The function at the end
// turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, PressSequences,
    ::testing::Values(
        PressCase{"ReleaseInside", {{Action::Press, Where::Inside, true}, {Action::Release, Where::Inside, false}}, 1},
        PressCase{"MoveOutReleaseOutside",
                  {{Action::Press, Where::Inside, true},
                   {Action::Move, Where::Outside, false},
                   {Action::Release, Where::Outside, false}},
                  0},
        PressCase{"MoveOutAndBackReleaseInside",
                  {{Action::Press, Where::Inside, true},
                   {Action::Move, Where::Outside, false},
                   {Action::Move, Where::Inside, true},
                   {Action::Release, Where::Inside, false}},
                  1},
        PressCase{"MoveOutBackAndOutReleaseOutside",
                  {{Action::Press, Where::Inside, true},
                   {Action::Move, Where::Outside, false},
                   {Action::Move, Where::Inside, true},
                   {Action::Move, Where::Outside, false},
                   {Action::Release, Where::Outside, false}},
                  0}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST_F(CustomButtons, MovesOutsideDuringAPressReachTheParentWithTheScreenPoint) {
    Mouse mouse(parent.hwnd());
    const POINT inside = centreOf(buttons[0]->hwnd());
    mouse.move(inside);
    mouse.press(inside);
    // The first two points are below the buttons but over the parent. The centre is near (250,
    // 225) on the screen, so the third is near (-50, -25), outside the parent and with negative
    // coordinates.
    const std::vector<POINT> path{offset(inside, 0, 45), offset(inside, 5, 50), offset(inside, -300, -250)};
    for (const POINT& at : path) mouse.move(at);
    // The sizes must match before the loop reads drags by the index of path.
    ASSERT_EQ(drags.size(), path.size()) << "every move outside, also outside the parent window";
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_EQ(drags[i].screen, path[i]);
        EXPECT_EQ(drags[i].source, buttons[0].get());
    }
    // None of the points was over another button, so the first button still holds the press and
    // this release ends it without a click.
    mouse.release(path.back());
    EXPECT_TRUE(commandsOf(kFirstId).empty());
}

TEST_F(CustomButtons, DraggingAcrossButtonsMovesThePressAndClicksNothing) {
    Mouse mouse(parent.hwnd());
    const POINT first = centreOf(buttons[0]->hwnd());
    const POINT second = centreOf(buttons[1]->hwnd());
    const POINT third = centreOf(buttons[2]->hwnd());
    mouse.move(first);
    mouse.press(first);
    // This one move sends a drag notice from the first button, and the parent's reaction moves the
    // press to the second before the call returns to the test.
    mouse.move(second);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].source, buttons[0].get());
    EXPECT_EQ(drags[0].screen, second);
    EXPECT_FALSE(buttons[0]->pressing());
    EXPECT_FALSE(pushed(0));
    // The capture shows who holds the press: later moves and the release go to this button.
    EXPECT_EQ(getCapture(), buttons[1]->hwnd()) << "the press went on over the second button";
    EXPECT_TRUE(buttons[1]->pressing());
    // The reaction started this press with StartPress(false), so it is a press in progress that
    // cannot become a click.
    EXPECT_FALSE(buttons[1]->armed());
    EXPECT_FALSE(pushed(1)) << "an unarmed press shows no pushed look";

    // The first move after the press moved shows the new button hot; the next ones drag it.
    mouse.move(offset(second, 2, 0));
    mouse.move(offset(second, 4, 0));
    EXPECT_FALSE(pushed(1));
    // One notice came from the first button, so at least one more must have come from the two
    // small moves over the second.
    ASSERT_GE(drags.size(), 2u);
    EXPECT_EQ(drags.back().source, buttons[1].get()) << "an unarmed press drags even over itself";
    // The press is handed on a second time, now from the second button to the third, by the same
    // reaction.
    mouse.move(third);
    EXPECT_EQ(getCapture(), buttons[2]->hwnd());
    mouse.release(third);
    pump();
    EXPECT_TRUE(parent.of(WM_COMMAND).empty()) << "releasing where the drag ended clicks nothing";
    EXPECT_EQ(getCapture(), 0u);
    // The end of an unarmed press sets the flag back. Without that the click below would send no
    // command.
    EXPECT_TRUE(buttons[2]->armed());

    mouse.click(third);
    EXPECT_EQ(commandsOf(kFirstId + 2).size(), 1u) << "the next ordinary press is armed again";
}

TEST_F(CustomButtons, DoubleClickGivesTheClickAndThenTheStandardDoubleClickNotice) {
    Mouse mouse(parent.hwnd());
    mouse.doubleClick(centreOf(buttons[0]->hwnd()));
    // The double click leaves the second press held down, so it is released here before the
    // commands are counted.
    mouse.release(centreOf(buttons[0]->hwnd()));
    const auto commands = commandsOf(kFirstId);
    // A parent that dispatches by control id alone runs the command twice.
    ASSERT_EQ(commands.size(), 2u);
    // The first click has the usual form for the mouse: the bare id with code 0, and lParam 0.
    EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(kFirstId));
    EXPECT_EQ(commands[0].lParam, 0);
    EXPECT_EQ(hiWord(commands[1].wParam), BN_DOUBLECLICKED);
    // The second notice is the standard one and carries the handle, unlike the click before it.
    EXPECT_EQ(static_cast<Hwnd>(commands[1].lParam), buttons[0]->hwnd());
    EXPECT_FALSE(buttons[0]->pressing()) << "the second press starts no press";
}

TEST_F(CustomButtons, EnterAndLeaveAreToldOnceEachAndTheButtonIsDrawnHotBetween) {
    Mouse mouse(parent.hwnd());
    const POINT inside = centreOf(buttons[1]->hwnd());
    // Four moves, at 0 to 3 pixels from the centre, all stay on the button. Only the first crosses
    // its edge, so one notice is expected.
    for (int dx = 0; dx < 4; ++dx) mouse.move(offset(inside, dx, 0));
    pump();
    auto entered = parent.of(WM_CONTROL_ENTERED);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].wParam, static_cast<WPARAM>(kFirstId + 1));
    // Both notices carry the address of the button object in lParam, not its window handle.
    EXPECT_EQ(entered[0].lParam, reinterpret_cast<LPARAM>(buttons[1].get()));
    EXPECT_TRUE(buttons[1]->hover());
    EXPECT_TRUE(parent.of(WM_CONTROL_LEFT).empty());
    // The repaint after entering may still be pending, so it is forced before the record is read.
    updateWindow(buttons[1]->hwnd());
    ASSERT_FALSE(graphics.buttons().empty()) << "entering repaints the button";
    EXPECT_EQ(graphics.buttons().back().hot, 1);
    EXPECT_EQ(graphics.buttons().back().colours, (std::vector<uint32_t>{0xCCCCFF, 0x3333FF}));

    mouse.move(offset(inside, 0, 50));  // onto the parent
    pump();
    auto left = parent.of(WM_CONTROL_LEFT);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].wParam, static_cast<WPARAM>(kFirstId + 1));
    EXPECT_EQ(left[0].lParam, reinterpret_cast<LPARAM>(buttons[1].get()));
    EXPECT_FALSE(buttons[1]->hover());
    updateWindow(buttons[1]->hwnd());
    EXPECT_EQ(graphics.buttons().back().hot, 0);
    // The strong colour is gone again, because the parent builds the list from the hover flag at
    // each paint.
    EXPECT_EQ(graphics.buttons().back().colours, (std::vector<uint32_t>{0xCCCCFF}));
    EXPECT_EQ(parent.of(WM_CONTROL_ENTERED).size(), 1u);
}

TEST_F(CustomButtons, StartAndReleasePressFromOutside) {
    CCustomButton& button = *buttons[0];
    // No mouse input is involved here: the call alone takes the capture and, being armed, shows
    // the pushed look.
    button.StartPress(true);
    EXPECT_EQ(getCapture(), button.hwnd());
    EXPECT_TRUE(button.pressing());
    EXPECT_TRUE(pushed(0));
    button.ReleasePress();
    EXPECT_EQ(getCapture(), 0u);
    EXPECT_FALSE(button.pressing());
    EXPECT_FALSE(pushed(0));

    // An unarmed press (a parent moved a drag here while the left button is
    // held): no pushed look, and releasing over the button clicks nothing.
    Mouse mouse(parent.hwnd());
    const POINT inside = centreOf(button.hwnd());
    mouse.move(inside);
    mouse.press(inside);
    // The real press just before had armed the button, and this call turns it into an unarmed one
    // while the mouse button stays down.
    button.StartPress(false);
    EXPECT_FALSE(pushed(0));
    EXPECT_FALSE(button.armed());
    mouse.move(offset(inside, 1, 0));
    EXPECT_FALSE(pushed(0));
    // The release is over the button, where an armed press would have clicked.
    mouse.release(inside);
    EXPECT_TRUE(parent.of(WM_COMMAND).empty());
    EXPECT_FALSE(button.pressing());
    EXPECT_EQ(getCapture(), 0u);

    mouse.click(inside);
    EXPECT_EQ(commandsOf(kFirstId).size(), 1u) << "the next ordinary press is armed";
}

TEST_F(CustomButtons, LosingTheCaptureToAnotherWindowEndsThePressWithoutAClick) {
    Mouse mouse(parent.hwnd());
    const POINT inside = centreOf(buttons[0]->hwnd());
    mouse.move(inside);
    mouse.press(inside);
    // The press must end during this call, since the checks follow without pumping any events.
    setCapture(parent.hwnd());  // a message box or another control takes the mouse
    EXPECT_FALSE(buttons[0]->pressing());
    EXPECT_FALSE(pushed(0));
    // With the parent's capture gone the release can reach the button again, which must not take
    // it for the end of a press.
    releaseCapture();
    mouse.release(inside);
    EXPECT_TRUE(parent.of(WM_COMMAND).empty());
}

TEST_F(CustomButtons, RightClickDoesNothing) {
    // The focus starts on another button, so the test would notice if the right click moved it.
    setFocus(buttons[1]->hwnd());
    Mouse mouse(parent.hwnd());
    mouse.click(centreOf(buttons[0]->hwnd()), Qt::RightButton);
    EXPECT_TRUE(parent.of(WM_COMMAND).empty());
    EXPECT_EQ(getFocus(), buttons[1]->hwnd()) << "the button takes no focus";
    EXPECT_FALSE(buttons[0]->pressing());
    EXPECT_FALSE(pushed(0));
}

TEST_F(CustomButtons, KeyboardClickKeepsTheStandardNotification) {
    setFocus(buttons[0]->hwnd());
    // The key goes to the parent's Qt window and from there to the control that has the focus.
    typeKey(parent.hwnd(), Qt::Key_Space);
    const auto commands = commandsOf(kFirstId);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(hiWord(commands[0].wParam), BN_CLICKED);
    // BN_CLICKED is 0, so the code equals that of a mouse click and only the handle in lParam
    // tells the two apart.
    EXPECT_EQ(static_cast<Hwnd>(commands[0].lParam), buttons[0]->hwnd());
}

TEST_F(CustomButtons, PaintHandsTheParentsLookAndTheStatesToDrawButton) {
    // The focus is put on the second button so that the first is drawn without it.
    setFocus(buttons[1]->hwnd());
    repaint(0);
    ASSERT_FALSE(graphics.buttons().empty());
    ButtonRecord record = graphics.buttons().back();
    EXPECT_EQ(record.caption, "&OK");
    EXPECT_EQ(record.style, CV_BUTTON_TEXT);
    // The mouse is parked away from the button, so the list holds the light colour alone.
    EXPECT_EQ(record.colours, (std::vector<uint32_t>{0xCCFFCC}));
    EXPECT_EQ(record.pressed, 0);
    EXPECT_EQ(record.hot, 0);
    EXPECT_EQ(record.focused, 0);
    EXPECT_EQ(record.disabled, 0);
    EXPECT_EQ(record.rect.left, 0);
    EXPECT_EQ(record.rect.top, 0);
    // The rectangle is in the button's own coordinates: 80 by 30 from the origin, wherever the
    // button stands in the parent.
    EXPECT_EQ(record.rect.right, 80);
    EXPECT_EQ(record.rect.bottom, 30);
    EXPECT_EQ(record.textColour, 0u);
    EXPECT_EQ(record.disabledTextColour, getSysColor(COLOR_GRAYTEXT));
    EXPECT_EQ(record.icon, 0u);

    // Pressed and focused while the mouse holds it down.
    Mouse mouse(parent.hwnd());
    // Moving there first makes the button hot, and the press then adds the pressed look and the
    // focus.
    mouse.move(centreOf(buttons[0]->hwnd()));
    mouse.press(centreOf(buttons[0]->hwnd()));
    updateWindow(buttons[0]->hwnd());
    // The record is a copy, so it has to be fetched again after each paint.
    record = graphics.buttons().back();
    EXPECT_EQ(record.pressed, 1);
    EXPECT_EQ(record.focused, 1);
    EXPECT_EQ(record.hot, 1);
    EXPECT_EQ(record.colours, (std::vector<uint32_t>{0xCCFFCC, 0x33FF33}))
        << "the list is rebuilt every paint, whatever the plug-in wrote into it";
    mouse.release(centreOf(buttons[0]->hwnd()));

    // Disabled: the embossed shadow in the system highlight colour.
    enableWindow(buttons[0]->hwnd(), false);
    updateWindow(buttons[0]->hwnd());
    record = graphics.buttons().back();
    EXPECT_EQ(record.disabled, 1);
    // The look asks for text colour 0, but for a disabled button the paint replaces it with the
    // highlight colour.
    EXPECT_EQ(record.textColour, getSysColor(COLOR_BTNHIGHLIGHT));

    // A parent's own text colour, and no focus frame when it wants none.
    setFocus(buttons[2]->hwnd());
    repaint(2);
    record = graphics.buttons().back();
    EXPECT_EQ(record.caption, "Empty");
    EXPECT_EQ(record.textColour, 0xFFFFFFu);
    // The button does have the focus at this point. The flag is 0 because its look asks for no
    // focus frame.
    EXPECT_EQ(record.focused, 0);
}

TEST_F(CustomButtons, PaintGoesThroughAMemoryContextOntoTheScreen) {
    repaint(1);
    repaint(1);
    // Each repaint must call DrawButton exactly once, otherwise back() below might not be the
    // second paint.
    ASSERT_EQ(graphics.buttons().size(), 2u);
    const ButtonRecord& record = graphics.buttons().back();
    // The second paint starts on a fresh (black) memory bitmap, not on what
    // the screen shows from the first one: nothing half-drawn is ever seen.
    EXPECT_EQ(record.pixelBefore, 0u);
    const Hdc screen = getDC(buttons[1]->hwnd());
    // The recording plug-in filled the button with its first colour; the block copy put it on screen.
    EXPECT_EQ(getPixel(screen, 0, 0), 0xCCCCFFu);
    // (79, 29) is the last pixel of the 80 by 30 button, so together with (0, 0) it shows that the
    // copy covers the button from corner to corner.
    EXPECT_EQ(getPixel(screen, 79, 29), 0xCCCCFFu);
    releaseDC(buttons[1]->hwnd(), screen);
}

TEST(CustomButtonWithoutGraphics, NothingIsDrawnAndNothingFails) {
    GraphicsHost* previous = mainGraphicsHost();
    // With no host there is nothing to draw through, yet the parent still answers WM_DRAWITEM as
    // usual. The former host is put back at the end for the tests that follow.
    setMainGraphicsHost(nullptr);
    TestParent parent(50, 50, 200, 100);
    CCustomButton button;
    parent.react([](UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
        if (message != WM_DRAWITEM) return false;
        paintCustomButton(*reinterpret_cast<const DrawItemInfo*>(lParam), ButtonLook{"x", CV_BUTTON_TEXT, {0xFFCCCC}, 0, 0, true});
        result = 1;
        return true;
    });
    ASSERT_NE(button.create("x", CCustomButton::kDialogStyle, RECT{0, 0, 0, 0}, parent.hwnd(), 7), 0u)
        << "an empty rectangle, as rows are created";
    updateWindow(button.hwnd());
    // The button had no area until now. At 60 by 20 it has something to paint, so the update below
    // can bring a draw request.
    moveWindow(button.hwnd(), 5, 5, 60, 20, true);
    updateWindow(button.hwnd());
    Mouse mouse(parent.hwnd());
    mouse.park();
    mouse.click(centreOf(button.hwnd()));
    // Clicking does not depend on drawing: the command arrives although nothing was painted.
    EXPECT_EQ(parent.of(WM_COMMAND).size(), 1u);
    button.destroy();
    setMainGraphicsHost(previous);
}

}  // namespace
}  // namespace corvane::dialogs_test
