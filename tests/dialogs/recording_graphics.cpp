/*
 * Puts a plug-in in front of the main window that logs each button it is told to draw. The log is
 * one static list shared by all RecordingGraphics objects, because recordButton is a free function
 * that receives only the draw info. Constructing an object empties that list and installs its
 * host; destroying it puts the earlier host back.
 */
#include "tests/dialogs/recording_graphics.h"

#include "platform/drawing.h"

namespace corvane::dialogs_test {

namespace {

std::vector<ButtonRecord>& records() {
    static std::vector<ButtonRecord> list;
    return list;
}

void recordButton(ButtonDrawInfo* info) {
    ButtonRecord record = buttonRecordOf(*info);
    // Has to be read before the fill below, which paints over this corner.
    record.pixelBefore = platform::getPixel(info->dc, info->rect.left, info->rect.top);
    records().push_back(record);
    if (!record.colours.empty()) {
        const platform::RECT rect{info->rect.left, info->rect.top, info->rect.right, info->rect.bottom};
        platform::fillSolidRect(info->dc, &rect, record.colours[0]);
        info->colours->data[0] = RecordingGraphics::kOverwrittenColour;
    }
}

}  // namespace

RecordingGraphics::RecordingGraphics() : previous_(mainGraphicsHost()) {
    plugin_.Name = "Recording";
    plugin_.DrawButton = &recordButton;
    host_.use(&plugin_);
    records().clear();
    setMainGraphicsHost(&host_);
}

RecordingGraphics::~RecordingGraphics() { setMainGraphicsHost(previous_); }

const std::vector<ButtonRecord>& RecordingGraphics::buttons() const { return records(); }

void RecordingGraphics::clear() { records().clear(); }

}  // namespace corvane::dialogs_test
