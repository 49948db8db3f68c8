#include "app/status_texts.h"

#include <cstring>
#include <string_view>

#include "platform/notify_icon.h"
#include "settings/atoi32.h"

namespace corvane {

namespace {

constexpr std::string_view kPortPrefix = " (Port ";

// The address's four bytes in memory order (network order: the dotted form).
std::string dottedAddress(uint32_t networkOrderAddress) {
    unsigned char bytes[4];
    std::memcpy(bytes, &networkOrderAddress, sizeof bytes);
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) text += '.';
        text += std::to_string(bytes[i]);
    }
    return text;
}

}  // namespace

std::string portTextFor(int32_t port) { return std::string(kPortPrefix) + std::to_string(port) + ")"; }

std::string addressText(uint32_t networkOrderAddress, const std::string& portText) {
    if (networkOrderAddress == 0) return "No usable IP address detected";
    std::string text = "http://" + dottedAddress(networkOrderAddress);
    // Text no longer than the prefix carries no number, so an empty port text leaves the bare
    // address. For " (Port 8080)" the seven prefix characters are skipped and "8080)" is parsed,
    // which relies on atoi32 stopping at the parenthesis.
    if (portText.size() > kPortPrefix.size()) {
        const int32_t port = atoi32(portText.substr(kPortPrefix.size()));
        if (port != 80) text += ":" + std::to_string(port);
    }
    return text;
}

std::string mainWindowTitle(const std::string& address) { return "Corvane - " + address; }

std::string titleTip(const std::string& title, uint32_t networkOrderAddress, int32_t securePort,
                     const std::string& fingerprint) {
    if (securePort == 0 || fingerprint.empty()) return title;
    std::string secure = networkOrderAddress == 0 ? "HTTPS: port " + std::to_string(securePort)
                                                  : "HTTPS: https://" + dottedAddress(networkOrderAddress);
    // Without an address the port is already in the text, so only the address form gets a suffix,
    // such as ":8443".
    if (networkOrderAddress != 0 && securePort != 443) secure += ":" + std::to_string(securePort);
    return title + "\n" + secure + "\nCertificate SHA-256: " + fingerprint;
}

std::string notificationTip(const std::string& address, const std::string& portText,
                            const std::string& failureNote) {
    return (address + " " + (portText.empty() ? failureNote : portText)).substr(0, platform::kNotifyTipLength);
}

std::string failureNote(const ServerFailure& failure) {
    const std::string port = std::to_string(failure.Port);
    switch (failure.What) {
    case ServerFailure::Kind::PortInUse: return " (Port " + port + " in use)";
    case ServerFailure::Kind::NoPermission: return " (Port " + port + " not permitted)";
    case ServerFailure::Kind::Other: break;
    }
    return failure.Message.empty() ? " (Server off)" : " (Server off: " + failure.Message + ")";
}

std::string failureReason(const ServerFailure& failure) {
    const std::string port = std::to_string(failure.Port);
    switch (failure.What) {
    case ServerFailure::Kind::PortInUse: return "port " + port + " is in use by another program";
    case ServerFailure::Kind::NoPermission:
        if (failure.Port >= 0 && failure.Port < failure.FirstUnprivilegedPort) {
            return "no permission for port " + port + ", which is below " +
                   std::to_string(failure.FirstUnprivilegedPort);
        }
        return "no permission for port " + port;
    case ServerFailure::Kind::Other: break;
    }
    return failure.Message.empty() ? "the connection plug-in gave no reason" : failure.Message;
}

std::string serverCaption(bool active, const std::string& portText) {
    std::string caption = active ? "Server (active, " : "Server (inactive, ";
    // Dropping the inner parentheses avoids a nested pair: " (Port 8080)" ends up as "Server
    // (active,  Port 8080)".
    for (const char c : portText) {
        if (c != '(' && c != ')') caption += c;
    }
    return caption + ")";
}

std::string serverButtonTip(bool active, const ServerFailure* failure) {
    std::string tip = std::string("Click here to ") + (active ? "disable" : "enable") +
                      " the server (enabled allows for remote access)";
    if (!active && failure != nullptr) tip += " - " + failureReason(*failure);
    return tip;
}

std::string nameButtonTip(const MenuPlugin& plugin, bool singleUser) {
    std::string tip = plugin.Description;
    if (singleUser) return tip;
    // Only -1 is worded as open to any user; another negative level, say -50, is printed as a
    // number.
    if (plugin.SecurityRequired == -1) return tip + " - Any user can access menu";
    return tip + " - Min security: " + std::to_string(plugin.SecurityRequired);
}

std::string switchButtonTip(const MenuPlugin& plugin) {
    return std::string("Click to ") + (plugin.Active ? "disable " : "enable ") + plugin.Name;
}

}  // namespace corvane
