// Measures texts in the window font of a graphics plug-in, on whatever Qt
// platform the environment chooses: the desktop's X server, or the offscreen
// platform the window checks run on. On stdout the platform's name, then one
// line per text with its width and height in pixels, so that the two can be
// compared.
//
//   font_probe PLUGIN TEXT...

#include <QGuiApplication>

#include <cstdio>
#include <string>

#include "graphics_plugin_abi.h"
#include "platform/drawing.h"
#include "platform/dynamic_library.h"
#include "platform/gui.h"
#include "platform/messaging.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PLUGIN TEXT...\n", argv[0]);
        return 2;
    }
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    platform::initializeGui(qtArgc, qtArgv);
    std::printf("platform %s\n", QGuiApplication::platformName().toStdString().c_str());

    const platform::LibraryHandle plugin = platform::loadLibrary(argv[1]);
    const auto setWindowFont = platform::findExportAs<SetWindowFontProc>(plugin, "SetWindowFont");
    if (setWindowFont == nullptr) {
        std::fprintf(stderr, "%s: no SetWindowFont in %s\n", argv[0], argv[1]);
        return 1;
    }
    platform::WindowSpec params;
    params.style = platform::WS_POPUP;
    const platform::Hwnd scratch = platform::createWindow(
        params, [](platform::Hwnd hwnd, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
            return platform::defWindowProc(hwnd, message, wParam, lParam);
        });
    setWindowFont(static_cast<CvHandle>(scratch));
    const auto font = static_cast<platform::Hfont>(platform::sendMessage(scratch, platform::WM_GETFONT, 0, 0));

    const platform::Hdc dc = platform::createCompatibleDc(0);
    platform::selectObject(dc, font);
    for (int i = 2; i < argc; ++i) {
        platform::SIZE size{};
        platform::getTextExtentPoint32(dc, argv[i], -1, &size);
        std::printf("%d x %d %s\n", static_cast<int>(size.cx), static_cast<int>(size.cy), argv[i]);
    }
    platform::deleteDc(dc);
    platform::destroyWindow(scratch);
    return 0;
}
