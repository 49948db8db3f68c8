#pragma once
// CSystemMenu: the icon at the left of a title bar. The graphics plug-in
// paints it (with the dialog's small icon, or the program's icon); a click
// asks the dialog for its system menu, a double click closes the dialog.

#include "app/skin/bitmap_slot.h"
#include "platform/window.h"

namespace corvane {

class GraphicsHost;

class CSystemMenu : public platform::Window {
public:
    explicit CSystemMenu(GraphicsHost& host) : host_(host) {}

    // A visible child of the title bar with id 2001, text "SystemMenu" and
    // an empty rectangle (the title bar's layout places it).
    platform::Hwnd create(platform::Hwnd titleBar);

    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    void onPaint();
    // The dialog the title bar belongs to.
    platform::Hwnd dialog() const;

    GraphicsHost& host_;
    BitmapSlot bitmap_;
    platform::RECT cached_{};
};

}  // namespace corvane
