// Setting up the GUI half: the Qt GUI application object first, then the
// message core on the same thread (the WinMain of a program with windows).

#include <QApplication>

#include <cstdlib>
#include <stdexcept>

#include "gui_state.h"
#include "platform/gui.h"
#include "platform/message_loop.h"

namespace platform {

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

void initializeGui(int& argc, char** argv) {
    QCoreApplication* existing = QCoreApplication::instance();
    if (existing == nullptr) {
        // Without a screen the program runs on the offscreen platform, so
        // the phone server also works on a machine without a desktop. A
        // display that is named but cannot be reached (a stale DISPLAY in a
        // remote shell) must not end the server either: the offscreen
        // platform is tried after the real one. A platform the user chose
        // stands as chosen.
        const bool x11 = isSet("DISPLAY");
        const bool wayland = isSet("WAYLAND_DISPLAY");
        const char* platforms = wayland ? "wayland;xcb;offscreen" : x11 ? "xcb;offscreen" : "offscreen";
        if (!isSet("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", platforms, 1);
        new QApplication(argc, argv);  // lives as long as the process
        // The program ends by its own quit message, not when a window closes.
        QApplication::setQuitOnLastWindowClosed(false);
    } else if (qobject_cast<QApplication*>(existing) == nullptr) {
        throw std::logic_error("platform::initializeGui needs a GUI application, but a non-GUI one exists");
    }
    initialize();
    detail::installGuiHooks();
}

}  // namespace platform
