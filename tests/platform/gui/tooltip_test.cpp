// Tooltips ask their owner for the text of the control the mouse rests on.

#include <QTimer>

#include <cstring>
#include <functional>

#include "gui_fixture.h"
#include "platform/controls.h"
#include "platform/dialog.h"

namespace gui_test {
namespace {

// Runs a real tip over two buttons whose parent window answers the text requests. A moved mouse
// starts the tip's delay, the tip sends WM_NOTIFY to the parent, and the handler writes the text
// straight into the request it was handed. The handler also records which control was asked about,
// so the test can tell "never asked" from "asked and got no text".
TEST(ToolTips, AskTheOwnerForTheToolsTextByItsHandleAndHideWhenTheMouseMovesOn) {
    std::vector<std::uintptr_t> askedFor;
    MessageLog log({});
    WindowGuard guard;
    const Hwnd top = guard.add(loggedWindow(log, popupSpec(100, 100, 300, 200), [&askedFor](Hwnd, UINT message, WPARAM, LPARAM lParam, bool& handled) -> LRESULT {
        if (message != WM_NOTIFY) return 0;
        auto* request = reinterpret_cast<ToolTipTextRequest*>(lParam);
        // With TTF_IDISHWND set, idFrom carries the control's window handle rather than its id,
        // which is why getDlgCtrlId can turn it into 101 or 102.
        if (request->header.code != TTN_NEEDTEXTA || !(request->flags & TTF_IDISHWND)) return 0;
        handled = true;
        askedFor.push_back(request->header.idFrom);
        const int id = getDlgCtrlId(static_cast<Hwnd>(request->header.idFrom));
        std::strcpy(request->text, id == 101 ? "Switch the server on or off" : "");
        return 1;
    }));
    const Hwnd server = createWindow(0, "BUTTON", "&Server", WS_CHILD | WS_VISIBLE, 10, 10, 80, 30, top, 101);
    const Hwnd silent = createWindow(0, "BUTTON", "Quiet", WS_CHILD | WS_VISIBLE, 110, 10, 80, 30, top, 102);
    ToolTip tip;
    ASSERT_NE(tip.create(top), 0u);
    tip.setInitialDelay(20);
    tip.addTool(server);
    tip.addTool(silent);

    Mouse mouse(top);
    mouse.move(centreOf(server));
    ASSERT_TRUE(processMessagesUntil([&] { return tip.showing(); }, 3000));
    EXPECT_EQ(tip.shownText(), "Switch the server on or off");
    EXPECT_EQ(tip.shownTool(), server);
    ASSERT_EQ(askedFor.size(), 1u);
    EXPECT_EQ(askedFor[0], static_cast<std::uintptr_t>(server));

    mouse.move(POINT{250, 250});  // off every tool
    EXPECT_FALSE(tip.showing());

    // A tool whose owner answers no text shows no tip.
    mouse.move(centreOf(silent));
    // Wait for the second request first: before the delay runs out no tip shows anyway, so
    // checking at once would prove nothing.
    ASSERT_TRUE(processMessagesUntil([&] { return askedFor.size() == 2; }, 3000));
    pump();
    EXPECT_FALSE(tip.showing());
    tip.destroy();
}

// A tip too wide for the room right of the cursor, or too tall for the
// room below it, is moved so that all of it is on the screen.
struct EdgeCase {
    const char* name;
    bool right;   // the tool at the screen's right edge
    bool bottom;  // at its bottom edge
};

void PrintTo(const EdgeCase& param, std::ostream* out) { *out << param.name; }

class ToolTipAtTheEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(ToolTipAtTheEdge, StaysOnTheScreen) {
    const int screenWidth = getSystemMetrics(SM_CXSCREEN);
    const int screenHeight = getSystemMetrics(SM_CYSCREEN);
    const std::string text =
        "Click here to enable the server (enabled allows for remote access) - port 8080 is in use by another program";
    MessageLog log({});
    WindowGuard guard;
    const int x = GetParam().right ? screenWidth - 100 : 10;
    const int y = GetParam().bottom ? screenHeight - 50 : 10;
    const Hwnd top = guard.add(loggedWindow(log, popupSpec(x, y, 100, 50), [&text](Hwnd, UINT message, WPARAM, LPARAM lParam, bool& handled) -> LRESULT {
        if (message != WM_NOTIFY) return 0;
        auto* request = reinterpret_cast<ToolTipTextRequest*>(lParam);
        handled = true;
        request->textPointer = text.c_str();
        return 1;
    }));
    const Hwnd tool = createWindow(0, "BUTTON", "Server", WS_CHILD | WS_VISIBLE, 10, 10, 80, 30, top, 2005);
    ToolTip tip;
    ASSERT_NE(tip.create(top), 0u);
    tip.setInitialDelay(20);
    tip.addTool(tool);
    Mouse(top).move(centreOf(tool));
    ASSERT_TRUE(processMessagesUntil([&] { return tip.showing(); }, 3000));
    const RECT shown = getWindowRect(tip.hwnd());
    EXPECT_GT(shown.right - shown.left, 300) << "the whole text, on one line";
    EXPECT_GE(shown.left, 0);
    EXPECT_GE(shown.top, 0);
    EXPECT_LE(shown.right, screenWidth);
    EXPECT_LE(shown.bottom, screenHeight);
    // Not over the tool's middle, where the cursor rests.
    const POINT cursor = centreOf(tool);
    EXPECT_FALSE(cursor.x >= shown.left && cursor.x < shown.right && cursor.y >= shown.top && cursor.y < shown.bottom);
    tip.destroy();
}

INSTANTIATE_TEST_SUITE_P(ToolTips, ToolTipAtTheEdge,
                         ::testing::Values(EdgeCase{"TopLeft", false, false}, EdgeCase{"RightEdge", true, false},
                                           EdgeCase{"BottomEdge", false, true}, EdgeCase{"BottomRight", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A window with one tool whose tip is always "Options".
class ToolTipOwner : public ::testing::Test {
protected:
    void SetUp() override {
        top = guard.add(loggedWindow(log, popupSpec(100, 100, 300, 200), [](Hwnd, UINT message, WPARAM, LPARAM lParam, bool& handled) -> LRESULT {
            if (message != WM_NOTIFY) return 0;
            handled = true;
            std::strcpy(reinterpret_cast<ToolTipTextRequest*>(lParam)->text, "Options");
            return 1;
        }));
        tool = createWindow(0, "BUTTON", "&Options", WS_CHILD | WS_VISIBLE, 10, 10, 80, 30, top, 101);
        ASSERT_NE(tip.create(top), 0u);
        tip.setInitialDelay(20);
        tip.addTool(tool);
        setActiveWindow(top);
    }
    void TearDown() override { tip.destroy(); }

    MessageLog log{{}};
    WindowGuard guard;
    Hwnd top = 0, tool = 0;
    ToolTip tip;
};

// A modal dialog over the owner; while it runs, during(dialog) is asked.
class OverTheOwner : public Dialog {
public:
    explicit OverTheOwner(std::function<void(OverTheOwner&)> during) : Dialog(defaultTemplate()), during_(std::move(during)) {}
    bool OnInitDialog() override {
        QTimer::singleShot(0, [this] {
            during_(*this);
            endDialog(IDOK);
        });
        return true;
    }

private:
    std::function<void(OverTheOwner&)> during_;
};

TEST_F(ToolTipOwner, ATipShownGoesWhenAModalDialogOpensOverItsOwner) {
    Mouse(top).move(centreOf(tool));
    ASSERT_TRUE(processMessagesUntil([&] { return tip.showing(); }, 3000));
    bool hiddenWhileOpen = false;
    OverTheOwner dialog([&](OverTheOwner&) { hiddenWhileOpen = processMessagesUntil([&] { return !tip.showing(); }, 3000); });
    EXPECT_EQ(dialog.doModal(top), IDOK);
    EXPECT_TRUE(hiddenWhileOpen) << "the tip stayed over the dialog";
}

TEST_F(ToolTipOwner, NoTipComesWhileADialogIsOverItsOwner) {
    // The mouse comes to rest on the tool just as the dialog opens.
    Mouse(top).move(centreOf(tool));
    bool shownWhileOpen = false;
    OverTheOwner dialog([&](OverTheOwner&) {
        // Well past the initial delay, and the mouse moving on the owner meanwhile.
        Mouse(top).move(gui_input::offset(centreOf(tool), 2, 1));
        shownWhileOpen = processMessagesUntil([&] { return tip.showing(); }, 300);
    });
    EXPECT_EQ(dialog.doModal(top), IDOK);
    EXPECT_FALSE(shownWhileOpen);
}

TEST_F(ToolTipOwner, NoTipComesWhileAnotherWindowOfTheProgramIsActive) {
    const Hwnd other = guard.add(loggedWindow(log, popupSpec(500, 100, 100, 100)));
    setActiveWindow(other);
    Mouse(top).move(centreOf(tool));
    EXPECT_FALSE(processMessagesUntil([&] { return tip.showing(); }, 300));
    // Back at the owner, the tip comes as usual.
    setActiveWindow(top);
    Mouse(top).move(gui_input::offset(centreOf(tool), 3, 0));
    EXPECT_TRUE(processMessagesUntil([&] { return tip.showing(); }, 3000));
}

}  // namespace
}  // namespace gui_test
