#pragma once
// Shared by the tests of the option editor and the menu editor: a main
// window of the test's own (a real top-level window that keeps the
// open-dialog list and has a small icon), the real plug-ins found in the
// program folder (Playdeck, Bookmarks, and VetchDraw drawing through a
// binding that records what it was asked), the skin services, and a way to
// drive a dialog that another one opens modally.

#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/control_messages.h"
#include "app/dialogs/edit_option.h"
#include "app/dialogs/menu_editing_host.h"
#include "app/dialogs/remote_prop_dlg.h"
#include "app/skin/graphics_host.h"
#include "app/skin/skin_registry.h"
#include "menu/plugin_loader.h"
#include "platform/common_dialogs.h"
#include "platform/drawing.h"
#include "platform/messaging.h"
#include "tests/dialogs/controls_fixture.h"
#include "tests/skin/recording_plugin.h"
#include "tests/skin/skin_fixture.h"

namespace corvane::dialogs_test {

using skin_test::ButtonCall;
using skin_test::drawRecord;

using skin_test::rectInParent;

inline const GraphicsPlugin& realVetchDraw() { return skin_test::vetchDraw(); }

inline int heightOf(Hwnd hwnd) {
    const RECT rect = getWindowRect(hwnd);
    return rect.bottom - rect.top;
}
inline int widthOf(Hwnd hwnd) {
    const RECT rect = getWindowRect(hwnd);
    return rect.right - rect.left;
}

inline std::pair<int, int> selectionOf(Hwnd field) {
    DWORD start = 0;
    DWORD end = 0;
    sendMessage(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

inline bool isChecked(Hwnd box) { return sendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The main window of the editors' tests. It keeps the open-dialog list as
// WM_DIALOG_OPENED and WM_DIALOG_CLOSED report it, answers WM_GETICON with
// a small icon, and hands every dialog that opens to the test's driver.
class EditorHost : public MenuEditingHost {
public:
    // What a test does with a dialog that has just opened (before its
    // modal loop runs: the driver runs from that loop, as the user would).
    using Driver = std::function<void(platform::Window* dialog)>;

    EditorHost() : plugin_(skin_test::recordingPlugin(realVetchDraw())), graphics_(&mainObject_), skins_(graphics_) {
        graphics_.use(&plugin_);
        plugins_ = loadPlugins(CORVANE_BIN_DIR);
        const std::vector<uint32_t> blue(16 * 16, 0xFF3366CC);
        icon_ = createIconFromPixels(16, 16, blue.data());
        WindowSpec params;
        params.style = WS_POPUP | WS_VISIBLE;
        params.x = 200;
        params.y = 150;
        params.width = 507;
        params.height = 180;
        main_ = createWindow(params, [this](Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            return onMainWindowMessage(hwnd, message, wParam, lParam);
        });
        drawRecord().clear();
    }
    ~EditorHost() override {
        setFileDialogHook({});
        setMessageBoxHook({});
        if (isWindow(main_)) destroyWindow(main_);
        if (icon_ != 0) destroyIcon(icon_);
        pump();
    }
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    Hwnd mainWindowHandle() const override { return main_; }
    MenuList& menuPlugins() override { return plugins_.Menus; }
    bool singleUserMode() const override { return singleUser; }
    SkinRegistry& skins() override { return skins_; }

    bool singleUser = false;

    // The position of the real plug-in of that name; fails the test without it.
    int menuIndexOf(const std::string& name) {
        for (std::size_t i = 0; i < plugins_.Menus.size(); ++i) {
            if (plugins_.Menus[i]->Name == name) return static_cast<int>(i);
        }
        ADD_FAILURE() << "no menu plug-in named " << name << " in " << CORVANE_BIN_DIR << "/Plugins";
        return -1;
    }
    MenuPlugin& menu(int index) { return *plugins_.Menus.at(static_cast<std::size_t>(index)); }
    // A menu made by the test, after the real ones.
    int addMenu(std::unique_ptr<MenuPlugin> menu) {
        plugins_.Menus.push_back(std::move(menu));
        return static_cast<int>(plugins_.Menus.size()) - 1;
    }

    // The next dialog that opens is handed to driver from inside its modal
    // loop. A modal dialog still open after 20 s is cancelled, so that a
    // test that fails to close it fails instead of waiting for ever.
    void whenOpened(Driver driver) { drivers_.push_back(std::move(driver)); }

    const std::vector<platform::Window*>& openDialogs() const { return open_; }
    int registrations() const { return registrations_; }
    int unregistrations() const { return unregistrations_; }
    Hicon smallIcon() const { return icon_; }
    int32_t borderHeight() const { return graphics_.borderHeight(); }
    GraphicsHost& graphics() { return graphics_; }

private:
    LRESULT onMainWindowMessage(Hwnd hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_DIALOG_OPENED: {
            auto* dialog = reinterpret_cast<platform::Window*>(wParam);
            open_.push_back(dialog);
            ++registrations_;
            if (!drivers_.empty()) {
                Driver driver = std::move(drivers_.front());
                drivers_.erase(drivers_.begin());
                QTimer::singleShot(0, &timers_, [this, dialog, driver] {
                    if (isOpen(dialog)) driver(dialog);
                });
            }
            // A modal dialog nobody closes would keep the test waiting.
            auto* modal = dynamic_cast<platform::Dialog*>(dialog);
            if (modal != nullptr && modal->isModal()) {
                QTimer::singleShot(20000, &timers_, [this, dialog, modal] {
                    if (!isOpen(dialog)) return;
                    ADD_FAILURE() << "a modal dialog was left open";
                    modal->endDialog(IDCANCEL);
                });
            }
            return 0;
        }
        case WM_DIALOG_CLOSED:
            open_.erase(std::remove(open_.begin(), open_.end(), reinterpret_cast<platform::Window*>(wParam)), open_.end());
            ++unregistrations_;
            return 0;
        case WM_GETICON:
            return static_cast<LRESULT>(icon_);
        default:
            return defWindowProc(hwnd, message, wParam, lParam);
        }
    }
    bool isOpen(platform::Window* dialog) const { return std::find(open_.begin(), open_.end(), dialog) != open_.end(); }

    QObject timers_;  // the drivers' and watchdogs' timers go with the host
    int mainObject_ = 0;
    GraphicsPlugin plugin_;
    GraphicsHost graphics_;
    SkinRegistry skins_;
    LoadedPlugins plugins_;
    Hwnd main_ = 0;
    Hicon icon_ = 0;
    std::vector<platform::Window*> open_;
    std::vector<Driver> drivers_;
    int registrations_ = 0;
    int unregistrations_ = 0;
};

// A test of one kind of editor on the real Playdeck and Bookmarks menus.
template <typename Editor>
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        playdeck = host.menuIndexOf("Playdeck");
        bookmarks = host.menuIndexOf("Bookmarks");
        ASSERT_GE(playdeck, 0);
        ASSERT_GE(bookmarks, 0);
    }
    void TearDown() override {
        if (editor != nullptr && editor->hwnd() != 0) editor->destroy();
        editor.reset();
        pump();
    }

    // Creates a dialog of the given kind over the main window and shows it
    // without a modal loop, the mouse parked away from its controls.
    template <typename Dialog, typename... Args>
    Dialog& show(Args&&... args) {
        auto dialog = std::make_unique<Dialog>(host, std::forward<Args>(args)..., host.mainWindowHandle());
        Dialog& made = *dialog;
        editor = std::move(dialog);
        EXPECT_NE(made.create(host.mainWindowHandle()), 0u);
        Mouse(made.hwnd()).park();
        pump();
        return made;
    }

    EditorHost host;
    int playdeck = -1;
    int bookmarks = -1;
    std::unique_ptr<Editor> editor;  // the one the test shows without a modal loop
};

// A stored bookmark added to the Bookmarks menu as the settings file would
// bring it back: from the template, with its own name and address.
inline OptionRecord& addBookmark(MenuPlugin& bookmarks, const std::string& name, const std::string& address) {
    OptionRecord* added = addUserOption(bookmarks, "");
    setText(added->Name, name);
    setText(added->Value, address);
    return *added;
}

// The last button paint the dialog's WM_DRAWITEM asked the graphics plug-in
// for, for the button with that control id (drawn into a scratch bitmap).
inline ButtonCall drawnLook(Hwnd dialog, int id) {
    const Hwnd button = getDlgItem(dialog, id);
    EXPECT_NE(button, 0u) << "no control " << id;
    const Hdc screen = getDC(dialog);
    const Hdc memory = createCompatibleDc(screen);
    const Hbitmap bitmap = createCompatibleBitmap(screen, 60, 30);
    const Hgdiobj old = selectObject(memory, bitmap);
    DrawItemInfo item;
    item.ctlType = ODT_BUTTON;
    item.ctlId = static_cast<UINT>(id);
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = button;
    item.hdc = memory;
    item.rcItem = RECT{0, 0, 60, 30};
    drawRecord().clear();
    sendMessage(dialog, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
    selectObject(memory, old);
    deleteObject(bitmap);
    deleteDc(memory);
    releaseDC(dialog, screen);
    EXPECT_EQ(drawRecord().buttons.size(), 1u) << "control " << id << " was not drawn once";
    return drawRecord().buttons.empty() ? ButtonCall{} : drawRecord().buttons.back();
}

}  // namespace corvane::dialogs_test
