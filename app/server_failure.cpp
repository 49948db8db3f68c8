#include "app/server_failure.h"

#include <cerrno>
#include <cstring>

namespace corvane {

namespace {

bool says(const std::string& message, int error, const char* english) {
    const char* local = std::strerror(error);
    return (local != nullptr && *local != '\0' && message.find(local) != std::string::npos) ||
           message.find(english) != std::string::npos;
}

}  // namespace

ServerFailure listenFailure(int32_t port, const std::string& pluginMessage, int firstUnprivilegedPort) {
    ServerFailure failure;
    failure.Port = port;
    failure.FirstUnprivilegedPort = firstUnprivilegedPort;
    failure.Message = pluginMessage;
    if (says(pluginMessage, EADDRINUSE, "Address already in use")) {
        failure.What = ServerFailure::Kind::PortInUse;
    } else if (says(pluginMessage, EACCES, "Permission denied")) {
        failure.What = ServerFailure::Kind::NoPermission;
    }
    return failure;
}

}  // namespace corvane
