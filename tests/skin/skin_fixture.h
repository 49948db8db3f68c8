#pragma once
// Shared pieces of the skin's GUI tests: VetchDraw bound once through the
// program's plug-in discovery and wrapped by the recording binding, a main
// window's GraphicsHost and SkinRegistry registered for each test, a sample
// dialog that follows the skinned-dialog protocol, and real mouse input sent
// to a top-level window's Qt window the way the desktop delivers it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/skin/gradient_fill.h"
#include "app/skin/graphics_host.h"
#include "app/skin/skin_messages.h"
#include "app/skin/skin_registry.h"
#include "app/skin/skinned_dialog.h"
#include "menu/plugin_loader.h"
#include "platform/dialog.h"
#include "platform/controls.h"
#include "platform/gui.h"
#include "platform/messaging.h"
#include "tests/skin/recording_plugin.h"
#include "tests/support/gui_input.h"

namespace corvane::skin_test {

using namespace platform;

using gui_input::centreOf;
using gui_input::Mouse;
using gui_input::offset;
using gui_input::pump;

// VetchDraw as the program binds it: discovered in the program folder's Plugins.
inline const GraphicsPlugin& vetchDraw() {
    static const LoadedPlugins plugins = loadPlugins(CORVANE_BIN_DIR, PluginHost{hostGradientFill, {}});
    if (plugins.ActiveGraphics < 0) {
        ADD_FAILURE() << "VetchDraw was not found in " << CORVANE_BIN_DIR << "/Plugins";
        static const GraphicsPlugin none;
        return none;
    }
    return *plugins.Graphics[static_cast<std::size_t>(plugins.ActiveGraphics)];
}

// A window's rectangle in its parent's client coordinates (a dialog's controls).
inline RECT rectInParent(Hwnd hwnd) {
    const RECT rect = getWindowRect(hwnd);
    const RECT parent = getWindowRect(getParent(hwnd));
    return RECT{rect.left - parent.left, rect.top - parent.top, rect.right - parent.left, rect.bottom - parent.top};
}

// One of the sample dialog's own push buttons.
struct SampleButton {
    int id;
    const char* caption;
    uint32_t colour;
    uint32_t hotColour;
    RECT rect;  // where the dialog creates it, before skinning
};

// The program's button colours: green confirms, red cancels, blue neutral.
inline const std::vector<SampleButton>& sampleButtons() {
    static const std::vector<SampleButton> buttons = {
        {IDOK, "&OK", 0xCCFFCC, 0x33FF33, {20, 120, 100, 145}},
        {IDCANCEL, "&Cancel", 0xCCCCFF, 0x3333FF, {110, 120, 190, 145}},
        {300, "&Browse", 0xFFCCCC, 0xFF3333, {200, 120, 280, 145}},
    };
    return buttons;
}

// A borderless dialog as the program's dialogs are: controls made at run
// time, owner-drawn buttons painted by the plug-in, and the skinned-dialog
// protocol. It records what its skin sends it.
class SampleDialog : public Dialog {
public:
    static WindowSpec sampleTemplate(int x, int y, int width, int height) {
        WindowSpec params = defaultTemplate();
        params.style = WS_POPUP | WS_VISIBLE;
        params.x = x;
        params.y = y;
        params.width = width;
        params.height = height;
        return params;
    }

    explicit SampleDialog(GraphicsHost& host, WindowSpec dialogTemplate = sampleTemplate(100, 80, 300, 200))
        : Dialog(std::move(dialogTemplate)), host_(host),
          protocol_([this](Hwnd self, POINT at) {
              menuPoints.push_back(at);
              if (systemMenu) systemMenu(self, at);
          }) {}
    ~SampleDialog() override {
        if (hwnd() != 0) destroy();
    }

    std::vector<POINT> menuPoints;          // every system menu opened, where
    int closes = 0;                         // WM_CLOSE received
    std::vector<WPARAM> systemCommands;     // WM_SYSCOMMAND received
    Hicon smallIcon = 0;                    // answered to WM_GETICON when set
    SkinnedDialogProtocol::SystemMenuOpener systemMenu;  // opens the menu when set
    bool active() const { return protocol_.active(); }
    Hwnd control(int id) const { return getDlgItem(hwnd(), id); }
    // The label beside the buttons, created first.
    Hwnd label() const { return label_.hwnd(); }

