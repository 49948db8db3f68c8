// Corvane's entry point.

#include <cstdlib>

#include "app/server_app.h"
#include "platform/gui.h"

int main(int argc, char** argv) {
    // Qt's own event dispatcher serves a loop of many short-lived sockets with
    // less work per wake-up than the GLib one; a user's choice still wins.
    setenv("QT_NO_GLIB", "1", 0);
    // Without a screen this chooses Qt's offscreen platform, so the phone
    // server also works on a machine without a desktop.
    platform::initializeGui(argc, argv);
    corvane::CServerApp app;
    return app.InitInstance();
}
