// The player bridge: plays the part of the media player the Playdeck
// plug-in drives. It shows the player's top-level window "Windows Playdeck",
// answers the player's menu commands and its closing message by driving the
// desktop's media player over MPRIS, and with a playlist as its parameter
// asks that player to open it.

#include <QDBusConnection>
#include <QDBusError>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>
#include <string>

#include "mpris_player.h"
#include "platform/find_window.h"
#include "platform/gui.h"
#include "platform/message_loop.h"
#include "platform/messaging.h"
#include "platform/shell_execute.h"

namespace {

using corvane::playdeck::MprisPlayer;

constexpr const char* kTitle = "Windows Playdeck";
constexpr platform::WPARAM kNextTrack = 32811;
constexpr platform::WPARAM kPreviousTrack = 32810;
constexpr platform::WPARAM kVolumeUp = 32815;
constexpr platform::WPARAM kVolumeDown = 32816;
constexpr platform::WPARAM kPlayPause = 32808;
constexpr platform::WPARAM kStop = 32809;
// One volume step of the player's keys: a tenth of the whole range.
constexpr double kVolumeStep = 0.1;

void say(const std::string& text) { std::fprintf(stderr, "playdeck-bridge: %s\n", text.c_str()); }

bool carryOut(const MprisPlayer& player, platform::WPARAM command) {
    switch (command) {
        case kNextTrack: return player.call(QStringLiteral("Next"));
        case kPreviousTrack: return player.call(QStringLiteral("Previous"));
        case kVolumeUp: return player.changeVolume(kVolumeStep);
        case kVolumeDown: return player.changeVolume(-kVolumeStep);
        case kPlayPause: return player.call(QStringLiteral("PlayPause"));
        case kStop: return player.call(QStringLiteral("Stop"));
        default: return false;
    }
}

void reportMissingPlayer(const MprisPlayer& player) {
    if (player.choose().isEmpty()) say("no MPRIS media player on the session bus");
}

void openPlaylist(const MprisPlayer& player, const std::string& path) {
    const QString local = QFileInfo(QString::fromStdString(platform::mapWindowsPath(path))).absoluteFilePath();
    if (!player.openUri(QString::fromLatin1(QUrl::fromLocalFile(local).toEncoded()))) {
        reportMissingPlayer(player);
        say("could not open " + local.toStdString());
    }
}

}  // namespace

int main(int argc, char** argv) {
    platform::initializeGui(argc, argv);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) say("no session bus: " + bus.lastError().message().toStdString());
    const MprisPlayer player(bus);
    const std::string playlist = argc > 1 ? argv[1] : "";

    // Started again while it runs (a playlist picked on the phone): the
    // player gets the playlist, and the running bridge keeps the window.
    if (platform::findWindow(nullptr, kTitle) != 0) {
        if (!playlist.empty()) openPlaylist(player, playlist);
        return 0;
    }

    platform::WindowSpec params;
    params.text = kTitle;
    params.style = platform::WS_OVERLAPPED | platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_VISIBLE;
    params.width = 240;
    params.height = 60;
    const platform::Hwnd window = platform::createWindow(
        params, [&player](platform::Hwnd hwnd, platform::UINT message, platform::WPARAM wParam,
                        platform::LPARAM lParam) -> platform::LRESULT {
            if (message == platform::WM_COMMAND && lParam == 0) {
                if (!carryOut(player, wParam & 0xFFFF)) reportMissingPlayer(player);
                return 0;
            }
            if (message == platform::WM_CLOSE) {
                player.quit();
                platform::destroyWindow(hwnd);
                platform::postQuitMessage(0);
                return 0;
            }
            return platform::defWindowProc(hwnd, message, wParam, lParam);
        });
    if (window == 0) {
        say("cannot create the player window");
        return 1;
    }
    platform::setWindowClassName(window, kTitle);
    std::string error;
    if (!platform::startWindowService(&error)) {
        say("the phone cannot reach this window: " + error);
        return 1;
    }
    // Without a player the window stays, so the phone still sees a running
    // player; commands then reach whichever player appears later.
    reportMissingPlayer(player);
    if (!playlist.empty()) openPlaylist(player, playlist);
    const int code = platform::runMessageLoop();
    platform::stopWindowService();
    return code;
}
