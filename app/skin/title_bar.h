#pragma once
// CTitleBar: the title bar a skinned dialog gets along its top. The
// graphics plug-in renders it as one bitmap per look (dialog active or not,
// mouse over the bar or not), which is kept until the size or the title
// changes. It carries the system-menu icon and the close and minimize
// buttons, drags the dialog, and asks the dialog for its system menu on a
// right click.

#include <string>

#include "app/skin/bitmap_slot.h"
#include "app/skin/system_menu_button.h"
#include "app/skin/title_bar_button.h"
#include "platform/window.h"

namespace corvane {

class SkinRegistry;

class CTitleBar : public platform::Window {
public:
    // mainFlag: the bar of the main window (it places the minimize button).
    CTitleBar(SkinRegistry& owner, bool mainFlag);
    // Destroys the window when still there; the registry hears of it (RemoveSkin) and lets go.
    ~CTitleBar() override;

    // A visible child of dialog with id 2000 and the title as window text, on rect (dialog client coordinates).
    platform::Hwnd create(platform::Hwnd dialog, const std::string& title, const CvRect& rect);

    // set-title: a new text forgets the rendered bitmaps and repaints; false when the text is the same.
    bool SetTitle(const std::string& text);

    bool isMain() const { return main_; }
    // -1 nothing under the mouse, 0 the bar itself, else the id of the button under it.
    int hotId() const { return hot_; }
    bool dragging() const { return dragging_; }

    platform::LRESULT handleMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    platform::Hwnd dialog() const;
    void onCreate();
    void onSize();
    void onPaint();
    // The bitmap of the current look, rendered when not yet kept; 0 when the plug-in made none.
    CvHandle currentBitmap(platform::Hdc dc);
    void forgetBitmaps();
    void onMouseMove(platform::POINT client);
    void onRightButtonUp(platform::POINT client);
    bool onDrawItem(const platform::DrawItemInfo& item);
    void onCommand(int id);
    void invalidateControl(int id);

    SkinRegistry& owner_;
    bool main_;
    BitmapSlot slots_[4];  // index: active * 2 + hot
    platform::RECT cached_{};
    bool cacheValid_ = false;
    CSystemMenu systemMenu_;
    TitleBarButton close_;
    TitleBarButton minimize_;
    bool dragging_ = false;
    platform::POINT last_{};
    int hot_ = -1;
};

}  // namespace corvane
