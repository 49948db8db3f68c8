// The message sender dialog on VetchDraw, offscreen, driven by real input,
// sending to a feedback host of the test's own on loopback.

#include "app/dialogs/message_sender_dlg.h"

#include <QImage>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/skin/skin_messages.h"
#include "tests/dialogs/options_fixture.h"
#include "tests/dialogs/text_fit.h"
#include "tests/skin/recording_plugin.h"
#include "tests/support/loopback_http_server.h"

namespace corvane::options_test {
namespace {

using test::LoopbackHttpServer;

// Subtracts the ancestor's window origin from both corners. The result counts from the window's
// outer corner, not from its client area, so a control against the left border starts at 4, not 0.
RECT rectIn(Hwnd control, Hwnd ancestor) {
    const RECT rect = getWindowRect(control);
    const RECT outer = getWindowRect(ancestor);
    return RECT{rect.left - outer.left, rect.top - outer.top, rect.right - outer.left, rect.bottom - outer.top};
}

class MessageSender : public ::testing::Test {
protected:
    // The hook answers IDOK at once and keeps a record, so a refusal cannot block the test in a
    // modal box. It captures this, so it must not outlive the fixture.
    MessageSender() {
        setMessageBoxHook([this](const MessageBoxRequest& request) {
            boxes_.push_back(ShownBox{request.owner, request.text, request.caption, request.type});
            return IDOK;
        });
    }
    // The window goes first, unless the test has already destroyed it, then the object. The hook
    // is cleared last, so that a box shown while tearing down still reaches boxes_, which lives on
    // until this body ends.
    ~MessageSender() override {
        if (dialog_ && dialog_->hwnd() != 0) dialog_->destroy();
        dialog_.reset();
        pump();
        setMessageBoxHook({});
    }

    CMessageSenderDlg& open(uint16_t port) {
        MessageSenderSetup setup;
        setup.mainWindow = host_.mainWindowHandle();
        setup.graphics = &host_.graphics();
        setup.skins = host_.skinRegistry();
        setup.host = "127.0.0.1";
        setup.port = port;
        dialog_ = std::make_unique<CMessageSenderDlg>(setup);
        EXPECT_NE(dialog_->create(0), 0u);
        gui_input::Mouse(dialog_->hwnd()).move(POINT{1, 1});
        setActiveWindow(dialog_->hwnd());
        pump();
        return *dialog_;
    }
    Hwnd control(int id) const { return getDlgItem(dialog_->hwnd(), id); }
    void typeInto(int id, const std::string& text) {
        setFocus(control(id));
        sendMessage(control(id), EM_SETSEL, 0, -1);
        gui_input::typeKey(dialog_->hwnd(), Qt::Key_Delete);
        gui_input::typeText(dialog_->hwnd(), text.c_str());
        pump();
    }
    void click(int id) {
        gui_input::Mouse mouse(dialog_->hwnd());
        mouse.move(centreOf(control(id)));
        mouse.click(centreOf(control(id)));
        pump();
    }
    // An address and a message that pass the checks.
    void fillIn() {
        typeInto(CMessageSenderDlg::kAddressField, "me@x.org");
        typeInto(CMessageSenderDlg::kMessageField, "Hi");
    }
    void clickSend() { click(IDOK); }
    // The send runs beside the dialog; this lets it end.
    void clickSendAndWait() {
        clickSend();
        EXPECT_TRUE(pumpUntil([&] { return !dialog_->sending(); })) << "the send did not end";
        pump();
    }
    void clickCancel() { click(IDCANCEL); }
    bool dialogOpen() const { return dialog_ && isWindowVisible(dialog_->hwnd()); }

