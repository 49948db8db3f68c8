// The custom controls painted by the real VetchDraw, found the way the
// program finds it, in a window saved as a PNG for people to look at.

#include <filesystem>
#include <map>
#include <memory>

#include "app/dialogs/control_messages.h"
#include "app/dialogs/custom_button.h"
#include "app/dialogs/custom_edit.h"
#include "app/dialogs/custom_list.h"
#include "app/skin/gradient_fill.h"
#include "app/skin/graphics_host.h"
#include "menu/plugin_loader.h"
#include "tests/dialogs/controls_fixture.h"

namespace corvane::dialogs_test {
namespace {

// One parent window holds four buttons, an edit field and a list, and every button or row is drawn
// when its WM_DRAWITEM reaches the parent's reaction, which passes it on to the graphics host in
// use. The plug-in is loaded once into a function static, and a scoped wrapper makes it the main
// host for the length of the test. The test first fixes the mouse and the focus, then forces the
// pending paints, checks a few pixels and only then saves the picture.
GraphicsPlugin* vetchDraw() {
    static LoadedPlugins plugins = loadPlugins(CORVANE_BIN_DIR, PluginHost{hostGradientFill, {}});
    // A negative index means that no graphics plug-in is active. It has to be caught before the
    // cast, which would turn -1 into a huge index.
    if (plugins.ActiveGraphics < 0) return nullptr;
    return plugins.Graphics[static_cast<std::size_t>(plugins.ActiveGraphics)].get();
}

// The main window's forwarding operations with VetchDraw in use, for one test.
class VetchDrawHost {
public:
    // The former host is read in the initialiser list, before the body installs host_, so the
    // destructor can put it back.
    explicit VetchDrawHost(GraphicsPlugin* plugin) : previous_(mainGraphicsHost()) {
        host_.use(plugin);
        setMainGraphicsHost(&host_);
    }
    // This body runs before host_ is destroyed, so the main host never points at a dead member.
    ~VetchDrawHost() { setMainGraphicsHost(previous_); }
    VetchDrawHost(const VetchDrawHost&) = delete;
    VetchDrawHost& operator=(const VetchDrawHost&) = delete;

private:
    GraphicsHost host_;
    GraphicsHost* previous_;
};

struct SampleButton {
    int id;
    const char* caption;
    int32_t style;
    // The lowest byte is red, so 0xCCCCFF is a light red and 0x3333FF a strong one.
    uint32_t light;
    uint32_t strong;
    uint32_t textColour;
    RECT rect;
};

const std::vector<SampleButton>& sampleButtons() {
    static const std::vector<SampleButton> buttons{
        {1, "&OK", CV_BUTTON_TEXT, 0xCCFFCC, 0x33FF33, 0, RECT{10, 150, 100, 180}},
        {2, "&Cancel", CV_BUTTON_TEXT, 0xCCCCFF, 0x3333FF, 0, RECT{110, 150, 200, 180}},
        {3, "&Apply", CV_BUTTON_TEXT, 0xFFCCCC, 0xFF3333, 0, RECT{210, 150, 300, 180}},
        {4, "Empty <EMPTY>", CV_BUTTON_TEXT, 0x333333, 0x666666, 0xFFFFFF, RECT{10, 190, 300, 220}},
    };
    return buttons;
}

TEST(ControlsWithVetchDraw, ButtonsEditAndListPaintThroughTheRealPlugin) {
    GraphicsPlugin* plugin = vetchDraw();
    ASSERT_NE(plugin, nullptr) << "VetchDraw was not found in " << CORVANE_BIN_DIR << "/Plugins";
    ASSERT_NE(plugin->DrawButton, nullptr);
    VetchDrawHost host(plugin);

    TestParent parent(40, 40, 310, 230);
    std::map<int, std::unique_ptr<CCustomButton>> buttons;
    const std::vector<std::string> rows{"alice", "bob", "<NEW USER>"};
    // The reaction holds rows by reference and is called whenever a control needs drawing or a
    // row's text.
    parent.react([&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (message == WM_DRAWITEM) {
            const auto& item = *reinterpret_cast<const DrawItemInfo*>(lParam);
            // The list gets the first look at every item. When it returns false the item belongs
            // to a button and is matched by control id below.
            if (CCustomList::reflectDrawItem(item)) return true;
            for (const SampleButton& sample : sampleButtons()) {
                if (static_cast<int>(item.ctlId) != sample.id) continue;
                const CCustomButton* button = CCustomButton::fromHandle(item.hwndItem);
                ButtonLook look{sample.caption, sample.style,
                                buttonColours(sample.light, sample.strong, button != nullptr && button->hover()),
                                sample.textColour, 0, true};
                paintCustomButton(item, look);
            }
            result = 1;
            return true;
        }
        // Here wParam points at the string to fill and lParam is the row's index. An index past
        // the three rows makes at() throw.
        if (message == WM_ROW_TEXT_WANTED) {
            *reinterpret_cast<std::string*>(wParam) = rows.at(static_cast<std::size_t>(lParam));
            return true;
        }
        return false;
    });
    for (const SampleButton& sample : sampleButtons()) {
        auto button = std::make_unique<CCustomButton>();
        ASSERT_NE(button->create(sample.caption, CCustomButton::kDialogStyle, sample.rect, parent.hwnd(), sample.id), 0u);
        buttons[sample.id] = std::move(button);
    }
    CCustomEdit field;
    ASSERT_NE(field.create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{10, 10, 300, 32}, parent.hwnd(), 103, "12345"), 0u);
    CCustomList list;
    ASSERT_NE(list.create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT,
                          WS_EX_CLIENTEDGE, RECT{10, 42, 300, 140}, parent.hwnd(), 1041),
              0u);
    // The rows are added without text, because the list asks the parent for it while drawing.
    for (std::size_t i = 0; i < rows.size(); ++i) sendMessage(list.hwnd(), LB_ADDSTRING, 0, 0);
    sendMessage(list.hwnd(), LB_SETCURSEL, 1, 0);

