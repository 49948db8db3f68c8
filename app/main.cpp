// Corvane's entry point.

#include "app/server_app.h"
#include "platform/gui.h"

int main(int argc, char** argv) {
    // Without a screen this chooses Qt's offscreen platform, so the phone
    // server also works on a machine without a desktop.
    platform::initializeGui(argc, argv);
    corvane::CServerApp app;
    return app.InitInstance();
}