    // Declared before dialog_, so it is destroyed after it: the dialog is handed a pointer to this
    // host's graphics.
    ServerSideHost host_;
    std::unique_ptr<CMessageSenderDlg> dialog_;
    std::vector<ShownBox> boxes_;
};

TEST_F(MessageSender, IsSkinnedWithItsControlsWhereLayoutEightPutsThem) {
    CMessageSenderDlg& dialog = open(test::unusedLoopbackPort());
    EXPECT_EQ(getWindowText(dialog.hwnd()), "Send your input to Corvane!");
    ASSERT_NE(control(kTitleBarId), 0u) << "the skin's title bar";
    const RECT outer = getWindowRect(dialog.hwnd());
    EXPECT_EQ(outer.bottom - outer.top, 27 + CMessageSenderDlg::kHeightBelowSkin);
    EXPECT_EQ(outer.right - outer.left, CMessageSenderDlg::kWidth);

    // VetchDraw's client area: borders of 4 and the title bar of 19, so (4, 23, 396, 283).
    // The drop-down list is given rectangle 1 down to the bottom, the room
    // its list drops into, and keeps the height of its face: it ends above
    // the e-mail field.
    const RECT face = rectIn(control(CMessageSenderDlg::kTypeList), dialog.hwnd());
    EXPECT_EQ(face.left, 179);
    EXPECT_EQ(face.top, 23);
    EXPECT_EQ(face.right, 396);
    EXPECT_GE(face.bottom, 23 + 20);
    EXPECT_LE(face.bottom, 48);
    EXPECT_EQ(rectIn(control(CMessageSenderDlg::kTypeLabel), dialog.hwnd()), (RECT{4, 25, 179, 48}));
    EXPECT_EQ(rectIn(control(CMessageSenderDlg::kAddressField), dialog.hwnd()), (RECT{179, 48, 396, 73}));
    EXPECT_EQ(rectIn(control(CMessageSenderDlg::kAddressLabel), dialog.hwnd()), (RECT{4, 48, 179, 73}));
    EXPECT_EQ(rectIn(control(CMessageSenderDlg::kMessageField), dialog.hwnd()), (RECT{4, 73, 396, 248}));
    EXPECT_EQ(rectIn(control(IDOK), dialog.hwnd()), (RECT{4, 248, 200, 283}));
    EXPECT_EQ(rectIn(control(IDCANCEL), dialog.hwnd()), (RECT{200, 248, 396, 283}));

    EXPECT_EQ(getWindowText(control(CMessageSenderDlg::kTypeLabel)), "Select message type:");
    EXPECT_EQ(getWindowText(control(CMessageSenderDlg::kAddressLabel)), "E-mail address:");
    EXPECT_EQ(getWindowText(control(CMessageSenderDlg::kMessageField)), "Enter your message here.");
    EXPECT_EQ(getWindowText(control(IDOK)), "&Send");
    EXPECT_EQ(getWindowText(control(IDCANCEL)), "&Cancel");
    const Hwnd list = control(CMessageSenderDlg::kTypeList);
    ASSERT_EQ(sendMessage(list, CB_GETCOUNT, 0, 0), 4);
    std::vector<std::string> types;
    for (int i = 0; i < 4; ++i) {
        char text[64] = {};
        sendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        types.emplace_back(text);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"Bug Report", "Comment", "Question", "General/Other"}));
    EXPECT_EQ(sendMessage(list, CB_GETCURSEL, 0, 0), 0);
}

// The last paint of the button with this caption.
const skin_test::ButtonCall* lastButton(const std::string& caption) {
    // Searches from the newest paint back, as a button may have been painted several times. The
    // pointer leads into the record itself, so callers look the button up again after a repaint;
    // nullptr means it was never painted.
    const auto& buttons = skin_test::drawRecord().buttons;
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        if (it->caption == caption) return &*it;
    }
    return nullptr;
}

