// The HTTPS listener as the main window runs it with the real connection
// plug-in: started after the phones' listener with the certificate beside
// the settings, its fingerprint on stderr and in the title bar's tip,
// stopped with the server; settings and files it cannot use leave the
// phones' server as it is.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/skin/skin_messages.h"
#include "app/status_texts.h"
#include "settings/https_certificate.h"
#include "tests/app/main_window_fixture.h"
#include "update/monitor_thread.h"

namespace corvane::app_test {
namespace {

// The @PORT@ left in the text is filled in with the phones' port when the window is started. The
// same placeholder works inside httpsPreference, which is how the ThePhonesPort case gets both
// settings to name one port.
std::string portsText(const std::string& httpsPreference) {
    return settingsText("\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n" + httpsPreference);
}

// The type goes into the file as given, so a case can store text (Type 2) where a number (Type 1)
// belongs. The value is not escaped and must hold no XML markup.
std::string httpsPortLine(int type, const std::string& value) {
    return "\t\t<Preference ID=\"HTTPS port\" Type=\"" + std::to_string(type) + "\">" + value + "</Preference>\r\n";
}

using HttpsListener = MainWindowTest;

TEST_F(HttpsListener, StartsAfterThePhonesOnesWithACertificateMadeAtTheFirstStartAndStopsWithTheServer) {
    // Chosen before the start because the settings text has to carry the number.
    const int securePort = freePort();
    ::testing::internal::CaptureStderr();
    start({Plugin::VetchDraw, Plugin::Connection}, portsText(httpsPortLine(1, std::to_string(securePort))));
    // The HTTPS listener comes up after the phones' one, so the wait is for its port and not for
    // serverActive(). Reading stderr any earlier could miss its lines.
    ASSERT_TRUE(pumpUntil([&] { return window().securePort() == securePort; }));
    const std::string said = ::testing::internal::GetCapturedStderr();

    // The pair is there and stays: a later start finds it as it is.
    const HttpsCertificate kept = prepareHttpsCertificate(folder(), "elsewhere", std::time(nullptr));
    ASSERT_TRUE(kept.usable()) << kept.Problem;
    // Change::None is the proof that this call found the pair on disk and did not make another, so
    // its fingerprint can be compared with the one the window shows.
    EXPECT_EQ(kept.Made, HttpsCertificate::Change::None);
    EXPECT_EQ(kept.CertificateFile, file(kHttpsCertificateFileName));
    const std::string fingerprint = window().httpsFingerprint();
    EXPECT_EQ(fingerprint, kept.Fingerprint);
    // A SHA-256 digest has 32 bytes: two hex digits each and a colon between neighbours give 32 *
    // 3 - 1 = 95 characters.
    EXPECT_EQ(fingerprint.size(), 32u * 3 - 1);

    const std::string phones = "Corvane: serving phones on port " + std::to_string(port()) + "\n";
    const std::string made = "Corvane: made the self-signed certificate " + file(kHttpsCertificateFileName) +
                             " and its key " + file(kHttpsKeyFileName) + " for the HTTPS listener\n";
    const std::string serving = "Corvane: serving browsers over HTTPS on port " + std::to_string(securePort) +
                                "; certificate fingerprint (SHA-256) " + fingerprint + "\n";
    // The three lines are searched for as one string, so they must follow each other directly and
    // in this order: phones first, then the certificate, then HTTPS.
    EXPECT_NE(said.find(phones + made + serving), std::string::npos) << said;
    EXPECT_FALSE(portFree(securePort));

    // The title stays as it was; its tip says where browsers go and what they should show.
    in_addr address{};
    inet_pton(AF_INET, "10.0.0.7", &address);
    // Sending the address by hand makes the title independent of the machine's own network. s_addr
    // is already in network byte order and is passed on unchanged.
    sendMessage(hwnd(), WM_MONITOR_ADDRESS, address.s_addr, 0);
    const std::string title = "Corvane - http://10.0.0.7:" + std::to_string(port());
    EXPECT_EQ(getWindowText(hwnd()), title);
    EXPECT_EQ(askTip(hwnd(), control(kTitleBarId)), title + "\nHTTPS: https://10.0.0.7:" + std::to_string(securePort) +
                                                         "\nCertificate SHA-256: " + fingerprint);

    // The button toggles, so this click stops the server only because it is running; the next one
    // starts it again.
    mouse().click(centreOf(control(Command::ServerToggle)));
    pump();
    EXPECT_FALSE(window().serverActive());
    EXPECT_EQ(window().securePort(), 0);
    // The window reports port 0 at once, but the socket itself may be released a little later,
    // hence up to 2 s of waiting.
    EXPECT_TRUE(pumpUntil([&] { return portFree(securePort); }, 2000)) << "the HTTPS listener outlived the server";
    EXPECT_EQ(askTip(hwnd(), control(kTitleBarId)), title);

    // Started again, the same certificate serves, and nothing is made.
    ::testing::internal::CaptureStderr();
    mouse().click(centreOf(control(Command::ServerToggle)));
    EXPECT_TRUE(pumpUntil([&] { return window().securePort() == securePort; }));
    const std::string again = ::testing::internal::GetCapturedStderr();
    // The line includes the fingerprint from the first start, so finding it again shows that the
    // same certificate is in use.
    EXPECT_NE(again.find(serving), std::string::npos) << again;
    EXPECT_EQ(again.find("made"), std::string::npos) << again;
}

// Values of "HTTPS port" that start no HTTPS listener, and what stderr says of each.
struct UnusedPortCase {
    // Also the last part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::string preference;  // "@PORT@" is the phones' port
    // Empty means that stderr must not mention HTTPS at all.
    std::string said;        // with "@PORT@" the same
};

// GoogleTest finds this by the type's namespace and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const UnusedPortCase& param, std::ostream* out) { *out << param.name; }

class UnusedHttpsPort : public MainWindowTest, public ::testing::WithParamInterface<UnusedPortCase> {};

TEST_P(UnusedHttpsPort, LeavesThePhonesServerAloneAndMakesNoCertificate) {
    std::string expected = GetParam().said;
    if (const auto at = expected.find("@PORT@"); at != std::string::npos) {
        // 6 is the length of "@PORT@", and only the first one is replaced. With phones on 8080,
        // "reads as @PORT@, the port" becomes "reads as 8080, the port".
        expected.replace(at, 6, std::to_string(port()));
    }
    ::testing::internal::CaptureStderr();
    start({Plugin::Recorder, Plugin::Connection}, portsText(GetParam().preference));
    ASSERT_TRUE(pumpUntil([this] { return window().serverActive(); }));
    // A predicate that is never true pumps for the full 200 ms, which gives an HTTPS listener that
    // should not exist time to show itself after the phones' one.
    pumpUntil([] { return false; }, 200);
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (expected.empty()) {
        EXPECT_EQ(said.find("HTTPS"), std::string::npos) << said;
    } else {
        // A search, not a comparison: stderr may carry other lines too, and the Negative case
        // gives only the start of its message.
        EXPECT_NE(said.find(expected), std::string::npos) << said;
    }
    EXPECT_EQ(window().securePort(), 0);
    EXPECT_FALSE(std::filesystem::exists(file(kHttpsCertificateFileName)));
    EXPECT_FALSE(std::filesystem::exists(file(kHttpsKeyFileName)));
}

// An absent setting and 0 both mean no HTTPS and pass silently. A number outside 1 to 65535, a
// text or the phones' own port is reported with the value as stored.
INSTANTIATE_TEST_SUITE_P(
    Settings, UnusedHttpsPort,
    ::testing::Values(
        UnusedPortCase{"Absent", "", ""}, UnusedPortCase{"Zero", httpsPortLine(1, "0"), ""},
        UnusedPortCase{"ThePhonesPort", httpsPortLine(1, "@PORT@"),
                       "Corvane: the stored HTTPS port reads as @PORT@, the port phones are served on; there is no "
                       "HTTPS listener\n"},
        UnusedPortCase{"BeyondThePorts", httpsPortLine(1, "70000"),
                       "Corvane: the stored HTTPS port reads as 70000, which is not a port number (1 to 65535); "
                       "there is no HTTPS listener\n"},
        UnusedPortCase{"Negative", httpsPortLine(1, "-443"),
                       "Corvane: the stored HTTPS port reads as -443, which is not a port number"},
        UnusedPortCase{"Text", httpsPortLine(2, "https"),
                       "Corvane: the stored HTTPS port is \"https\", which is not a port number (1 to 65535); "
                       "there is no HTTPS listener\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A key that cannot be used, or a port another program holds: one line on
// stderr says why, and phones are served as before.
TEST_F(HttpsListener, AnUnusableKeyOrATakenPortLeavesThePhonesServerRunning) {
    int takenPort = 0;
    const int taken = holdPortOnEveryAddress(takenPort);
    // With 0 here the settings would simply turn HTTPS off, and no failure to listen could be
    // seen.
    ASSERT_GT(takenPort, 0);

    ::testing::internal::CaptureStderr();
    // The socket in taken has to stay open until stderr has been read, or the listener could get
    // the port after all.
    start({Plugin::Recorder, Plugin::Connection}, portsText(httpsPortLine(1, std::to_string(takenPort))));
    ASSERT_TRUE(pumpUntil([this] { return window().serverActive(); }));
    pumpUntil([] { return false; }, 300);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Corvane: the HTTPS listener could not start: Port " + std::to_string(takenPort) +
                        ": Address already in use; phones are served as before\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(window().securePort(), 0);
    // A port that is not free here means the phones' listener still holds it.
    EXPECT_FALSE(portFree(port()));
    ::close(taken);

    // The server again, now with a key that is no key.
    mouse().click(centreOf(control(Command::ServerToggle)));
    pump();
    // If the server were still running, the next click would stop it instead of starting it with
    // the bad key.
    ASSERT_FALSE(window().serverActive());
    // Removed so that the check at the end can tell whether this start made a new certificate.
    std::filesystem::remove(file(kHttpsCertificateFileName));
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // server reads it.
    std::ofstream(file(kHttpsKeyFileName), std::ios::trunc) << "not a key\n";
    ::testing::internal::CaptureStderr();
    mouse().click(centreOf(control(Command::ServerToggle)));
    ASSERT_TRUE(pumpUntil([this] { return window().serverActive(); }));
    pumpUntil([] { return false; }, 200);
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Corvane: the HTTPS listener cannot start: the key " + file(kHttpsKeyFileName) +
                        " cannot be read"),
              std::string::npos)
        << said;
    EXPECT_EQ(window().securePort(), 0);
    // The blocking socket is closed by now, so the port was there to take: it is the key alone
    // that kept the listener from starting.
    EXPECT_TRUE(portFree(takenPort));
    EXPECT_FALSE(std::filesystem::exists(file(kHttpsCertificateFileName))) << "a certificate for a key that is none";
}

// titleTip gets all it needs as arguments, so no window is started.
TEST(TitleTip, AddsWhereBrowsersGoAndTheFingerprintWhileHttpsServes) {
    in_addr address{};
    inet_pton(AF_INET, "192.168.1.20", &address);
    const std::string title = "Corvane - http://192.168.1.20:8080";
    const std::string fingerprint = "AB:CD";
    struct Case {
        uint32_t address;
        int32_t securePort;
        std::string fingerprint;
        std::string tip;
    };
    // HTTPS lines need both a port and a fingerprint. 443 is the default for https and is left out
    // of the address, and with address 0 there is no host to name, so the tip gives the port
    // alone.
    const std::vector<Case> cases = {
        {address.s_addr, 0, "", title},
        {address.s_addr, 8443, "", title},
        {address.s_addr, 8443, fingerprint, title + "\nHTTPS: https://192.168.1.20:8443\nCertificate SHA-256: AB:CD"},
        {address.s_addr, 443, fingerprint, title + "\nHTTPS: https://192.168.1.20\nCertificate SHA-256: AB:CD"},
        {0, 8443, fingerprint, title + "\nHTTPS: port 8443\nCertificate SHA-256: AB:CD"},
    };
    for (const Case& c : cases) EXPECT_EQ(titleTip(title, c.address, c.securePort, c.fingerprint), c.tip);
}

}  // namespace
}  // namespace corvane::app_test
