#pragma once
// COptionsUsers: the Options dialog's users page. Either one single user who
// logs in with a password alone, or a list of named users with a password,
// a security level and an auto-login permission each. The page works on
// copies, kept sorted by name without regard to case; nothing reaches the
// main window before an apply.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/custom_button.h"
#include "app/dialogs/custom_edit.h"
#include "app/dialogs/custom_list.h"
#include "app/dialogs/options_host.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "settings/user_record.h"

namespace corvane {

class COptionsUsers : public platform::PropertyPage {
public:
    // Control identifiers.
    static constexpr int kNameLabelId = 1001;
    static constexpr int kPasswordLabelId = 1002;
    static constexpr int kVerifyLabelId = 1003;
    static constexpr int kSecurityLabelId = 1004;
    static constexpr int kNameId = 1011;
    static constexpr int kPasswordId = 1012;
    static constexpr int kVerifyId = 1013;
    static constexpr int kSecurityId = 1014;
    static constexpr int kAutoLoginId = 1021;
    static constexpr int kAddUpdateId = 1031;
    static constexpr int kDeleteId = 1032;
    static constexpr int kListId = 1041;
    static constexpr int kSingleUserId = 2000;

    // A password field holding this keeps the password as it is.
    static constexpr const char* kUnchangedPassword = "********";
    // The name field of the new-user row.
    static constexpr const char* kNamePlaceholder = "<User name>";
    // The list's last row.
    static constexpr const char* kNewUserRow = "<NEW USER>";
    // What the new-user row offers.
    static constexpr int32_t kNewUserSecurity = 100;

    explicit COptionsUsers(OptionsHost& host);

    bool OnInitDialog() override;
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
    bool OnApply() override;
    // Dialog keys belong to the Options dialog as a whole (Return is its OK).
    bool PreTranslateMessage(platform::Msg&) override { return false; }

    // The Options dialog saved what the last apply handed over: from now on
    // the main window's list is the page's, in the page's order.
    void settingsSaved();

    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    // Called after every add or update that leaves the page with someone
    // who can log in from a phone.
    void whenSomeoneCanLogIn(std::function<void()> call) { whenSomeoneCanLogIn_ = std::move(call); }
    bool someoneCanLogIn() const;

    // The page's copies.
    std::vector<UserRecord> users() const;
    const UserRecord& singleUser() const { return single_; }
    bool singleUserMode() const;

private:
    // One user of the page, and the position of the main window's user it
    // was copied from (none for a user added here). The main window keeps
    // adding and removing remembered phones while the dialog is open; an
    // apply takes those from its live record instead of the copy's.
    struct Entry {
        UserRecord User;
        std::optional<std::size_t> Origin;
    };

    void createControls();
    void layout();
    void showFields();
    void addOrUpdate();
    void addUser(const std::string& name, const std::string& password, const std::string& verify);
    void updateUser(std::size_t index, const std::string& name, const std::string& password,
                    const std::string& verify);
    void updateSingleUser(const std::string& password, const std::string& verify);
    void deleteUser();
    void sortUsers();
    void selectUserNamed(const std::string& name);
    void resetRows();

    // Message boxes owned by the Options dialog.
    void tell(const std::string& text, const std::string& caption = {}, platform::UINT type = 0 /* MB_OK */);
    bool askYes(const std::string& text);
    bool passwordQuestionsAnswered(const std::string& password);

    int selectedRow() const;
    bool isUserRow(int row) const { return row >= 0 && static_cast<std::size_t>(row) < entries_.size(); }
    bool checked(int id) const;
    void setChecked(int id, bool on);
    std::string fieldText(int id) const;
    void setFieldText(int id, const std::string& text);
    void drawButton(const platform::DrawItemInfo& item);

    OptionsHost& host_;
    std::function<void()> whenSomeoneCanLogIn_;
    std::vector<Entry> entries_;
    UserRecord single_;

    platform::StaticLabel nameLabel_;
    platform::StaticLabel passwordLabel_;
    platform::StaticLabel verifyLabel_;
    platform::StaticLabel securityLabel_;
    CCustomEdit name_;
    CCustomEdit password_;
    CCustomEdit verify_;
    CCustomEdit security_;
    platform::Button autoLogin_;
    CCustomButton addUpdate_;
    CCustomButton delete_;
    CCustomList list_;
    platform::Button singleUser_;
};

}  // namespace corvane
