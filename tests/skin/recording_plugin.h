#pragma once
// A graphics plug-in binding that passes every drawing call on to the real
// VetchDraw and keeps a record of what the host asked it to draw.

#include <cstdint>
#include <string>
#include <vector>

#include "menu/plugin_bindings.h"

namespace corvane::skin_test {

struct TitleBarCall {
    std::string title;
    int active = 0;
    int hot = 0;
    CvRect rect{};
};

struct ButtonCall {
    std::string caption;
    int style = 0;
    int pressed = 0;
    int hot = 0;
    int focused = 0;
    int disabled = 0;
    std::vector<uint32_t> colours;
    uint32_t textColour = 0;
    uint32_t disabledTextColour = 0;
    CvRect rect{};
};

struct FrameCall {
    int piece = 0;
    int corner = 0;
    CvRect rect{};
};

struct DrawRecord {
    std::vector<TitleBarCall> titleBars;
    std::vector<ButtonCall> buttons;
    std::vector<FrameCall> frames;
    int systemMenus = 0;
    CvHandle lastSystemMenuIcon = 0;
    void clear() { *this = DrawRecord{}; }
};

// What the recording binding has been asked since the last clear().
DrawRecord& drawRecord();

// A binding like real (same exports present or absent), whose four drawing
// exports record each call before passing it on. One real binding at a time.
GraphicsPlugin recordingPlugin(const GraphicsPlugin& real);

}  // namespace corvane::skin_test