TEST_F(MessageSender, NoTextIsCutOff) {
    CMessageSenderDlg& dialog = open(test::unusedLoopbackPort());
    GraphicsHost* graphics = mainGraphicsHost();
    ASSERT_EQ(graphics, &host_.graphics()) << "the dialog draws through the main window's graphics host";
    const std::vector<text_fit::CutText> cuts = text_fit::cutTexts(dialog.hwnd(), *graphics);
    EXPECT_TRUE(cuts.empty()) << text_fit::describe(cuts);
}

// The dialog as VetchDraw dresses it, saved as a PNG picture into the build
// tree's screenshots folder for people to look at.
using MessageSenderScreenshot = MessageSender;

TEST_F(MessageSenderScreenshot, AsItOpens) {
    CMessageSenderDlg& dialog = open(test::unusedLoopbackPort());
    std::filesystem::create_directories(CORVANE_SCREENSHOT_DIR);
    const std::string path = std::string(CORVANE_SCREENSHOT_DIR) + "/message_sender.png";
    pump();
    ASSERT_TRUE(renderWindowToPng(dialog.hwnd(), path)) << path;
    const QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.size(), QSize(CMessageSenderDlg::kWidth, 27 + CMessageSenderDlg::kHeightBelowSkin));
    const QColor title = image.pixelColor(image.width() / 2, 8);
    EXPECT_GT(title.blue(), title.red()) << "an active title bar is dark blue in its middle";
    const RECT send = rectIn(control(IDOK), dialog.hwnd());
    const QColor sendFace = image.pixelColor(send.left + 8, (send.top + send.bottom) / 2);
    EXPECT_GT(sendFace.green(), sendFace.red()) << "Send is green";
    const RECT cancel = rectIn(control(IDCANCEL), dialog.hwnd());
    const QColor cancelFace = image.pixelColor(cancel.left + 8, (cancel.top + cancel.bottom) / 2);
    EXPECT_GT(cancelFace.red(), cancelFace.green()) << "Cancel is red";
}

TEST_F(MessageSender, SendIsGreenAndCancelRedAndEachHotUnderTheMouse) {
    CMessageSenderDlg& dialog = open(test::unusedLoopbackPort());
    // The colours have red in the lowest byte, as in a Win32 COLORREF: 0xCCCCFF is a light red
    // (red FF, green CC, blue CC), not a light blue.
    struct Expected {
        const char* caption;
        uint32_t light;
        uint32_t hot;
        int id;
    };
    for (const Expected& expected :
         {Expected{"&Send", 0xCCFFCC, 0x33FF33, IDOK}, Expected{"&Cancel", 0xCCCCFF, 0x3333FF, IDCANCEL}}) {
        // Forces the pending paint now, so that the record holds this button before it is
        // searched.
        updateWindow(control(expected.id));
        const skin_test::ButtonCall* call = lastButton(expected.caption);
        ASSERT_NE(call, nullptr) << expected.caption;
        EXPECT_EQ(call->style, CV_BUTTON_TEXT);
        // An idle button passes its light colour alone. Under the mouse it passes two, the light
        // one first and then the hot one.
        EXPECT_EQ(call->colours, (std::vector<uint32_t>{expected.light})) << expected.caption;
        gui_input::Mouse(dialog.hwnd()).move(centreOf(control(expected.id)));
        pump();
        updateWindow(control(expected.id));
        call = lastButton(expected.caption);
        EXPECT_EQ(call->colours, (std::vector<uint32_t>{expected.light, expected.hot})) << expected.caption;
        // Takes the pointer off again, so that the next button is read from an idle state.
        gui_input::Mouse(dialog.hwnd()).move(POINT{1, 1});
        pump();
    }
}

TEST_F(MessageSender, JoinsTheOpenDialogListWhileOpen) {
    CMessageSenderDlg& dialog = open(test::unusedLoopbackPort());
    // The cast to Window* comes first because the list is told the base pointer, and
    // reinterpret_cast alone would not adjust the address if the two differed.
    const auto self = reinterpret_cast<WPARAM>(static_cast<Window*>(&dialog));
    EXPECT_EQ(host_.opened, (std::vector<WPARAM>{self}));
    dialog.destroy();
    pump();
    EXPECT_EQ(host_.closed, (std::vector<WPARAM>{self}));
}

