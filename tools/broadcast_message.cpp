// Broadcasts a registered window message by name to the top-level windows of
// the user's other programs, as any program may:
//
//     broadcast-message NAME
//
// An installer or a script closes a running Corvane with the name of its
// close message. The exit status tells whether any window got the message.

#include <cstring>
#include <iostream>
#include <string>

#include "platform/broadcast.h"
#include "platform/registered_message.h"

namespace {

constexpr int kReached = 0;
constexpr int kNobody = 1;
constexpr int kTrouble = 2;

void printHelp(std::ostream& out) {
    out << "usage: broadcast-message NAME\n"
           "\n"
           "Registers the window message NAME (letter case does not matter) and sends\n"
           "it, both arguments 0, to the top-level windows of your other programs that\n"
           "offer their windows to other processes; a running Corvane does. Waits until\n"
           "each has handled it, "
        << platform::kBroadcastWaitMs
        << " ms at most.\n"
           "\n"
           "Exit status: 0 when at least one window got the message, 1 when none did,\n"
           "2 for a wrong command line or when the message could not be sent.\n"
           "\n"
           "To close a running Corvane (it saves its settings first):\n"
           "  broadcast-message '{2F9C6A41-E835-4C07-B1D2-7A5E30C8F164}'\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        printHelp(std::cout);
        return kReached;
    }
    if (argc != 2 || argv[1][0] == '\0') {
        printHelp(std::cerr);
        return kTrouble;
    }
    const std::string name = argv[1];
    const platform::UINT message = platform::registerWindowMessage(name);
    if (message == 0) {
        std::cerr << "broadcast-message: cannot register \"" << name << "\"\n";
        return kTrouble;
    }
    std::string error;
    const int reached = platform::broadcastSystemMessage(message, 0, 0, &error);
    if (reached < 0) {
        std::cerr << "broadcast-message: " << error << "\n";
        return kTrouble;
    }
    if (reached == 0) {
        std::cerr << "broadcast-message: no window got " << name << "\n";
        return kNobody;
    }
    return kReached;
}
