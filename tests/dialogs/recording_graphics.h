#pragma once
// A graphics plug-in binding whose DrawButton keeps a copy of every record
// it is handed and paints the button in its first colour (so a test can see
// that the paint reached the screen), registered as the main window's
// graphics host for the lifetime of a RecordingGraphics object.

#include <cstdint>
#include <string>
#include <vector>

#include "app/skin/graphics_host.h"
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
    // The context's top-left pixel before this paint drew anything.
    uint32_t pixelBefore = 0;
};

// The binding that records; a plug-in may overwrite colour 0, and this one
// does after it painted, to show that callers rebuild the list every paint.
class RecordingGraphics {
public:
    static constexpr uint32_t kOverwrittenColour = 0x123456;

    RecordingGraphics();
    ~RecordingGraphics();
    RecordingGraphics(const RecordingGraphics&) = delete;
    RecordingGraphics& operator=(const RecordingGraphics&) = delete;

    const std::vector<ButtonRecord>& buttons() const;
    void clear();

private:
    GraphicsPlugin plugin_;
    GraphicsHost host_;
    GraphicsHost* previous_;
};

}  // namespace corvane::dialogs_test
