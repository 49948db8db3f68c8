#pragma once
// Why the server is off after the user wanted it on: the port is another
// program's, this process may not listen on it, or whatever else the
// connection plug-in said. The main window keeps it from
// a failed start until the next one, shows it in the server button's
// tooltip and the notification tip, and counts a server that failed as one
// the Options dialog starts again with new settings.

#include <cstdint>
#include <string>

namespace corvane {

struct ServerFailure {
    enum class Kind { PortInUse, NoPermission, Other };
    Kind What = Kind::Other;
    int32_t Port = 0;
    // The first port anyone may listen on, for telling a refused port below it.
    int FirstUnprivilegedPort = 1024;
    // The connection plug-in's own words (GetErrorMessage), possibly empty.
    std::string Message;
};

// What a failed Listen on port stands for. The plug-in's message is read for
// the system's own words for the two failures a user meets (they come from
// strerror in this very process, so they are in its language), and for
// their English ones.
ServerFailure listenFailure(int32_t port, const std::string& pluginMessage, int firstUnprivilegedPort);

}  // namespace corvane
