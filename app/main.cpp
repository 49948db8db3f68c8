// Corvane's entry point.

#include <cstdlib>

#include "app/server_app.h"
#include "platform/message_loop.h"

int main() {
    // Without a screen the program runs on Qt's offscreen platform, so the
    // phone server also works on a machine without a desktop.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    platform::initialize();
    corvane::CServerApp app;
    return app.InitInstance();
}
