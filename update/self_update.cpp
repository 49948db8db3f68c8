#include "update/self_update.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>

#include "platform/common_dialogs.h"
#include "platform/shell_execute.h"
#include "server/connection_kind.h"
#include "update/download_answer.h"
#include "update/installer_file.h"

namespace corvane {

namespace {

// What each connection of a download is for: the first asks the update
// host where the installer is, the second fetches it, the third its signature.
enum class DownloadStep { Redirect, Installer, Signature };

// The user data of a download's connection.
struct DownloadState {
    int32_t Kind = ConnectionKind::UpdateDownload;  // first, as in every kind
    int32_t ExpectedLength = -1;   // from a 200 answer's content length
    uint32_t ReceivedLength = 0;   // body bytes received (all of them, also past the expected length)
    std::string Buffer;            // the header block while it arrives, then the body (up to the expected length)
    bool HeadersDone = false;
    std::string ObjectPath;        // empty for the first request
    DownloadStep Step = DownloadStep::Redirect;
    std::string Server;            // where this connection went
    int Status = 0;
    std::string Installer;         // on the signature's connection: the bytes it is to sign
};

void releaseDownloadState(void* userData) { delete static_cast<DownloadState*>(userData); }

DownloadState* stateOf(ConnectionRecord* connection) {
    if (!isUpdateDownload(connection)) return nullptr;
    return static_cast<DownloadState*>(connection->userData);
}

std::string requestedPath(const DownloadState& state) {
    return state.ObjectPath.empty() ? kInstallerRedirectPath : state.ObjectPath;
}

bool openConnection(const SelfUpdateContext& context, const std::string& server, DownloadStep step,
                    std::string objectPath, std::string installer = {}) {
    if (context.Connection == nullptr || context.Connection->Connect == nullptr) return false;
    auto state = std::unique_ptr<DownloadState>(new (std::nothrow) DownloadState);
    if (!state) return false;
    // The update host's port for every connection: a redirect names the
    // server, never where on it to connect.
    ConnectionRecord* record = context.Connection->Connect(server.c_str(), context.UpdateHost.port,
                                                           static_cast<CvHandle>(context.MainWindow), 1);
    if (record == nullptr) return false;
    state->Step = step;
    state->Server = server;
    state->ObjectPath = std::move(objectPath);
    state->Installer = std::move(installer);
    record->userData = state.release();
    record->release = releaseDownloadState;
    return true;
}

void tell(const SelfUpdateContext& context, const char* caption, const std::string& text) {
    platform::messageBox(context.MainWindow, text, caption, platform::MB_OK | platform::MB_ICONWARNING);
}

void tellProblem(const SelfUpdateContext& context) {
    tell(context, kProblemWithDownloadCaption, problemWithDownloadText(context.VendorPage));
}

// Gives the bytes' memory back, not only their count: an installer that
// failed is not held while its box waits for the user.
void forget(std::string& bytes) { std::string().swap(bytes); }

// Reads the header block once it is all there; the body bytes after it stay.
void takeHeaderBlock(const SelfUpdateContext& context, DownloadState& state) {
    std::optional<std::size_t> end = headerBlockEnd(state.Buffer);
    if (!end) {
        if (state.Buffer.size() <= kHeaderByteLimit) return;
        end = state.Buffer.size();  // no blank line in sight: read it as an answer we cannot use
    }
    const AnswerHead head = readAnswerHead(std::string_view(state.Buffer).substr(0, *end));
    state.Buffer.erase(0, *end);
    state.HeadersDone = true;
    state.Status = head.status;
    const bool usable = head.status == 200 || (head.status == 302 && state.Step == DownloadStep::Redirect);
    if (head.status == 200 && head.contentLength && *head.contentLength <= kInstallerByteLimit) {
        state.ExpectedLength = *head.contentLength;
    }
    // Only the bytes the answer announced are kept.
    if (state.ExpectedLength < 0) forget(state.Buffer);
    state.ReceivedLength = static_cast<uint32_t>(state.Buffer.size());
    if (state.ExpectedLength >= 0 && state.Buffer.size() > static_cast<std::size_t>(state.ExpectedLength)) {
        state.Buffer.resize(static_cast<std::size_t>(state.ExpectedLength));
    }
    if (head.status == 302 && usable) {
        if (head.location.empty()) return;
        const auto target = splitLocation(head.location, state.Server);
        if (target && openConnection(context, target->server, DownloadStep::Installer, target->objectPath)) return;
        // A redirect we will not follow (another scheme, no server, bytes
        // that do not belong in a request line) ends the download as a bad
        // status does. Last, as below.
        tellProblem(context);
        return;
    }
    // The signature's own failures are told once, when its connection ends.
    const bool refused = !usable || (head.status == 200 && head.contentLength &&
                                     *head.contentLength > kInstallerByteLimit);
    if (refused && state.Step != DownloadStep::Signature) {
        // Last: the box runs a loop of its own, in which more of this
        // connection may arrive; the state is done with by then.
        tellProblem(context);
    }
}

bool lengthAsAnnounced(const DownloadState& state) {
    return state.ExpectedLength >= 0 && static_cast<uint32_t>(state.ExpectedLength) == state.ReceivedLength;
}

void finishSignature(const SelfUpdateContext& context, DownloadState& state) {
    const bool verified = state.Status == 200 && lengthAsAnnounced(state) && context.TrustedKey != nullptr &&
                          updateSignatureVerifies(state.Installer, state.Buffer, *context.TrustedKey);
    const std::optional<std::string> path = storeInstaller(state.Installer, verified);
    forget(state.Installer);
    forget(state.Buffer);
    if (!path) return;  // nowhere to keep it: nothing to start or to tell
    if (!verified) {
        tell(context, kErrorDownloadingCaption, errorDownloadingText(context.VendorPage));
        return;
    }
    platform::shellExecute(*path, "/S");
    if (context.ProgramGroup != nullptr) context.ProgramGroup->setText(kDeleteTempFilePreference, *path);
}

}  // namespace

bool isUpdateDownload(const ConnectionRecord* connection) {
    return connection != nullptr && connection->closed == 0 &&
           connectionKind(connection->userData) == ConnectionKind::UpdateDownload;
}

bool startSelfUpdate(const SelfUpdateContext& context) {
    if (openConnection(context, context.UpdateHost.host, DownloadStep::Redirect, {})) return true;
    // The user said Yes: a download that cannot even start is not left unsaid.
    tellProblem(context);
    return false;
}

void onDownloadOpened(const SelfUpdateContext& context, ConnectionRecord* connection) {
    DownloadState* state = stateOf(connection);
    if (state == nullptr || context.Connection == nullptr || context.Connection->Send == nullptr) return;
    const std::string request = downloadRequest(state->ObjectPath, context.UpdateHost.host);
    context.Connection->Send(connection, request.data(), static_cast<int32_t>(request.size()), 0);
}

void onDownloadData(const SelfUpdateContext& context, const void* block, ConnectionRecord* connection) {
    DownloadState* state = stateOf(connection);
    if (state == nullptr) return;
    uint16_t count = 0;
    std::memcpy(&count, block, sizeof count);
    const char* bytes = static_cast<const char*>(block) + sizeof count;
    if (!state->HeadersDone) {
        state->Buffer.append(bytes, count);
        takeHeaderBlock(context, *state);
        return;
    }
    const uint32_t room = std::numeric_limits<uint32_t>::max() - state->ReceivedLength;
    state->ReceivedLength += std::min<uint32_t>(count, room);
    if (state->ExpectedLength > 0 && state->Buffer.size() < static_cast<std::size_t>(state->ExpectedLength)) {
        const std::size_t wanted = static_cast<std::size_t>(state->ExpectedLength) - state->Buffer.size();
        state->Buffer.append(bytes, std::min<std::size_t>(count, wanted));
    }
}

void onDownloadFinished(const SelfUpdateContext& context, ConnectionRecord* connection) {
    DownloadState* state = stateOf(connection);
    if (state == nullptr) return;
    if (state->Step == DownloadStep::Signature) {
        finishSignature(context, *state);
        return;
    }
    if (!state->HeadersDone) {
        // No answer to read: the server could not be reached (a name that
        // does not resolve, nothing listening) or ended the connection
        // before its header block was whole.
        forget(state->Buffer);
        tellProblem(context);
        return;
    }
    if (lengthAsAnnounced(*state)) {
        // The installer is whole; its signature lies beside it on the same server.
        if (!openConnection(context, state->Server, DownloadStep::Signature, requestedPath(*state) + kSignatureSuffix,
                            std::move(state->Buffer))) {
            tell(context, kErrorDownloadingCaption, errorDownloadingText(context.VendorPage));
        }
        return;
    }
    if (state->ExpectedLength > 0) {
        forget(state->Buffer);
        tell(context, kErrorDownloadingCaption, errorDownloadingText(context.VendorPage));
    }
}

std::string problemWithDownloadText(const std::string& vendorPage) {
    return "Downloading the new version of Corvane failed.\r\nPlease visit " + vendorPage + " to download the new version.";
}

std::string errorDownloadingText(const std::string& vendorPage) {
    return "Corvane couldn't auto-update.\r\nPlease visit " + vendorPage + " to download a new version.";
}

}  // namespace corvane
