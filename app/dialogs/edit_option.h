#pragma once
// CEditOption: the option editor. It edits one OptionRecord of a menu
// plug-in in place, in the plug-in's own option list: the text the phone
// shows for it (Name), its setting (Value, edited as its ValueKind says: a
// number, a text, a file chosen with a file dialog, or nothing), and the
// security level a phone user needs for it. OK keeps the name and value;
// the level is stored as it is typed, and Cancel does not take it back.

#include <cstdint>
#include <string>

#include "app/dialogs/custom_button.h"
#include "app/dialogs/custom_edit.h"
#include "app/dialogs/menu_editing_dialog.h"
#include "app/dialogs/security_level.h"
#include "platform/controls.h"

namespace corvane {

class CEditOption : public MenuEditingDialog {
public:
    // Control ids.
    static constexpr int kBrowse = 2009;
    static constexpr int kOptionIdLabel = 2010;
    static constexpr int kValueLabel = 2011;
    static constexpr int kNameField = 2012;
    static constexpr int kValueField = 2013;
    static constexpr int kAllUsers = SecurityRow::kAllUsers;
    static constexpr int kLevelField = SecurityRow::kLevelField;

    // The dialog's width, and its height without the skin: the name row and
    // the buttons; the value row adds 25 and the security row 30.
    static constexpr int kWidth = 400;
    static constexpr int kBaseHeight = 55;
    static constexpr int kValueRowHeight = 25;
    static constexpr int kSecurityRowHeight = 30;

    // Name and Value are char[256] fields: 255 bytes and the NUL.
    static constexpr int kMaxTextBytes = 255;

    // The dialog for list[optionIndex] of menu plug-in menuIndex, owned by
    // owner (the menu editor); create() shows it without a modal loop.
    CEditOption(MenuEditingHost& host, int menuIndex, int optionIndex, OptionList& list, platform::Hwnd owner);

    // run(main window, menu index, option index, option list): shows the
    // editor modally over owner; IDOK when the user confirmed. An index
    // that is not valid raises platform::InvalidArgumentError.
    static std::intptr_t run(MenuEditingHost& host, int menuIndex, int optionIndex, OptionList& list,
                             platform::Hwnd owner);

    // The record being edited.
    OptionRecord& record() const;

    bool OnInitDialog() override;
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnOK() override;

private:
    // The value kind the dialog is laid out for. An entry that would open a
    // submenu of its own (a level the menu tree does not have) is edited as
    // an option without a value: its name and its level.
    int32_t editedKind() const;
    void createControls();
    void layout() override;
    void browse();
    bool drawButton(const platform::DrawItemInfo& item) override;

    int menuIndex_;
    int optionIndex_;
    OptionList& list_;
    bool singleUser_ = false;
    // The name and value as their fields first showed them.
    std::string nameShown_;
    std::string valueShown_;

    platform::StaticLabel optionIdLabel_;
    platform::StaticLabel valueLabel_;
    CCustomEdit nameField_;
    CCustomEdit valueField_;
    CCustomButton browse_;
    CCustomButton ok_;
    CCustomButton cancel_;
    SecurityRow security_;
};

}  // namespace corvane
