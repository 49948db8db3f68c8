#pragma once
// What the option editor and the menu editor have in common as windows: a
// borderless pop-up without a taskbar button, registered with the main
// window while it exists, showing the main window's small icon, following
// the skinned-dialog protocol with a system menu that offers only Close,
// placing its controls where the graphics plug-in's layout puts them (again
// on every size change), and drawing its own buttons through the plug-in.

#include <vector>

#include "app/dialogs/menu_editing_host.h"
#include "app/skin/skinned_dialog.h"
#include "graphics_plugin_abi.h"
#include "platform/dialog.h"

namespace corvane {

class GraphicsHost;

class MenuEditingDialog : public platform::Dialog {
public:
    // The template of the program's empty pop-up dialogs: no controls, a
    // taskbar button until the dialog removes it, width × height pixels at
    // the owner's top-left corner (where a template at 0, 0 puts a dialog).
    static platform::WindowSpec popupTemplate(platform::Hwnd owner, int width, int height);

    MenuEditingHost& host() const { return host_; }
    bool active() const { return protocol_.active(); }

    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

protected:
    MenuEditingDialog(MenuEditingHost& host, platform::WindowSpec dialogTemplate);

    GraphicsHost& graphics() const;

    // The first steps of every initialisation: no taskbar button, the main
    // window's small icon when the dialog has none, and the registration.
    void beginInitialisation();

    // The client rectangle shrunk by the skin (the area the layout fills).
    CvRect layoutArea() const;
    // A control's current client rectangle, (0, 0, width, height).
    static CvRect clientRectOf(platform::Hwnd control);
    // Moves a control onto its laid-out rectangle and repaints it. A control
    // left without room is hidden, so that neither the Tab key nor a
    // keyboard click can reach something the user cannot see.
    static void place(platform::Hwnd control, const CvRect& rect);
    // The skin's window font, for labels, check boxes and fields.
    void giveSkinFont(platform::Hwnd control) const;

    // Places every control, on creation and after every change of size.
    virtual void layout() = 0;
    // Draws one of the dialog's own buttons; false for a control it does not draw.
    virtual bool drawButton(const platform::DrawItemInfo& item) = 0;

private:
    MenuEditingHost& host_;
    SkinnedDialogProtocol protocol_;
    platform::Hicon smallIcon_ = 0;
    bool registered_ = false;
};

}  // namespace corvane
