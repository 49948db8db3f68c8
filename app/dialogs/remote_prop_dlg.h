#pragma once
// CRemotePropDlg: the menu editor of one menu plug-in. It shows one level
// of the menu at a time, the menu's own options or the entries of one
// option's submenu, as a column of rows: a name button (opens the option
// editor, or this dialog one level deeper for an option with a submenu), an
// on/off button and, for options the user added, a remove button. Options
// are dragged into a new order by their name buttons; an add button above
// the rows adds one from the level's template; the strip at the bottom sets
// the level a phone user needs for the whole menu.
//
// There is no OK or Cancel: every change goes at once into the program's
// records, from which the phone pages are served and the settings saved.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/custom_button.h"
#include "app/dialogs/custom_edit.h"
#include "app/dialogs/menu_editing_dialog.h"
#include "app/dialogs/security_level.h"
#include "platform/controls.h"

namespace corvane {

// Any sender: carry out the option of the name button whose control id is
// wParam, as a phone would, with every level allowed. Answered with 0.
inline constexpr platform::UINT WM_TRY_OPTION = platform::WM_APP + 0x55;

class CRemotePropDlg : public MenuEditingDialog {
public:
    // Control ids. Row k has name button kNameButton + k and on/off button
    // kOnOffButton + k; user row F + j has remove button kRemoveButton + j.
    static constexpr int kNameButton = 3000;
    static constexpr int kOnOffButton = 4000;
    static constexpr int kRemoveButton = 5000;
    static constexpr int kAddButton = 2006;
    static constexpr int kAllUsers = SecurityRow::kAllUsers;
    static constexpr int kLevelField = SecurityRow::kLevelField;
    static constexpr int kScrollBar = 115;

    // Heights without the skin: each row, all rows of a level that scrolls,
    // the strips of the security row and of the add button.
    static constexpr int kRowHeight = 40;
    static constexpr int kPageRows = 10;
    static constexpr int kSecurityRowHeight = 30;
    static constexpr int kAddRowHeight = 35;
    // Scroll steps: a page moves the rows by eight, so that two rows stay in view.
    static constexpr int kPageStep = 8;

    // The caption of the add button when the template names none.
    static constexpr const char* kDefaultAddCaption = "Add a new option";

    // The dialog for the level path (empty: the menu's own options) of menu
    // plug-in menuIndex, owned by owner; create() shows it without a modal loop.
    CRemotePropDlg(MenuEditingHost& host, int menuIndex, std::string path, platform::Hwnd owner);

    // run(main window, menu index, path): shows the editor modally over owner
    // (the main window, or the menu editor one level up). An invalid menu
    // index raises platform::InvalidArgumentError.
    static void run(MenuEditingHost& host, int menuIndex, const std::string& path, platform::Hwnd owner);

    const std::string& path() const { return path_; }
    // The records of the level shown, edited in place.
    OptionList& options() const { return *list_; }
    std::size_t nameButtonCount() const { return nameButtons_.size(); }
    std::size_t removeButtonCount() const { return removeButtons_.size(); }
    // The row shown first while the level scrolls (0 otherwise).
    int firstVisibleRow() const { return firstVisible_; }

    bool OnInitDialog() override;
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnOK() override {}  // Return in the level field closes nothing
    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

private:
    MenuPlugin& menu() const;
    // The first user row, or -1 when the level has none: options the user
    // added follow the plug-in's own from that row on and can be removed.
    // Without adding, or without a first user row, no row is a user row.
    int firstUserRow() const;
    bool isUserRow(std::size_t row) const { return firstUserRow() >= 0 && static_cast<int>(row) >= firstUserRow(); }

    void addRowButtons(std::size_t row);
    void sizeToRows();
    void layout() override;

    void openRow(std::size_t row);
    void switchRow(std::size_t row);
    void removeUserRow(std::size_t userRow);
    void addOption();
    void onDragged(const platform::POINT& cursor, const CCustomButton* source);
    void onScroll(int code, int position, platform::Hwnd bar);
    // The wheel scrolls the rows as the scroll bar's arrows do: one row a notch.
    void onWheel(int delta);
    void tryOut(platform::WPARAM id);

    bool drawButton(const platform::DrawItemInfo& item) override;
    void repaintRow(std::size_t row);

    int menuIndex_;
    std::string path_;
    OptionList* list_ = nullptr;

    std::vector<std::unique_ptr<CCustomButton>> nameButtons_;
    std::vector<std::unique_ptr<CCustomButton>> onOffButtons_;
    std::vector<std::unique_ptr<CCustomButton>> removeButtons_;
    std::unique_ptr<CCustomButton> addButton_;
    // Buttons of removed rows: gone from the screen, their objects kept
    // until the dialog goes, since one of them may be handling its click.
    std::vector<std::unique_ptr<CCustomButton>> retired_;
    SecurityRow security_;
    platform::ScrollBar scrollBar_;

    int thumbPosition_ = -1;  // while the thumb is dragged
    bool showLastRow_ = false;  // the next layout scrolls to the end (after an add)
    int firstVisible_ = 0;
    int wheelTurned_ = 0;  // the part of a notch a fine-grained wheel has turned so far
    bool eraseAllowed_ = true;
    bool narrowed_ = false;
};

}  // namespace corvane
