/*
 * Gives drawing tests a freshly loaded plugin and the means to check its output pixel by pixel.
 * SetUp loads the library, looks up its entry points and then binds the gradient fill, an order
 * that matters because binding goes through one of those entry points. A test builds a Canvas and
 * a Colours list, joins them in a record with button(), passes it to drawButton and reads the
 * result back with at() or boxOf(). The record holds only a handle and pointers, so canvas and
 * list must outlive it.
 */
#pragma once
// The built VetchDraw library, loaded for one test and bound as the program
// binds it (the host's gradient fill), and a memory context to draw into.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/skin/gradient_fill.h"
#include "graphics_plugin_abi.h"
#include "platform/drawing.h"
#include "platform/dynamic_library.h"

namespace corvane::vetchdraw_test {

using platform::COLORREF;

inline constexpr COLORREF kWhite = 0x00FFFFFF;
inline constexpr COLORREF kBlack = 0x00000000;

// The channels come back as signed int so that differences such as red(a) - red(b) can go below
// zero before std::abs; unsigned values would wrap.
inline int red(COLORREF c) { return static_cast<int>(c & 0xFF); }
inline int green(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int blue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// The largest difference of one channel between two colours.
inline int colourDistance(COLORREF a, COLORREF b) {
    // Takes the largest channel and not the sum: 0x00800080 against 0x007E0081 differs by 2 in
    // blue and 1 in red, which gives 2.
    return std::max({std::abs(red(a) - red(b)), std::abs(green(a) - green(b)), std::abs(blue(a) - blue(b))});
}

// A memory context with a bitmap of its own.
class Canvas {
public:
    Canvas(int width, int height, COLORREF background = kWhite)
        : width_(width), height_(height), dc_(platform::createCompatibleDc(0)),
          bitmap_(platform::createCompatibleBitmap(dc_, width, height)) {
        // The bitmap that was selected before is kept, since the destructor has to put it back.
        previous_ = platform::selectObject(dc_, bitmap_);
        clear(background);
    }
    ~Canvas() {
        // The order matters: a bitmap cannot be deleted while it is selected into a context, so
        // the old one goes back first.
        platform::selectObject(dc_, previous_);
        platform::deleteDc(dc_);
        platform::deleteObject(bitmap_);
    }
    // A copy would share the handles, and both destructors would delete them.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    platform::Hdc dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void clear(COLORREF colour) {
        const platform::RECT all{0, 0, width_, height_};
        platform::fillSolidRect(dc_, &all, colour);
    }

    COLORREF at(int x, int y) const { return platform::getPixel(dc_, x, y); }

    // The bounding box [left, right) x [top, bottom) of the pixels that pass, and their count.
    struct Box {
        int left = 0, top = 0, right = 0, bottom = 0, count = 0;
    };
    template <typename Pred>
    Box boxOf(Pred pass, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
        // A negative right or bottom stands for the canvas's full extent, so boxOf(pass) scans the
        // whole bitmap.
        if (x1 < 0) x1 = width_;
        if (y1 < 0) y1 = height_;
        Box box;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (!pass(at(x, y))) continue;
                // The first hit sets the box to that single pixel, as the zeros it starts with
                // would pin left and top to 0. Without a hit the box stays all zeros, so callers
                // look at count before trusting the edges.
                if (box.count == 0) box = Box{x, y, x + 1, y + 1, 0};
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
                ++box.count;
            }
        }
        return box;
    }

private:
    int width_;
    int height_;
    // Must stay declared before bitmap_: members are initialised in this order, and the bitmap is
    // created from the context.
    platform::Hdc dc_;
    platform::Hbitmap bitmap_;
    platform::Hgdiobj previous_ = 0;
};

// A colour list that owns its values.
struct Colours {
    explicit Colours(std::vector<uint32_t> values) : values(std::move(values)) {
        // The list points into this object's own vector, so the vector must not grow afterwards,
        // and a copied Colours would still point at the original's values.
        list.data = this->values.empty() ? nullptr : this->values.data();
        list.count = static_cast<int32_t>(this->values.size());
    }
    std::vector<uint32_t> values;
    ColourList list{};
};

class VetchDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = platform::loadLibrary(VETCHDRAW_PLUGIN_PATH);
        // A failed ASSERT here ends SetUp and the test body is skipped; TearDown still runs and
        // finds a null library_.
        ASSERT_NE(library_, nullptr) << platform::lastLibraryError();
        initializeGraphics = find<InitializeGraphicsProc>("InitializeGraphics");
        drawButton = find<DrawButtonProc>("DrawButton");
        drawTitleBar = find<DrawTitleBarProc>("DrawTitleBar");
        drawSystemMenu = find<DrawSystemMenuProc>("DrawSystemMenu");
        drawFrame = find<DrawFrameProc>("DrawFrame");
        setWindowFont = find<SetWindowFontProc>("SetWindowFont");
        putBorder = find<PutBorderProc>("PutBorder");
        bind(&hostGradientFill);
    }

    void TearDown() override { unload(); }

    void unload() {
        if (library_ != nullptr) platform::unloadLibrary(library_);
        // Cleared so that TearDown does nothing after a test has unloaded the library itself. The
        // entry points keep their old values and must not be called after that.
        library_ = nullptr;
    }

    // InitializeGraphics as the host calls it, with the given gradient fill.
    void bind(GradientFillProc gradient) {
        // The structure is gone when bind returns, while bindingObject_ lives as long as the
        // fixture. A null gradient is passed on as it is.
        GraphicsHostInfo host{&bindingObject_, gradient};
        initializeGraphics(&host);
    }

    template <typename Proc>
    Proc find(const char* name) {
        const auto proc = platform::findExportAs<Proc>(library_, name);
        // A missing export is reported by name without stopping, so the remaining lookups still
        // run.
        EXPECT_NE(proc, nullptr) << name;
        return proc;
    }

    // A button record over (0, 0, width, height) of the canvas: style 2, no
    // caption, black text, grey disabled text.
    static ButtonDrawInfo button(const Canvas& canvas, Colours& colours, int32_t style, int width, int height) {
        // The braces zero the fields not set below, so a button starts enabled, unpressed,
        // unfocused, not hot and without an icon.
        ButtonDrawInfo info{};
        info.rect = CvRect{0, 0, width, height};
        info.dc = canvas.dc();
        info.colours = &colours.list;
        info.textColour = kBlack;
        info.disabledTextColour = platform::getSysColor(platform::COLOR_GRAYTEXT);
        info.caption = "";
        info.style = style;
        return info;
    }

    using PutBorderProc = void (*)(const char* path, FrameDrawInfo* info);

    InitializeGraphicsProc initializeGraphics = nullptr;
    DrawButtonProc drawButton = nullptr;
    DrawTitleBarProc drawTitleBar = nullptr;
    DrawSystemMenuProc drawSystemMenu = nullptr;
    DrawFrameProc drawFrame = nullptr;
    SetWindowFontProc setWindowFont = nullptr;
    PutBorderProc putBorder = nullptr;

private:
    platform::LibraryHandle library_ = nullptr;
    int bindingObject_ = 0;
};

}  // namespace corvane::vetchdraw_test
