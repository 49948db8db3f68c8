// Tooltips ask their owner for the text of the control the mouse rests on.

#include <cstring>

#include "gui_fixture.h"
#include "platform/controls.h"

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

}  // namespace
}  // namespace gui_test