    bool OnInitDialog() override {
        WindowSpec labelSpec;
        labelSpec.style = WS_CHILD | WS_VISIBLE;
        labelSpec.parent = hwnd();
        labelSpec.id = 200;
        labelSpec.text = "A dialog dressed by the skin";
        labelSpec.x = 20;
        labelSpec.y = 20;
        labelSpec.width = 260;
        labelSpec.height = 20;
        label_.create(labelSpec);
        for (std::size_t i = 0; i < sampleButtons().size(); ++i) {
            const SampleButton& sample = sampleButtons()[i];
            WindowSpec params;
            params.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
            params.parent = hwnd();
            params.id = sample.id;
            params.text = sample.caption;
            params.x = sample.rect.left;
            params.y = sample.rect.top;
            params.width = sample.rect.right - sample.rect.left;
            params.height = sample.rect.bottom - sample.rect.top;
            buttons_[i].create(params);
        }
        return false;
    }

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (protocol_.handle(hwnd(), message, wParam, lParam, result)) return result;
        switch (message) {
        case WM_CLOSE:
            ++closes;
            return 0;
        case WM_SYSCOMMAND:
            systemCommands.push_back(wParam);
            return 0;
        case WM_GETICON:
            if (smallIcon != 0) return static_cast<LRESULT>(smallIcon);
            return Dialog::handleMessage(message, wParam, lParam);
        case WM_DRAWITEM:
            return drawButton(*reinterpret_cast<const DrawItemInfo*>(lParam)) ? 1 : 0;
        default:
            return Dialog::handleMessage(message, wParam, lParam);
        }
    }

private:
    bool drawButton(const DrawItemInfo& item) {
        for (const SampleButton& sample : sampleButtons()) {
            if (sample.id != static_cast<int>(item.ctlId)) continue;
            uint32_t colours[2] = {sample.colour, sample.hotColour};
            ColourList list{colours, 1};
            ButtonDrawInfo info{};
            info.pressed = (item.itemState & ODS_SELECTED) != 0;
            info.disabled = (item.itemState & ODS_DISABLED) != 0;
            info.rect = CvRect{item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom};
            info.dc = item.hdc;
            info.colours = &list;
            info.disabledTextColour = getSysColor(COLOR_GRAYTEXT);
            info.caption = sample.caption;
            info.style = CV_BUTTON_TEXT;
            host_.drawButton(&info);
            return true;
        }
        return false;
    }

    GraphicsHost& host_;
    SkinnedDialogProtocol protocol_;
    StaticLabel label_;
    Button buttons_[3];
};

// The main window's skin services for one test: a GraphicsHost using the
// recording VetchDraw binding, and a SkinRegistry, both registered as the
// main window's.
class SkinTest : public ::testing::Test {
protected:
    SkinTest() : plugin_(recordingPlugin(vetchDraw())), host_(&mainWindowObject_), registry_(host_) {
        host_.use(&plugin_);
        setMainGraphicsHost(&host_);
        setMainSkinRegistry(&registry_);
        drawRecord().clear();
    }
    ~SkinTest() override {
        dialogs_.clear();
        pump();
        setMainSkinRegistry(nullptr);
        setMainGraphicsHost(nullptr);
    }

    // A shown sample dialog, not yet skinned.
    SampleDialog& openDialog(WindowSpec dialogTemplate = SampleDialog::sampleTemplate(100, 80, 300, 200)) {
        dialogs_.push_back(std::make_unique<SampleDialog>(host_, std::move(dialogTemplate)));
        SampleDialog& dialog = *dialogs_.back();
        EXPECT_NE(dialog.create(), 0u);
        // Qt drops a move to where the cursor already is: park it away from
        // every test's windows, so that a test's first move is a real one.
        Mouse(dialog.hwnd()).move(POINT{10, 10});
        pump();
        return dialog;
    }

    // A shown, skinned, active sample dialog.
    SampleDialog& openSkinnedDialog(bool mainFlag = false, const std::string& title = "Sample") {
        SampleDialog& dialog = openDialog();
        titleBar_ = registry_.SkinDialog(dialog.hwnd(), title, mainFlag);
        EXPECT_NE(titleBar_, nullptr);
        setActiveWindow(dialog.hwnd());
        pump();
        return dialog;
    }

    // Paints whatever is invalid now.
    static void paintNow(Hwnd hwnd) {
        pump();
        updateWindow(hwnd);
    }

    int mainWindowObject_ = 0;  // what the host names as the main window object
    GraphicsPlugin plugin_;
    GraphicsHost host_;
    SkinRegistry registry_;
    CTitleBar* titleBar_ = nullptr;
    std::vector<std::unique_ptr<SampleDialog>> dialogs_;
};

}  // namespace corvane::skin_test
