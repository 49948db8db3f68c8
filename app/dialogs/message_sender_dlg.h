#pragma once
// CMessageSenderDlg: the small skinned form that sends a question, comment
// or bug report with the user's e-mail address to the feedback page of the
// update host, as one HTTP GET. What the page answers is never looked at,
// and a host that cannot be reached is not the user's problem: the dialog
// closes as if the message had gone. The request runs on a worker thread,
// so a slow host keeps no phone waiting; until it ends the form is greyed
// and only Cancel still works.

#include <cstdint>
#include <memory>
#include <string>

#include "app/dialogs/custom_button.h"
#include "app/dialogs/custom_edit.h"
#include "app/skin/skinned_dialog.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/http_get.h"

namespace corvane {

class GraphicsHost;
class SkinRegistry;

// Where the dialog runs: the main window it registers with (0 for none),
// its skin, and the feedback host.
struct MessageSenderSetup {
    platform::Hwnd mainWindow = 0;
    const GraphicsHost* graphics = nullptr;
    SkinRegistry* skins = nullptr;
    std::string host;
    uint16_t port = 80;
};

class CMessageSenderDlg : public platform::Dialog {
public:
    static constexpr const char* kTitle = "Send your input to Corvane!";
    static constexpr const char* kMessagePrompt = "Enter your message here.";
    static constexpr const char* kInvalidCaption = "Invalid e-mail";
    // Control identifiers; Send and Cancel are the dialog's OK and Cancel.
    static constexpr int kTypeList = 0x3100;
    static constexpr int kTypeLabel = 0x3101;
    static constexpr int kAddressField = 0x3102;
    static constexpr int kAddressLabel = 0x3103;
    static constexpr int kMessageField = 0x3104;
    // Pixels: the width, and the height below the skin's border height.
    static constexpr int kWidth = 400;
    static constexpr int kHeightBelowSkin = 260;
    // The answer's bytes read (and thrown away), and how long a send may
    // take: a host that accepts and never answers keeps the dialog open
    // this long and no more.
    static constexpr std::size_t kAnswerBytes = 19'999;
    static constexpr unsigned kSendTimeoutMs = 5000;
    // Posted to the dialog by the send's worker when it has ended; wParam 1
    // when the host answered.
    static constexpr platform::UINT kSentMessage = platform::WM_APP + 0x104;

    explicit CMessageSenderDlg(MessageSenderSetup setup);
    ~CMessageSenderDlg() override;

    // Runs the dialog modally, owned by the main window; IDOK after a send attempt, IDCANCEL.
    std::intptr_t Run();

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    bool active() const { return protocol_.active(); }
    // Whether a message is on its way and the dialog waits for the host.
    bool sending() const { return sending_ != nullptr; }

private:
    void placeAndSize();
    void layout();
    void drawButton(const platform::DrawItemInfo& item);
    // Why the message cannot go, or empty when it may.
    std::string refusal(const std::string& address, const std::string& message) const;
    void send(const std::string& address, const std::string& message, const std::string& title);
    void onSent();

    MessageSenderSetup setup_;
    platform::ComboBox types_;
    platform::StaticLabel typeLabel_;
    CCustomEdit address_;
    platform::StaticLabel addressLabel_;
    CCustomEdit message_;
    CCustomButton send_;
    CCustomButton cancel_;
    SkinnedDialogProtocol protocol_;
    platform::Hicon smallIcon_ = 0;
    std::unique_ptr<platform::BackgroundHttpGet> sending_;
};

}  // namespace corvane
