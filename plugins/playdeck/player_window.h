#pragma once
// The outside player as the plug-in sees it: its top-level window, found
// afresh at every call, the commands it understands and its two programs.

#include <vector>

#include "platform/message_types.h"
#include "platform/reply_hold.h"

namespace corvane::playdeck {

// The player's fixed names and numbers.
inline constexpr const char* kPlayerTitle = "Windows Playdeck";
inline constexpr const char* kOlderPlayerClass = "Playdeck 2";
inline constexpr const char* kOlderPlayerTitle = "Playdeck 2";
inline constexpr const char* kPlayerProgram = "C:\\Program Files\\Windows Playdeck\\wmplayer.exe";
inline constexpr const char* kOlderPlayerProgram = "C:\\Program Files\\Windows Playdeck\\mplayer2.exe";

inline constexpr platform::WPARAM kNextTrack = 32811;
inline constexpr platform::WPARAM kPreviousTrack = 32810;
inline constexpr platform::WPARAM kVolumeUp = 32815;
inline constexpr platform::WPARAM kVolumeDown = 32816;
inline constexpr platform::WPARAM kPlayPause = 32808;
inline constexpr platform::WPARAM kStop = 32809;

// The running player's window: titled "Windows Playdeck", else of class
// "Playdeck 2"; 0 when the player does not run.
platform::Hwnd findPlayer();

// Starts the player's program with the given parameters (results not examined).
void startPlayer(const char* program, const char* parameters);

// Opening the player: start the newer program and look for its window every
// 50 ms, up to 200 times; when it shows none, start the older program and
// look for its window the same way. The looking runs on a timer of a hidden
// window of ours, so the program goes on serving other phones meanwhile;
// the phone that asked has its reply held until the looking ends.
class PlayerOpening {
public:
    PlayerOpening() = default;
    PlayerOpening(const PlayerOpening&) = delete;
    PlayerOpening& operator=(const PlayerOpening&) = delete;
    ~PlayerOpening();

    // Starts opening the player and holds the current reply until it ends.
    // While an opening runs, a second one starts no second player: its reply
    // waits for the same window.
    void open();

    // Whether the looking is still going on.
    bool running() const { return stage_ != Stage::Idle; }

private:
    enum class Stage { Idle, Newer, Older };

    platform::LRESULT onMessage(platform::UINT message, platform::WPARAM wParam);
    void look();
    void start(Stage stage);
    void finish();

    platform::Hwnd window_ = 0;
    Stage stage_ = Stage::Idle;
    int looks_ = 0;
    std::vector<platform::ReplyHold> holds_;
};

}  // namespace corvane::playdeck
