// Ending every modal loop at once: nested modal dialogs return as
// cancelled, innermost first, nothing new is shown meanwhile, and what
// asked for the end hears of it only once the last loop has returned.

#include <QTimer>

#include <string>
#include <vector>

#include "gui_fixture.h"
#include "platform/dialog.h"
#include "platform/modal_loops.h"

namespace gui_test {
namespace {

constexpr UINT kAllEnded = WM_APP + 5;

// A modal dialog that runs its step once it is on screen.
class StepDialog : public Dialog {
public:
    explicit StepDialog(std::function<void(StepDialog&)> step) : step_(std::move(step)) {}
    bool OnInitDialog() override {
        initialised = true;
        QTimer::singleShot(0, [this] { step_(*this); });
        return Dialog::OnInitDialog();
    }
    bool initialised = false;

private:
    std::function<void(StepDialog&)> step_;
};

TEST(ModalLoops, EndingThemReturnsEveryDialogAsCancelledInnermostFirstAndThenTellsTheCaller) {
    std::vector<std::string> events;
    MessageLog log({});
    WindowGuard guard;
    const Hwnd owner = guard.add(loggedWindow(log, popupSpec(400, 300, 100, 100),
                                              [&events](Hwnd, UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
                                                  if (message == kAllEnded) {
                                                      events.push_back("told");
                                                      handled = true;
                                                  }
                                                  return 0;
                                              }));
    StepDialog late([](StepDialog&) {});
    StepDialog inner([&](StepDialog&) {
        EXPECT_TRUE(modalLoopRunning());
        EXPECT_TRUE(endModalLoops(owner, kAllEnded));
        EXPECT_TRUE(modalLoopsEnding());
    });
    StepDialog outer([&](StepDialog& self) {
        events.push_back("inner " + std::to_string(inner.doModal(self.hwnd())));
        // While they end, nothing new is shown.
        events.push_back("late " + std::to_string(late.doModal(self.hwnd())));
    });
    events.push_back("outer " + std::to_string(outer.doModal(owner)));
    EXPECT_FALSE(late.initialised) << "a dialog asked for while the loops end was made";
    EXPECT_FALSE(modalLoopRunning());
    EXPECT_FALSE(modalLoopsEnding());
    pump();
    EXPECT_EQ(events, (std::vector<std::string>{"inner 2", "late -1", "outer 2", "told"}));
    EXPECT_TRUE(isWindowEnabled(owner)) << "the owner is given back as the loops end";
}

TEST(ModalLoops, WithNoneRunningNothingIsEndedAndNothingPosted) {
    MessageLog log({kAllEnded});
    WindowGuard guard;
    const Hwnd owner = guard.add(loggedWindow(log, popupSpec(400, 300, 100, 100)));
    EXPECT_FALSE(modalLoopRunning());
    EXPECT_FALSE(endModalLoops(owner, kAllEnded));
    pump();
    EXPECT_TRUE(log.entries().empty());
    // And a dialog runs as always afterwards.
    StepDialog dialog([](StepDialog& self) { self.endDialog(IDOK); });
    EXPECT_EQ(dialog.doModal(owner), IDOK);
}

}  // namespace
}  // namespace gui_test
