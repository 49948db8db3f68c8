// The monitor thread as the main window runs it: the address in the title,
// the version check against a loopback update host of the test's own, and
// the offer of a newer version.
#include <arpa/inet.h>

#include <memory>
#include <string>
#include <vector>

#include "app/status_texts.h"
#include "platform/common_dialogs.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/loopback_http_server.h"
#include "update/monitor_thread.h"
#include "update/usable_address.h"

namespace corvane::app_test {
namespace {

using corvane::test::LoopbackHttpServer;

// Made to go into settingsText() as a line of the program's own group, with the two tabs and the
// line end that need.
std::string updateHostSetting(const std::string& value) {
    return "\t\t<Preference ID=\"Update host\" Type=\"2\">" + value + "</Preference>\r\n";
}

// Collects the message boxes the window asks for and answers them at once, so that an offer
// neither blocks the test nor needs a click.
class Monitor : public MainWindowTest {
protected:
    // Runs before the base destructor takes the window down. The hook writes into boxes, which is
    // gone by then, so it has to be removed here.
    ~Monitor() override { setMessageBoxHook({}); }

    void answerBoxes(int answer) {
        setMessageBoxHook([this, answer](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return answer;
        });
    }

    std::vector<MessageBoxRequest> boxes;
};

TEST_F(Monitor, ItsThreadKeepsTheTitleOnThePCsUsableAddress) {
    start({Plugin::VetchDraw});
    // Worked out from the PC's address at this moment, so the test holds on a machine with
    // whatever address.
    const std::string expected = mainWindowTitle(addressText(currentUsableAddress(), ""));
    // An address no PC reports here; the thread's next tick puts the real one back.
    in_addr other{};
    inet_pton(AF_INET, "203.0.113.250", &other);
    // The address travels in network byte order, as inet_pton stored it. Sending handles it before
    // the call returns, so the title has changed by the next line.
    sendMessage(hwnd(), WM_MONITOR_ADDRESS, other.s_addr, 0);
    // Without this check, a message that changed nothing would let the wait below succeed at once
    // and prove nothing about the thread.
    ASSERT_NE(getWindowText(hwnd()), expected);
    EXPECT_TRUE(pumpUntil([&] { return getWindowText(hwnd()) == expected; }, 5000)) << getWindowText(hwnd());
}

TEST_F(Monitor, ANewerVersionOnTheUpdateHostIsOfferedWithYesAndNo) {
    LoopbackHttpServer host(LoopbackHttpServer::okAnswer(
        "VersionMajor: 1\r\nVersionMinor: 0\r\nVersionBeta: 5\r\nChanges: Sharper skins\r\nVersionText: 1.0 Beta 5\r\n"));
    // Set before start(), so that the hook is in place whenever the check brings its offer. IDNO
    // declines the update.
    answerBoxes(IDNO);
    start({Plugin::VetchDraw}, settingsText(updateHostSetting(host.hostValue())));
    // The first check comes on the second tick, about 4 s after start-up.
    ASSERT_TRUE(pumpUntil([&] { return !boxes.empty(); }, 10'000));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, hwnd());
    EXPECT_EQ(boxes[0].caption, "There is a new version of Corvane available!");
    // The host's Changes come first, then its VersionText, each on its own line, then an empty
    // line and the question.
    EXPECT_EQ(boxes[0].text,
              "Sharper skins\r\n1.0 Beta 5\r\n\r\nWould you like to auto-update now? Corvane will close, and re-open.");
    EXPECT_EQ(boxes[0].type, MB_YESNO);
    const auto requests = host.requests();
    ASSERT_EQ(requests.size(), 1u);
    // rfind with position 0 can match only at the very start, and the blank after the path makes
    // sure that nothing follows the file name.
    EXPECT_EQ(requests[0].rfind("GET /NewestVersion.txt ", 0), 0u) << requests[0];
}

TEST_F(Monitor, AnOfferWithoutVersionTextAsksNothing) {
    answerBoxes(IDNO);
    start({Plugin::VetchDraw});
    // A record with changes but no versionText is sent first, then one the other way round. The
    // single box can then be told apart by its text: it begins with a bare line end, where the
    // empty changes stand, followed by 2.0.
    auto* empty = new VersionRecord;
    empty->changes = "Something";
    sendMessage(hwnd(), WM_NEWER_VERSION, reinterpret_cast<WPARAM>(empty), 0);
    auto* named = new VersionRecord;
    named->versionText = "2.0";
    sendMessage(hwnd(), WM_NEWER_VERSION, reinterpret_cast<WPARAM>(named), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "\r\n2.0\r\n\r\nWould you like to auto-update now? Corvane will close, and re-open.");
}

TEST_F(Monitor, HeadlessTheOfferIsOneLineOnStandardError) {
    // No message box hook is set here, unlike in the tests above, and the offer goes to standard
    // error. Capturing starts after start(), so start-up output is not part of the comparison.
    start({Plugin::VetchDraw});
    auto* newer = new VersionRecord;
    newer->changes = "Faster pages";
    newer->versionText = "1.1";
    ::testing::internal::CaptureStderr();
    sendMessage(hwnd(), WM_NEWER_VERSION, reinterpret_cast<WPARAM>(newer), 0);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // The version comes first and the changes follow in brackets, the reverse of their order in
    // the message box.
    EXPECT_EQ(printed, "Corvane: a new version is available: 1.1 (Faster pages)\n");
}

TEST_F(Monitor, ClosingWhileTheUpdateHostNeverAnswersEndsWithinTheWait) {
    // This host takes the request but sends no answer, so the check is still waiting when the
    // window closes.
    LoopbackHttpServer host("", LoopbackHttpServer::Mode::Silent);
    start({Plugin::VetchDraw}, settingsText(updateHostSetting(host.hostValue())));
    // Wait until the check is under way, stuck on the silent host.
    ASSERT_TRUE(pumpUntil([&] { return !host.requests().empty(); }, 10'000));
    ::testing::internal::CaptureStderr();
    close();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // close() gives up after its own timeout without failing the test, so the captured text is
    // what shows whether the thread outlasted the wait.
    EXPECT_EQ(printed.find("did not end"), std::string::npos) << printed;
}

}  // namespace
}  // namespace corvane::app_test
