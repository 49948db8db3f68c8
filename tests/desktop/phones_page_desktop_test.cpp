// The phones' page at a real desktop: "Connect a phone…" in the icon's menu
// opens it; the box and a port, then OK, and the port answers TLS with the
// certificate the program announced, without a restart; the code on the
// screen reads back as the HTTPS address; switched off, the port is closed
// and the phones are served on.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/dialogs/phone_addresses.h"
#include "corvane_desktop.h"
#include "platform/interface_addresses.h"
#include "settings/https_certificate.h"

namespace desktop_test {
namespace {

// The SHA-256 fingerprint of the certificate a TLS server on the loopback
// port shows ("AB:12:..."); empty when nothing there completes a handshake.
std::string tlsFingerprintOn(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string fingerprint;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        SSL_CTX* context = SSL_CTX_new(TLS_client_method());
        SSL* ssl = context != nullptr ? SSL_new(context) : nullptr;
        // The certificate is self-signed: what it is, is what is compared.
        if (ssl != nullptr && SSL_set_fd(ssl, fd) == 1 && SSL_connect(ssl) == 1) {
            if (X509* certificate = SSL_get1_peer_certificate(ssl)) {
                unsigned char digest[EVP_MAX_MD_SIZE];
                unsigned int length = 0;
                if (X509_digest(certificate, EVP_sha256(), digest, &length) == 1) {
                    fingerprint = corvane::fingerprintText(
                        std::string_view(reinterpret_cast<const char*>(digest), length));
                }
                X509_free(certificate);
            }
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        SSL_CTX_free(context);
    }
    ::close(fd);
    return fingerprint;
}

// What zbarimg reads in the picture: one "QR-Code:<text>" line per code.
std::string codesIn(const std::string& path) {
    std::string read;
    if (FILE* pipe = ::popen(("zbarimg --quiet " + path + " 2>/dev/null").c_str(), "r")) {
        char chunk[512];
        while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) read += chunk;
        ::pclose(pipe);
    }
    return read;
}

class PhonesPage : public ::testing::Test {
protected:
    PhonesPage() : desktop_(XDesktop::Options{true, true}) {}
    void SetUp() override {
        ASSERT_EQ(desktop_.problem(), "");
        ASSERT_EQ(std::system("command -v zbarimg >/dev/null"), 0) << "zbarimg is missing (Debian package zbar-tools)";
        corvane_ = std::make_unique<CorvaneOnTheDesktop>(desktop_, corvaneSettings());
        ASSERT_TRUE(corvane_->process().running()) << corvane_->process().output();
        const auto window = corvane_->mainWindow();
        ASSERT_TRUE(window) << corvane_->process().output();
        main_ = *window;
    }

    std::optional<WindowInfo> optionsDialog() const {
        std::optional<WindowInfo> shown;
        waitUntil([&] {
            const auto found = desktop_.searchByName("^Corvane Options$", true);
            if (!found.empty()) shown = desktop_.info(found.front());
            return shown.has_value();
        });
        return shown;
    }

    bool optionsClosed() const {
        return waitUntil([&] { return desktop_.searchByName("^Corvane Options$", true).empty(); });
    }

    XDesktop desktop_;
    std::unique_ptr<CorvaneOnTheDesktop> corvane_;
    WindowInfo main_;
};

TEST_F(PhonesPage, SwitchesTheHttpsListenerOnAndOffAndItsCodeReadsAsTheAddressShown) {
    const int securePort = e2e::freePort();
    const auto icon = corvane_->trayIcon();
    ASSERT_TRUE(icon) << corvane_->process().output();
    ASSERT_TRUE(openTheIconsMenu(desktop_, *icon)) << "no menu at the icon";
    // "Connect a phone…" is the second entry.
    ASSERT_TRUE(desktop_.keys({"Down", "Down", "Return"}));
    auto dialog = optionsDialog();
    ASSERT_TRUE(dialog) << corvane_->process().output();
    const OptionsFace face(dialog->geometry);
    ASSERT_TRUE(desktop_.click(face.serveBox()));
    ASSERT_TRUE(typeInto(desktop_, face.httpsPortField(), std::to_string(securePort)));

    // The code on the screen is the first address beside it, with the port typed.
    const std::vector<std::string> hosts = corvane::phoneReachableHosts(platform::interfaceAddresses());
    ASSERT_FALSE(hosts.empty()) << "this PC has no address a phone could reach";
    const std::string address = corvane::httpsAddress(hosts.front(), securePort);
    std::filesystem::create_directories(CORVANE_SCREENSHOT_DIR);
    const std::string path = std::string(CORVANE_SCREENSHOT_DIR) + "/desktop_phones_page.png";
    std::string read;
    const auto picture = pictureWhen(desktop_, dialog->id, path, [&](const Picture&) {
        read = codesIn(path);
        return read == "QR-Code:" + address + "\n";
    });
    EXPECT_TRUE(picture) << "zbarimg read \"" << read << "\" in " << path << ", not " << address;

    ASSERT_TRUE(desktop_.click(face.okButton()));
    ASSERT_TRUE(optionsClosed());
    std::string fingerprint;
    EXPECT_TRUE(waitUntil([&] { return !(fingerprint = tlsFingerprintOn(securePort)).empty(); }))
        << corvane_->process().output();
    EXPECT_TRUE(corvane_->process().awaitOutput("certificate fingerprint (SHA-256) " + fingerprint, kWaitMs))
        << corvane_->process().output();
    EXPECT_TRUE(corvane_->serving());
    EXPECT_EQ(corvane_->mainWindows().size(), 1u);
    EXPECT_EQ(corvane_->mainWindows().front().id, main_.id) << "the program started again";

    // Off again, through the Options button and the Phones tab.
    ASSERT_TRUE(desktop_.click(MainWindowFace(main_.geometry).optionsButton()));
    dialog = optionsDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(desktop_.click(OptionsFace(dialog->geometry).tab(2)));
    ASSERT_TRUE(desktop_.click(OptionsFace(dialog->geometry).serveBox()));
    ASSERT_TRUE(desktop_.click(OptionsFace(dialog->geometry).okButton()));
    ASSERT_TRUE(optionsClosed());
    EXPECT_TRUE(waitUntil([&] { return !listensOn(securePort); })) << "the HTTPS port still listens";
    EXPECT_TRUE(corvane_->serving());
    EXPECT_TRUE(corvane_->process().running());
    EXPECT_NE(corvane_->process().readFile("Preferences.xml").find(
                  "<Preference ID=\"HTTPS port\" Type=\"1\">0</Preference>"),
              std::string::npos);
}

}  // namespace
}  // namespace desktop_test
