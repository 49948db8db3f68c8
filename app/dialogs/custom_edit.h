#pragma once
// CCustomEdit: the single-line text field of every dialog. It colours its
// background by focus (light blue) and mouse-over (a stronger blue), tells
// its parent when the mouse enters and leaves it (WM_CONTROL_ENTERED /
// WM_CONTROL_LEFT, wParam its id, lParam the field object), offers a fixed
// context menu, can refuse every typed character but digits, and tells its
// parent when Return goes down in it (WM_FIELD_RETURN) before the dialog
// runs its default command. Text changes reach the parent as WM_COMMAND
// with EN_CHANGE.

#include <string>

#include "platform/controls.h"

namespace corvane {

class CCustomEdit : public platform::Edit {
public:
    // Context menu command ids.
    static constexpr int kUndo = 1000;
    static constexpr int kCut = 1001;
    static constexpr int kCopy = 1002;
    static constexpr int kPaste = 1003;
    static constexpr int kDelete = 1004;
    static constexpr int kSelectAll = 1005;

    // Background colours (0x00BBGGRR): light blue with the focus, a stronger
    // blue under the mouse, else the system window colour.
    static constexpr platform::COLORREF kFocusedColour = 0xFFCCCC;
    static constexpr platform::COLORREF kHoverColour = 0xFF9999;

    // Creates the field (a rich-edit control) as a child of parent with the
    // parent's styles, then adds the client edge and switches change
    // notifications on. 0 when the standard creation fails.
    platform::Hwnd create(platform::DWORD style, const platform::RECT& rect, platform::Hwnd parent, int id,
                          const std::string& text = {});
    using platform::Edit::create;

    // The field object behind a handle, or null when it is no CCustomEdit.
    static CCustomEdit* fromHandle(platform::Hwnd hwnd);

    bool hover() const { return hover_; }
    bool focused() const { return focused_; }
    // Refuse typed characters other than decimal digits; set after creation.
    void setDigitsOnly(bool digitsOnly) { digitsOnly_ = digitsOnly; }
    bool digitsOnly() const { return digitsOnly_; }

    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;
    // The key filter: the Return notice and the digits-only refusal.
    bool PreTranslateMessage(platform::Msg& message) override;

private:
    platform::LRESULT onSetFocus(platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT onKillFocus(platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT onMouseMove(platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT onMouseLeave();
    platform::LRESULT onContextMenu();

    void recolour();
    void notifyParent(platform::UINT message);
    bool selectionEmpty();
    void runCommand(int command);

    bool hover_ = false;
    bool focused_ = false;
    bool digitsOnly_ = false;
};

}  // namespace corvane
