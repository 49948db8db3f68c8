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
#include "tests/dialogs/button_record.h"

namespace corvane::dialogs_test {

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
