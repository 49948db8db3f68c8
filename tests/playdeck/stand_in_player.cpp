// A stand-in for the media player, run as a separate process: one top-level
// window that records every command it gets, so tests can see what the
// Playdeck plug-in sent. Configured by the environment, because the plug-in
// starts it with nothing but its parameters:
//   PLAYDECK_STAND_IN_RECORD  file the stand-in appends its lines to (required)
//   PLAYDECK_STAND_IN_TITLE   window title (default "Windows Playdeck"; may be empty)
//   PLAYDECK_STAND_IN_CLASS   window class name (default none)
//   PLAYDECK_STAND_IN_DELAY_MS  how long to wait before showing the window (default 0)
// Started under the name mplayer2.exe it plays the older player: title "Playdeck 2".
// Lines: "start <pid> <argument count> [<argument>]...", "ready",
// "command <wParam> <lParam>", "registered <message> <wParam> <lParam>",
// "close". It ends on WM_CLOSE, and by itself
// after two minutes so that no test leaves it behind.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/find_window.h"
#include "platform/gui.h"
#include "platform/message_loop.h"
#include "platform/messaging.h"

namespace {

constexpr unsigned kLifetimeSeconds = 120;

std::string recordPath;

void record(const std::string& line) {
    std::ofstream(recordPath, std::ios::app) << line << '\n';
}

std::string variable(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    alarm(kLifetimeSeconds);
    recordPath = variable("PLAYDECK_STAND_IN_RECORD", "");
    if (recordPath.empty()) {
        std::fprintf(stderr, "stand-in player: PLAYDECK_STAND_IN_RECORD is not set\n");
        return 2;
    }
    std::string start = "start " + std::to_string(getpid()) + " " + std::to_string(argc - 1);
    for (int i = 1; i < argc; ++i) start += std::string(" [") + argv[i] + "]";
    record(start);

    std::string title = variable("PLAYDECK_STAND_IN_TITLE", "Windows Playdeck");
    if (endsWith(argv[0], "mplayer2.exe")) title = "Playdeck 2";
    const std::string className = variable("PLAYDECK_STAND_IN_CLASS", "");
    // A player that takes its time to show its window.
    usleep(static_cast<useconds_t>(std::atoi(variable("PLAYDECK_STAND_IN_DELAY_MS", "0").c_str())) * 1000);

    platform::initializeGui(argc, argv);
    platform::WindowSpec params;
    params.text = title;
    params.style = platform::WS_OVERLAPPED | platform::WS_CAPTION;
    params.width = 200;
    params.height = 80;
    const platform::Hwnd window =
        platform::createWindow(params, [](platform::Hwnd hwnd, platform::UINT message, platform::WPARAM wParam,
                                        platform::LPARAM lParam) -> platform::LRESULT {
            if (message >= 0xC000 && message <= 0xFFFF) {  // a registered message, such as a broadcast
                record("registered " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                       std::to_string(lParam));
                return 0;
            }
            if (message == platform::WM_COMMAND) {
                record("command " + std::to_string(wParam) + " " + std::to_string(lParam));
                return static_cast<platform::LRESULT>(wParam) + 1;  // an answer the sender can check
            }
            if (message == platform::WM_CLOSE) {
                record("close");
                platform::destroyWindow(hwnd);
                platform::postQuitMessage(0);
                return 0;
            }
            return platform::defWindowProc(hwnd, message, wParam, lParam);
        });
    if (window == 0) {
        record("no window");
        return 1;
    }
    if (!className.empty()) platform::setWindowClassName(window, className);
    std::string error;
    if (!platform::startWindowService(&error)) {
        record("no service: " + error);
        return 1;
    }
    record("ready");
    const int code = platform::runMessageLoop();
    platform::stopWindowService();
    return code;
}
