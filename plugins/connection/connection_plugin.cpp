// The TCP connection plug-in: carries every phone request and the
// self-update download. All calls come from the program's main thread.

#include <memory>

#include "connection_plugin_abi.h"
#include "plugins/connection/tcp_carrier.h"

namespace {

std::unique_ptr<corvane::connection::TcpCarrier> carrier;

corvane::connection::TcpCarrier& theCarrier() {
    if (!carrier) carrier = std::make_unique<corvane::connection::TcpCarrier>();
    return *carrier;
}

}  // namespace

CORVANE_EXPORT void Initialize(PluginInfo* info) {
    info->kind = CV_PLUGIN_KIND_CONNECTION;
    info->name = "TCP/IP";
    info->description = "Carries phone requests over TCP/IP.";
}

CORVANE_EXPORT CvListenHandle Listen(CvHandle mainWindow, int32_t port) {
    return theCarrier().listen(mainWindow, port);
}

// The HTTPS listener: TLS with the certificate and key in these PEM files.
CORVANE_EXPORT CvListenHandle ListenSecure(CvHandle mainWindow, int32_t port, const char* certificateFile,
                                           const char* keyFile) {
    return theCarrier().listenSecure(mainWindow, port, certificateFile != nullptr ? certificateFile : "",
                                     keyFile != nullptr ? keyFile : "");
}

CORVANE_EXPORT void Disconnect(CvListenHandle* listener) {
    if (carrier) carrier->disconnect(listener);
}

CORVANE_EXPORT ConnectionRecord* Connect(const char* host, int32_t port, CvHandle mainWindow, int32_t /*flag*/) {
    return theCarrier().connect(host, port, mainWindow);
}

CORVANE_EXPORT void Send(ConnectionRecord* connection, const char* bytes, int32_t count, int32_t closeAfter) {
    if (!carrier) return;
    using corvane::connection::SendEnd;
    const SendEnd end = closeAfter == CV_SEND_REQUEST ? SendEnd::Open
                        : closeAfter == CV_SEND_KEEP  ? SendEnd::Keep
                                                      : SendEnd::Close;
    carrier->send(connection, bytes, count, end);
}

CORVANE_EXPORT int32_t CanKeep(ConnectionRecord* connection) {
    return carrier && carrier->canKeep(connection) ? 1 : 0;
}

CORVANE_EXPORT void Delete(void) { carrier.reset(); }

CORVANE_EXPORT const char* GetErrorMessage(void) { return carrier ? carrier->lastError().c_str() : ""; }

// Tunes the carrier's limits (see Limits) and names the trusted gateways;
// unknown names and bad values are ignored.
CORVANE_EXPORT void SetPreference(const char* name, const char* value) {
    if (name != nullptr && value != nullptr) theCarrier().setPreference(name, value);
}
