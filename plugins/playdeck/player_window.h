#pragma once
// The outside player as the plug-in sees it: its top-level window, found
// afresh at every call, the commands it understands and its two programs.

#include "platform/message_types.h"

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

// Starts the player and waits for its window: the newer program first, the
// older one when the newer one shows no window in time.
void openPlayer();

}  // namespace corvane::playdeck
