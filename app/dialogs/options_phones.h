#pragma once
// COptionsPhones: the Options dialog's page for today's phones. A phone
// whose browser speaks HTML and TLS but no WML reaches Corvane over the
// HTTPS listener; this page switches that listener on with its port, and
// tells the owner what the phone needs: the addresses to open (and a QR code
// of the first, for the phone's camera), and the certificate's fingerprint
// to compare with what the phone's browser shows before trusting it.
//
// It applies after the main page, which hands the program's group back as
// a whole, and sets the "HTTPS port" preference on the main window's group
// directly, as the users page sets "Single user".

#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/custom_edit.h"
#include "app/dialogs/options_host.h"
#include "app/dialogs/qr_code.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/drawing.h"

namespace corvane {

class COptionsPhones : public platform::PropertyPage {
public:
    // Control identifiers.
    static constexpr int kServeId = 3001;
    static constexpr int kPortLabelId = 3002;
    static constexpr int kPortId = 3003;
    static constexpr int kQrCodeId = 3004;
    static constexpr int kAddressesId = 3005;
    static constexpr int kFingerprintLabelId = 3006;
    static constexpr int kFingerprintStartId = 3007;
    static constexpr int kFingerprintId = 3008;

    // The port offered when the listener is switched on for the first time:
    // above 1024, so that no privilege is needed, and the one commonly
    // used for a second HTTPS server.
    static constexpr int32_t kDefaultPort = 8443;
    // How many groups of the fingerprint are spelled large: enough that a
    // certificate made to look alike is out of reach, few enough to read
    // off at a glance.
    static constexpr std::size_t kLargeGroups = 2;

    explicit COptionsPhones(OptionsHost& host);
    ~COptionsPhones() override;

    bool OnInitDialog() override;
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
    // Refuses a port that is no port or is the phones' own; sets the
    // preference ("HTTPS port", 0 when switched off) otherwise.
    bool OnApply() override;
    bool PreTranslateMessage(platform::Msg&) override { return false; }
    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    // Shows again what a phone needs now: after an apply, and when a
    // listener reported.
    void refresh();

    // What the page shows, for the owner and for tests.
    const std::vector<std::string>& hosts() const { return hosts_; }
    std::string qrText() const;

    // "AB:12:CD:34:…" -> {"AB12", "CD34", …}: the fingerprint in groups of
    // four hex digits, easier to compare than 32 pairs.
    static std::vector<std::string> fingerprintGroups(const std::string& fingerprint);

private:
    void createControls();
    void layout();
    bool serving() const;
    std::optional<int32_t> typedPort() const;
    int32_t phonesPort() const;
    std::string addressesText(const std::optional<int32_t>& port) const;
    void showFingerprint();
    bool refuse(const std::string& text);

    OptionsHost& host_;
    std::vector<std::string> hosts_;

    platform::Button serve_;
    platform::StaticLabel portLabel_;
    CCustomEdit port_;
    CQrCodeView qrCode_;
    CCustomEdit addresses_;
    platform::StaticLabel fingerprintLabel_;
    platform::StaticLabel fingerprintStart_;
    platform::StaticLabel fingerprint_;
    // Addresses and digits are set in a monospaced face, where 0 and O,
    // 1 and l differ; the fingerprint's start large.
    platform::Hfont dataFont_ = 0;
    platform::Hfont largeFont_ = 0;
};

}  // namespace corvane
