#pragma once
// The spine of the server: gathering a phone's request on a connection,
// recognising its user, routing it by path and handing the answer to the
// connection plug-in.

#include <cstdint>
#include <string>
#include <vector>

#include "connection_plugin_abi.h"
#include "server/access_log_failures.h"
#include "server/connection_kind.h"
#include "server/held_answers.h"
#include "server/login_throttle.h"
#include "menu/menu_tree.h"
#include "menu/plugin_bindings.h"
#include "server/parsed_request.h"
#include "settings/preferences.h"
#include "settings/user_record.h"

namespace corvane {

// The user data of an incoming connection: the request text received so far.
struct RequestState {
    int32_t Kind = ConnectionKind::PhoneRequest;  // first, so every kind can be told apart
    std::string Text;  // only while the request arrives in pieces
    // Set once the request was complete: the connection gets one answer,
    // whatever else the phone sends on it. A browser's connection kept for
    // its next request is cleared again when the answer is handed over.
    bool Answered = false;
    // Set while the answer to this connection is kept back; the release
    // function then drops that answer, so nothing touches the freed record.
    HeldAnswers* KeptBy = nullptr;
};

// What the main window lends the request cycle; all of it stays the main window's.
struct ServerContext {
    // Where a log file named without a folder lies when LogFolder is empty.
    std::string ProgramFolder;
    // Where the Images folder served to phones lies: the program folder, or
    // share/corvane of an installed program.
    std::string DataFolder;
    // Where a log file named without a folder lies; the program folder when empty.
    std::string LogFolder;
    MenuList* Menus = nullptr;
    std::vector<UserRecord>* Users = nullptr;
    UserRecord* SingleUser = nullptr;
    PreferenceGroup* ProgramGroup = nullptr;
    ConnectionPlugin* Connection = nullptr;
    // Answers kept back, and the count of wrong passwords; without them
    // every answer goes out at once and nothing is slowed.
    HeldAnswers* Held = nullptr;
    LoginThrottle* Throttle = nullptr;
    // Hears whether each access log line was written; without it a log that
    // cannot be written is not said.
    AccessLogFailures* LogFailures = nullptr;
    // The port of the secure listener, whose requests come from browsers and
    // are answered with HTML pages; 0 when there is none. Every other port
    // serves phones with WML. See securePortPreference.
    int32_t SecurePort = 0;
};

inline constexpr const char* kHttpsPortPreference = "HTTPS port";

// The preference "HTTPS port" of the program's group as the secure port: 0
// (off) when it is absent, not an integer, no port number (1 to 65535), or
// the port phones are served on, which must keep answering in WML.
int32_t securePortPreference(const PreferenceGroup& programGroup, int32_t phonePort);

// The handler of WM_CONN_ACCEPTED: attaches a fresh RequestState and its release function.
void onConnectionAccepted(ConnectionRecord* connection);

// The handler of WM_CONN_DATA for phone requests: block is the 16-bit byte
// count followed by the bytes, valid during the call.
void onConnectionData(const ServerContext& context, const void* block, ConnectionRecord* connection);

// Sends the kept answers whose time has come or whose holds were all
// released (the main window's timer and a plug-in's release of a reply).
void sendDueAnswers(const ServerContext& context);

// Builds the answer to one complete request text, as it would be sent; the
// connection's port tells a browser on the secure listener from a phone.
// Exposed so that the routing can be tested without a connection plug-in.
std::string answerRequest(const ServerContext& context, const std::string& requestText,
                          const ConnectionRecord& connection);

}  // namespace corvane
