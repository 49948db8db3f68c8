#pragma once
// What the recording graphics plug-in keeps of the host's calls, read by the
// tests through the plug-in's export CorvaneTestRecorderLog.

#include <cstdint>
#include <string>
#include <vector>

#include "graphics_plugin_abi.h"
#include "tests/dialogs/button_record.h"

namespace corvane::app_test {

// One call of an export, in the order the host made them.
struct RecordedCall {
    std::string name;             // the export
    int32_t layoutType = 0;       // LayoutDialog
    std::vector<CvRect> rects;    // LayoutDialog: the rectangles as the host passed them
    CvHandle window = 0;          // SetWindowFont
};

// DrawButton records as the host filled them.
using RecordedButton = dialogs_test::ButtonRecord;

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
