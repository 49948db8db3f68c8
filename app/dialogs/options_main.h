#pragma once
// COptionsMain: the Options dialog's main page. Start with the desktop
// session, the server's port, the number of options on a phone page and the
// access log, kept in a working copy of the program's own preference group
// that is taken when the page is made and handed back whole on every apply.

#include <optional>
#include <string>

#include "app/dialogs/custom_button.h"
#include "app/dialogs/custom_edit.h"
#include "app/dialogs/options_host.h"
#include "platform/controls.h"
#include "platform/dialog.h"

namespace corvane {

class COptionsMain : public platform::PropertyPage {
public:
    // Control identifiers.
    static constexpr int kAutorunId = 106;
    static constexpr int kPortId = 2003;
    static constexpr int kPortLabelId = 2004;
    static constexpr int kLimitId = 110;
    static constexpr int kMaxItemsId = 111;
    static constexpr int kLogEnableId = 112;
    static constexpr int kBrowseId = 113;
    static constexpr int kLogFileId = 114;

    // What the page shows for preferences the group does not hold; for
    // the port, the one the server listens on then (the host's default).
    static constexpr const char* kDefaultMaxItems = "20";
    static constexpr const char* kDefaultLogName = "logfile.txt";

    explicit COptionsMain(OptionsHost& host);

    bool OnInitDialog() override;
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
    // Checks the port and the log file first: a value that cannot work is
    // refused with a message and nothing of the page is applied.
    bool OnApply() override;
    // Dialog keys belong to the Options dialog as a whole (Return is its OK).
    bool PreTranslateMessage(platform::Msg&) override { return false; }

    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    const PreferenceGroup& workingCopy() const { return working_; }

    // The port a field text stands for: a whole number from 1 to 65535,
    // blanks around it allowed; nothing for anything else.
    static std::optional<int32_t> portOf(const std::string& text);
    // Why the access log could not be written to path (it is tried, and a
    // file made for the try is removed again); nothing when it can.
    static std::optional<std::string> logFileProblem(const std::string& path);

private:
    void createControls();
    void fillControls();
    void layout();
    void updateEnabledStates();
    void browse();
    bool refuse(int fieldId, const std::string& text);
    void drawBrowse(const platform::DrawItemInfo& item);

    bool checked(int id) const;
    void setChecked(int id, bool on);

    OptionsHost& host_;
    PreferenceGroup working_;

    platform::Button autorun_;
    CCustomEdit port_;
    platform::StaticLabel portLabel_;
    platform::Button limit_;
    CCustomEdit maxItems_;
    platform::Button logEnable_;
    CCustomButton browse_;
    CCustomEdit logFile_;
};

}  // namespace corvane
