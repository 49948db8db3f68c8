#pragma once
// CCustomButton: the owner-drawn push button of every window. Its parent
// draws it (WM_DRAWITEM, usually through paintCustomButton below) and
// decides caption, colours and style; the button itself brings four things:
// - it follows the mouse (hover) and tells its parent when the mouse enters
//   (WM_CONTROL_ENTERED) and leaves (WM_CONTROL_LEFT) it, with its id in
//   wParam and the button object in lParam;
// - it paints through a memory context, so a repaint never flickers;
// - it runs the click itself: one mouse click gives exactly one WM_COMMAND
//   (wParam the id, lParam 0) to the parent;
// - while pressed and dragged outside itself with the left button held it
//   sends WM_BUTTON_DRAGGED, which the main window and the menu editor use to
//   reorder rows (they move the press with ReleasePress / StartPress).
// Keyboard clicks (space, mnemonic, default button) keep the standard button
// behaviour and its BN_CLICKED notification with the button's handle.

#include <cstdint>
#include <string>
#include <vector>

#include "graphics_plugin_abi.h"
#include "platform/controls.h"

namespace corvane {

class GraphicsHost;

class CCustomButton : public platform::Button {
public:
    // The style the dialogs and the main window create their buttons with:
    // WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW (0x5001000B).
    static constexpr platform::DWORD kDialogStyle = 0x5001000B;

    // Creates the button as a child of parent (CCustomButton::Create).
    platform::Hwnd create(const std::string& caption, platform::DWORD style, const platform::RECT& rect,
                          platform::Hwnd parent, int id);
    using platform::Button::create;

    // The button object behind a handle of the calling thread, or null when
    // the handle is no CCustomButton.
    static CCustomButton* fromHandle(platform::Hwnd hwnd);

    // End a press from outside: release the capture, clear pressing and the pushed look.
    void ReleasePress();
    // Start a press from outside: take the capture, set pressing, show the
    // pushed look only when armed, and arm the button as asked. A parent that
    // moves a drag onto another button calls StartPress(false) on it, so that
    // releasing there clicks nothing.
    void StartPress(bool armed);

    // The mouse is over the button; parents draw it hot while it is set.
    bool hover() const { return hover_; }
    // The button holds the capture for a press or a drag.
    bool pressing() const { return pressing_; }
    // Releasing the mouse over the button clicks it.
    bool armed() const { return armed_; }

    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

private:
    platform::LRESULT onMouseMove(platform::WPARAM flags, platform::LPARAM lParam);
    platform::LRESULT onMouseLeave();
    platform::LRESULT onLeftButtonDown(platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT onLeftButtonUp(platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT onCaptureChanged(platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT onPaint();

    void setPushedLook(bool pushed);
    bool overWindow(platform::POINT screen) const;
    void notifyParent(platform::UINT message, platform::WPARAM wParam);

    bool hover_ = false;
    bool pressing_ = false;
    bool armed_ = true;
};

// How a parent wants one button drawn; the states come from the draw-item
// record and the button's hover flag.
struct ButtonLook {
    std::string caption;
    std::int32_t style = CV_BUTTON_TEXT;
    // The background: one colour solid, two a gradient (see buttonColours).
    std::vector<std::uint32_t> colours;
    // Text colour of an enabled button; the disabled rule (system button
    // highlight as the embossed shadow) applies while the item is disabled.
    std::uint32_t textColour = 0;
    CvHandle icon = 0;
    // Callers that want no focus frame clear this.
    bool showFocus = true;
};

// The usual colour list: the light colour, and the stronger one after it
// while the button is hot (the graphics plug-in paints that as a gradient).
std::vector<std::uint32_t> buttonColours(std::uint32_t light, std::uint32_t strong, bool hot);

// The ButtonDrawInfo of one paint: pressed, focused and disabled from the
// item state, hot as given, the item's rectangle and context; text colour
// the system button highlight (COLOR_BTNHIGHLIGHT) while disabled, else the
// look's; disabled text colour the system grey text (COLOR_GRAYTEXT). The
// record points into look and colours, which must outlive its use.
ButtonDrawInfo makeButtonDrawInfo(const platform::DrawItemInfo& item, bool hot, const ButtonLook& look,
                                  ColourList& colours);

// A parent's WM_DRAWITEM for one of its buttons: builds the record (hot from
// the button's hover flag) and hands it to the main window's draw-button
// operation, which does nothing when no graphics plug-in is in use. The
// colour list is rebuilt for every paint, since a plug-in may overwrite
// its first entry.
void paintCustomButton(const platform::DrawItemInfo& item, const ButtonLook& look);
// The same through a given set of forwarding operations.
void paintCustomButton(const GraphicsHost& host, const platform::DrawItemInfo& item, const ButtonLook& look);

}  // namespace corvane
