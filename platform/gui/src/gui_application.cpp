// Setting up the GUI half: the Qt GUI application object first, then the
// message core on the same thread (the WinMain of a program with windows).

#include <QApplication>

#include <cstdlib>
#include <stdexcept>

#include "gui_state.h"
#include "platform/gui.h"
#include "platform/message_loop.h"

namespace platform {

void initializeGui(int& argc, char** argv) {
    QCoreApplication* existing = QCoreApplication::instance();
    if (existing == nullptr) {
        // Without a screen the program runs on the offscreen platform, so
        // the phone server also works on a machine without a desktop.
        if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        }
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
