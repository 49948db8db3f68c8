// broadcastSystemMessage: the message is checked here, the asking is the
// window service client's (find_window_client.cpp), and the handing out to
// windows the service's (find_window_service.cpp).

#include "platform/broadcast.h"

#include "find_window_remote.h"

namespace platform {

int broadcastSystemMessage(UINT message, WPARAM wParam, LPARAM lParam, std::string* error, std::vector<long>* late) {
    if (!detail::remote::crossesProcesses(message)) {
        if (error != nullptr) {
            *error = "message " + std::to_string(message) + " carries pointers and cannot reach another process";
        }
        return -1;
    }
    int reached = 0;
    if (!detail::remote::broadcastToPeers(message, wParam, lParam, &reached, error, late)) return -1;
    return reached;
}

}  // namespace platform
