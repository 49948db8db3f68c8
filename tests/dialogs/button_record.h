#pragma once
// A copy of what a window handed a graphics plug-in's DrawButton, for tests
// that record the calls.

#include <cstdint>
#include <string>
#include <vector>

#include "graphics_plugin_abi.h"

namespace corvane::dialogs_test {

struct ButtonRecord {
    uint8_t pressed = 0;
    uint8_t hot = 0;
    uint8_t focused = 0;
    uint8_t disabled = 0;
    CvRect rect{};
    CvHandle dc = 0;
    std::vector<uint32_t> colours;
    uint32_t textColour = 0;
    uint32_t disabledTextColour = 0;
    std::string caption;
    int32_t style = 0;
    CvHandle icon = 0;
    // The context's top-left pixel before this paint drew anything (when the recorder looks).
    uint32_t pixelBefore = 0;
};

// The record's fields as they were when the plug-in got it.
inline ButtonRecord buttonRecordOf(const ButtonDrawInfo& info) {
    ButtonRecord record;
    record.pressed = info.pressed;
    record.hot = info.hot;
    record.focused = info.focused;
    record.disabled = info.disabled;
    record.rect = info.rect;
    record.dc = info.dc;
    if (info.colours != nullptr && info.colours->data != nullptr) {
        record.colours.assign(info.colours->data, info.colours->data + info.colours->count);
    }
    record.textColour = info.textColour;
    record.disabledTextColour = info.disabledTextColour;
    record.caption = info.caption != nullptr ? info.caption : "";
    record.style = info.style;
    record.icon = info.icon;
    return record;
}

}  // namespace corvane::dialogs_test
