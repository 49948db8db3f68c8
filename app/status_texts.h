#pragma once
// The texts by which the main window tells where phones reach the PC and
// whether the server runs (its title, the notification tip, the server
// button's caption), and the tooltips of its buttons.

#include <cstdint>
#include <string>

#include "app/server_failure.h"
#include "menu/menu_plugin.h"

namespace corvane {

// While the server listens: " (Port " + the port + ")".
std::string portTextFor(int32_t port);

// The address part of the title: "No usable IP address detected" for 0;
// otherwise "http://" and the address's four bytes in memory order
// (network order: the dotted form), then ":" and the port when the port
// text names one other than 80.
std::string addressText(uint32_t networkOrderAddress, const std::string& portText);

// "Corvane - " + the address text.
std::string mainWindowTitle(const std::string& address);

// The title bar's tip: the title, and while the HTTPS listener serves, on
// lines of their own, where browsers reach it ("HTTPS: https://" and the
// address, then ":" and the port unless it is 443; "HTTPS: port " and the
// port without a usable address) and its certificate's SHA-256
// fingerprint, which the owner compares with what a phone's browser shows.
// The title itself stays as short as it was.
std::string titleTip(const std::string& title, uint32_t networkOrderAddress, int32_t securePort,
                     const std::string& fingerprint);

// The notification tip: the address text, a blank and the port text, cut
// to the 63 characters a tip holds. While the server does not listen the
// port text is empty, and a failure's note takes its place.
std::string notificationTip(const std::string& address, const std::string& portText,
                            const std::string& failureNote = {});

// Why the server is off, short enough for the tip after the longest
// address text: " (Port 8080 in use)", " (Port 80 not permitted)", or
// " (Server off: " and the connection plug-in's words.
std::string failureNote(const ServerFailure& failure);

// Why the server is off, in a sentence's words: "port 8080 is in use by
// another program", "no permission for port 80, which is below 1024" ...
std::string failureReason(const ServerFailure& failure);

// "Server (active, " or "Server (inactive, ", the port text without its
// parentheses, and ")": two blanks after the comma while active, since the
// port text begins with one; "Server (inactive, )" when it is empty.
std::string serverCaption(bool active, const std::string& portText);

// The tooltips of the fixed buttons.
inline constexpr const char* kOptionsTip = "Click here to change program preferences";
inline constexpr const char* kHelpTip = "Click here for a list of ways to get Help with Corvane";
// The server button's: after a failed start the inactive text is followed
// by " - " and the reason.
std::string serverButtonTip(bool active, const ServerFailure* failure = nullptr);

// A row's name button: the plug-in's description, and, unless the program
// runs for a single user, " - Min security: " and the menu's level, or
// " - Any user can access menu" for -1.
std::string nameButtonTip(const MenuPlugin& plugin, bool singleUser);

// A row's on/off button: "Click to disable " or "Click to enable " and the plug-in's name.
std::string switchButtonTip(const MenuPlugin& plugin);

}  // namespace corvane