// text is a bare pointer, in one case into a local string, so that string must outlive the table.
// message owns its characters because one of them is built at run time.
struct Refusal {
    const char* address;
    std::string message;
    const char* text;
};

TEST_F(MessageSender, RefusesWhatCannotGoAndStaysOpenWithoutSending) {
    LoopbackHttpServer server;
    const std::string tooLong =
        "Your message is too long to send this way. Please e-mail your comment to support@corvane.example instead.";
    // The first address has a dot only before the @ and the second has no @ at all. The third case
    // leaves the field's own prompt as the message, and the fourth is one character over the limit
    // of 1024.
    const Refusal refusals[] = {
        {"a.b@cd", "Hello", "You must provide a valid e-mail address if you wish to send a message."},
        {"nobody", "Hello", "You must provide a valid e-mail address if you wish to send a message."},
        {"me@x.org", "Enter your message here.", "You must enter a message to send."},
        {"me@x.org", std::string(1025, 'm'), tooLong.c_str()},
    };
    open(server.port());
    for (const Refusal& refusal : refusals) {
        // Each round counts its own box. The same dialog serves all four cases, which works only
        // because a refusal leaves it open.
        boxes_.clear();
        typeInto(CMessageSenderDlg::kAddressField, refusal.address);
        // Sets the text directly instead of typing up to 1025 keys.
        setWindowText(control(CMessageSenderDlg::kMessageField), refusal.message);
        clickSend();
        ASSERT_EQ(boxes_.size(), 1u) << refusal.address;
        EXPECT_EQ(boxes_[0].text, refusal.text);
        // The caption is the same for every refusal, also when the message and not the address is
        // at fault.
        EXPECT_EQ(boxes_[0].caption, "Invalid e-mail");
        EXPECT_EQ(boxes_[0].owner, dialog_->hwnd());
        EXPECT_TRUE(dialogOpen());
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(MessageSender, SendsTheEncodedValuesWithItsAgentAndReferrerAndEnds) {
    LoopbackHttpServer server;
    open(server.port());
    typeInto(CMessageSenderDlg::kAddressField, "me@x.org");
    typeInto(CMessageSenderDlg::kMessageField, "50% off: a+b");
    // The second type, chosen with the arrow key on the closed list.
    setFocus(control(CMessageSenderDlg::kTypeList));
    gui_input::typeKey(dialog_->hwnd(), Qt::Key_Down);
    pump();
    clickSendAndWait();
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(dialog_->result(), IDOK);
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string head = server.requests()[0];
    EXPECT_EQ(head.rfind("GET /Comment.php?EMail=me%40x%2Eorg&Message=50%25%20off%3A%20a%2Bb&Version=Beta%202"
                         "&Title=Comment HTTP/1.1\r\n",
                         0),
              0u)
        << head;
    EXPECT_NE(head.find("\r\nUser-Agent: Corvane Message Sender\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nReferer: 1.0 Beta 2\r\n"), std::string::npos) << head;
}

TEST_F(MessageSender, AMessageOfExactlyTheLimitIsSent) {
    LoopbackHttpServer server;
    open(server.port());
    typeInto(CMessageSenderDlg::kAddressField, "me@.");
    setWindowText(control(CMessageSenderDlg::kMessageField), std::string(1024, 'm'));
    clickSendAndWait();
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(dialogOpen());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_NE(server.requests()[0].find("&Message=" + std::string(1024, 'm') + "&Version="), std::string::npos);
}

TEST_F(MessageSender, AnUnreachableHostEndsTheDialogSilently) {
    open(test::unusedLoopbackPort());
    fillIn();
    clickSendAndWait();
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(dialog_->result(), IDOK);
}

TEST_F(MessageSender, AHostThatNeverAnswersCannotHoldTheDialog) {
    LoopbackHttpServer server("", LoopbackHttpServer::Mode::Silent);
    open(server.port());
    fillIn();
    // The server keeps the line open until it is destroyed: only the send's
    // own timeout ends the dialog.
    clickSendAndWait();
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(MessageSender, ReturnInTheMessageStartsALineAndInTheAddressSends) {
    LoopbackHttpServer server;
    open(server.port());
    typeInto(CMessageSenderDlg::kAddressField, "me@x.org");
    typeInto(CMessageSenderDlg::kMessageField, "one");
    gui_input::typeKey(dialog_->hwnd(), Qt::Key_Return);
    gui_input::typeText(dialog_->hwnd(), "two");
    pump();
    EXPECT_TRUE(dialogOpen());
    EXPECT_TRUE(server.requests().empty());
    setFocus(control(CMessageSenderDlg::kAddressField));
    gui_input::typeKey(dialog_->hwnd(), Qt::Key_Return);
    EXPECT_TRUE(pumpUntil([&] { return !dialogOpen(); }));
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string head = server.requests()[0];
    const bool twoLines = head.find("&Message=one%0D%0Atwo&") != std::string::npos ||
                          head.find("&Message=one%0Atwo&") != std::string::npos;
    EXPECT_TRUE(twoLines) << head;
}

TEST_F(MessageSender, CancelSendsNothing) {
    LoopbackHttpServer server;
    open(server.port());
    typeInto(CMessageSenderDlg::kAddressField, "me@x.org");
    clickCancel();
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(dialog_->result(), IDCANCEL);
    EXPECT_TRUE(server.requests().empty());
}

// The send does not hold the dialog's thread: with a host that holds the
// line without a word, the click comes back at once and the dialog waits
// greyed, with only Cancel to press; when the host lets go, the outcome
// comes back to the dialog, which ends as sent.
TEST_F(MessageSender, WhileItSendsTheFormIsGreyedAndEndsWhenTheOutcomeComes) {
    auto server = std::make_unique<LoopbackHttpServer>("", LoopbackHttpServer::Mode::Silent);
    open(server->port());
    fillIn();
    clickSend();
    ASSERT_TRUE(server->waitForRequests(1, 5000));
    EXPECT_TRUE(dialogOpen());
    EXPECT_TRUE(dialog_->sending());
    for (const int id : {CMessageSenderDlg::kAddressField, CMessageSenderDlg::kTypeList,
                         CMessageSenderDlg::kMessageField, static_cast<int>(IDOK)}) {
        EXPECT_FALSE(isWindowEnabled(control(id))) << id;
    }
    EXPECT_TRUE(isWindowEnabled(control(IDCANCEL)));
    // Send again, as Return in the address field would: nothing more goes.
    sendMessage(dialog_->hwnd(), WM_COMMAND, IDOK, 0);
    pump();
    EXPECT_TRUE(dialogOpen());
    EXPECT_FALSE(server->waitForRequests(2, 500));

    server.reset();  // closes the held line: the send fails
    EXPECT_TRUE(pumpUntil([&] { return !dialogOpen(); }));
    EXPECT_EQ(dialog_->result(), IDOK);
    EXPECT_TRUE(boxes_.empty());
}

// Cancel while it sends ends the dialog at once, as Cancel, without waiting
// for the host; nothing is posted to the gone window afterwards.
TEST_F(MessageSender, CancelWhileSendingEndsTheDialogAtOnce) {
    LoopbackHttpServer server("", LoopbackHttpServer::Mode::Silent);
    open(server.port());
    fillIn();
    clickSend();
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    ASSERT_TRUE(dialog_->sending());
    clickCancel();
    EXPECT_FALSE(dialogOpen());
    EXPECT_FALSE(dialog_->sending());
    EXPECT_EQ(dialog_->result(), IDCANCEL);
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace corvane::options_test