    // The OK button hot (a gradient), the field focused.
    Mouse mouse(parent.hwnd());
    mouse.park();
    mouse.move(centreOf(buttons[1]->hwnd()));
    // The focus goes to the field so that no button is focused when its pixels are read.
    setFocus(field.hwnd());
    pump();
    // Painting is forced now, since the pixels below are read straight from the windows.
    for (auto& [id, button] : buttons) updateWindow(button->hwnd());
    updateWindow(list.hwnd());

    // An unfocused, unpressed one-colour button: VetchDraw fills inside its two-pixel face.
    const Hdc dc = getDC(buttons[2]->hwnd());
    EXPECT_EQ(getPixel(dc, 3, 3), 0xCCCCFFu);
    releaseDC(buttons[2]->hwnd(), dc);
    // The hot one runs from its light colour on the left towards the strong one.
    const Hdc hot = getDC(buttons[1]->hwnd());
    EXPECT_EQ(getPixel(hot, 1, 3), 0xCCFFCCu);
    // The button is 90 pixels wide, so x = 85 lies near its right end. Only a difference from the
    // light colour is checked, not an exact shade.
    EXPECT_NE(getPixel(hot, 85, 3), 0xCCFFCCu);
    releaseDC(buttons[1]->hwnd(), hot);

    std::filesystem::create_directories(CORVANE_SCREENSHOT_DIR);
    const std::string path = std::string(CORVANE_SCREENSHOT_DIR) + "/custom_controls.png";
    EXPECT_TRUE(renderWindowToPng(parent.hwnd(), path));
    EXPECT_GT(std::filesystem::file_size(path), 0u);

    // The controls go while the parent and the rows its reaction refers to still exist.
    for (auto& [id, button] : buttons) button->destroy();
    field.destroy();
    list.destroy();
}

}  // namespace
}  // namespace corvane::dialogs_test
