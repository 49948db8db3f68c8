#pragma once
// The self-update download: after the user's Yes to a newer version, the
// installer is fetched over HTTP/1.0 through the connection plug-in's
// outgoing connections, driven by its notifications on the main window's
// thread. The update host answers the first request with a redirect to the
// installer; the installer's detached signature lies beside it, under the
// same path with ".sig". Only an installer whose signature verifies against
// the vendor's key is made executable and started, with "/S".

#include <cstdint>
#include <string>

#include "connection_plugin_abi.h"
#include "menu/plugin_bindings.h"
#include "platform/window.h"
#include "settings/preferences.h"
#include "update/update_host.h"
#include "update/update_signature.h"

namespace corvane {

inline constexpr const char* kDeleteTempFilePreference = "Delete Temp File";
inline constexpr const char* kSignatureSuffix = ".sig";
// Nothing the update host announces past this is believed: an installer is
// a few megabytes, and the bytes are held in memory until they are checked
// and then kept in the temporary folder, also when they fail the check.
inline constexpr int32_t kInstallerByteLimit = 64 * 1024 * 1024;
// A header block that has not ended by then never will.
inline constexpr std::size_t kHeaderByteLimit = 64 * 1024;

inline constexpr const char* kProblemWithDownloadCaption = "Problem with download";
inline constexpr const char* kErrorDownloadingCaption = "Error downloading new version";

// What a download needs of the main window, lent for the call.
struct SelfUpdateContext {
    ConnectionPlugin* Connection = nullptr;
    platform::Hwnd MainWindow = 0;  // owner of the boxes, and where notifications go
    HostAndPort UpdateHost;
    std::string VendorPage;         // the vendor's home page, as the Help menu opens it; named in the failure boxes
    PreferenceGroup* ProgramGroup = nullptr;
    const UpdateKey* TrustedKey = nullptr;
};

// Whether the connection carries a download of ours (open, with our user data).
bool isUpdateDownload(const ConnectionRecord* connection);

// Opens the first connection of an update; false when there is no
// connection plug-in to ask or it opens none, which the user is told.
bool startSelfUpdate(const SelfUpdateContext& context);

// The handlers of WM_CONN_OPENED, WM_CONN_DATA (block: the 16-bit count and
// the bytes) and WM_CONN_FINISHED for a download's connection. A download
// that cannot go on says so ("Problem with download"): a bad status, a
// redirect it cannot follow, a server that cannot be reached or that ends
// the connection before its answer's header block is complete.
void onDownloadOpened(const SelfUpdateContext& context, ConnectionRecord* connection);
void onDownloadData(const SelfUpdateContext& context, const void* block, ConnectionRecord* connection);
void onDownloadFinished(const SelfUpdateContext& context, ConnectionRecord* connection);

// The two failure texts, naming the vendor's web site.
std::string problemWithDownloadText(const std::string& vendorPage);
std::string errorDownloadingText(const std::string& vendorPage);

}  // namespace corvane
