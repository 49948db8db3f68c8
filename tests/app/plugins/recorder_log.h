#pragma once
// What the recording graphics plug-in keeps of the host's calls, read by the
// tests through the plug-in's export CorvaneTestRecorderLog.

#include <cstdint>
#include <string>
#include <vector>

#include "graphics_plugin_abi.h"

namespace corvane::app_test {

// One call of an export, in the order the host made them.
struct RecordedCall {
    std::string name;             // the export
    int32_t layoutType = 0;       // LayoutDialog
    std::vector<CvRect> rects;    // LayoutDialog: the rectangles as the host passed them
    CvHandle window = 0;          // SetWindowFont
};

// One DrawButton record as the host filled it.
struct RecordedButton {
    uint8_t pressed = 0;
    uint8_t hot = 0;
    uint8_t focused = 0;
    uint8_t disabled = 0;
    CvRect rect{};
    std::vector<uint32_t> colours;
    uint32_t textColour = 0;
    uint32_t disabledTextColour = 0;
    std::string caption;
    int32_t style = 0;
};

struct RecorderLog {
    std::vector<RecordedCall> calls;
    std::vector<RecordedButton> buttons;
    void clear() {
        calls.clear();
        buttons.clear();
    }
};

using RecorderLogProc = RecorderLog* (*)();

}  // namespace corvane::app_test
