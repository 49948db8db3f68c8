// Corvane's entry point.

#include <cstdlib>

#include "app/server_app.h"

int main(int argc, char** argv) {
    // Qt's own event dispatcher serves a loop of many short-lived sockets with
    // less work per wake-up than the GLib one; a user's choice still wins.
    setenv("QT_NO_GLIB", "1", 0);
    corvane::CServerApp app(argc, argv);
    return app.InitInstance();
}
