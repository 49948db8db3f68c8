#pragma once
// COptionsDlg: the Options dialog. A skinned dialog holding a property
// sheet with the main page, the users page and the page for today's
// phones, and its own OK, Cancel and Apply buttons along the bottom.
//
// OK and Apply hand the pages' values to the main window and save the
// settings file at once, as one step: when a page refuses a value or the
// file cannot be written, the main window's state is put back as it was and
// the dialog stays open with everything typed; only after a successful save
// is a running server restarted (stop, then start) with the new settings,
// or one whose last start failed started again, and when it then cannot
// listen the user is told why.

#include <cstdint>
#include <string>

#include "app/dialogs/custom_button.h"
#include "app/dialogs/options_host.h"
#include "app/dialogs/options_main.h"
#include "app/dialogs/options_phones.h"
#include "app/dialogs/options_users.h"
#include "app/skin/skinned_dialog.h"
#include "platform/dialog.h"

namespace corvane {

class COptionsDlg : public platform::Dialog {
public:
    static constexpr const char* kTitle = "Corvane Options";
    // Control identifiers: OK and Cancel are the dialog's, Apply the property sheet's.
    static constexpr int kApplyId = platform::ID_APPLY_NOW;
    static constexpr int kSheetId = 0x3020;
    // Geometry in pixels: the dialog's width (266 dialog units of its
    // template font), its height below the skin's border height, the sheet,
    // and the button strip along the bottom.
    static constexpr int kWidth = 398;
    static constexpr int kHeightBelowSkin = 315;
    static constexpr int kSheetWidth = 390;
    static constexpr int kSheetHeight = 280;
    static constexpr int kButtonStripHeight = 35;
    // How long OK waits for the connection plug-in to report whether the
    // restarted server listens; it reports at once, so this only covers a
    // plug-in that never does.
    static constexpr unsigned kServerReportWaitMs = 5000;
    static constexpr platform::TimerId kServerReportTimer = 1;

    enum Page { MainPage = 0, UsersPage = 1, PhonesPage = 2 };

    // firstPage: the page shown when the dialog opens, unless nobody could
    // log in yet (then the users page is).
    explicit COptionsDlg(OptionsHost& host, Page firstPage = MainPage);
    ~COptionsDlg() override;

    // Runs the dialog modally, owned by the main window, until OK or Cancel ends it,
    // and leaves the main window's open-dialog list; IDOK or IDCANCEL.
    std::intptr_t Run();

    bool OnInitDialog() override;
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    platform::PropertySheet& sheet() { return sheet_; }
    COptionsMain& mainPage() { return main_; }
    COptionsUsers& usersPage() { return users_; }
    COptionsPhones& phonesPage() { return phones_; }
    bool active() const { return protocol_.active(); }
    // A restarted server has not reported yet.
    bool awaitingServer() const { return awaitingServer_; }

private:
    // OK and Apply: the pages apply and the file is saved, or nothing changed.
    bool applyAndSave(platform::WPARAM sheetButton);
    bool serverToRestart() const;
    void restartServer(bool endWhenListening);
    void onServerReport(const ServerReport& report);
    void stopAwaitingServer();

    void placeAndSize();
    void createSheet();
    void layout();
    void drawButton(const platform::DrawItemInfo& item);
    void leaveOpenDialogList();
    void offerPhonesPage();

    OptionsHost& host_;
    COptionsMain main_;
    COptionsUsers users_;
    COptionsPhones phones_;
    Page firstPage_;
    // Opened with nobody who could log in: once someone can, the phones'
    // page is shown next (once), so that a first start goes on to a phone.
    bool firstStart_ = false;
    platform::PropertySheet sheet_;
    CCustomButton ok_;
    CCustomButton cancel_;
    CCustomButton apply_;
    SkinnedDialogProtocol protocol_;
    platform::Hicon smallIcon_ = 0;
    bool awaitingServer_ = false;
    bool endWhenListening_ = false;
};

}  // namespace corvane
