// The real Corvane with its HTTPS listener beside the phones' one, driven by
// Python's TLS client, which trusts nothing but the certificate the program
// made: the fingerprint printed is the certificate's, the HTTPS port answers
// over TLS, each port refuses the other's protocol, phones get from the
// WML port the same bytes as from a Corvane without HTTPS, and a browser
// there is pointed to the HTTPS port.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "corvane_process.h"
#include "server/sha1_hex.h"
#include "settings/https_certificate.h"
#include "tests/support/tool_output.h"

namespace {

using e2e::CorvaneProcess;

std::string preferences(int httpsPort) {
    std::string text =
        "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n\t<Users>\r\n"
        "\t\t<User Name=\"bob\" Security=\"5\" AutoLogin=\"false\" Password=\"" +
        corvane::sha1Hex("hunter2") +
        "\"/>\r\n\t</Users>\r\n\t<Group ID=\"Vetch Corvane\">\r\n"
        "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
        "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n";
    if (httpsPort != 0) {
        text += "\t\t<Preference ID=\"HTTPS port\" Type=\"1\">" + std::to_string(httpsPort) + "</Preference>\r\n";
    }
    return text + "\t</Group>\r\n</Preferences>";
}

// A port for the HTTPS listener that is not the one the program was given for phones.
int otherFreePort(int taken) {
    for (;;) {
        const int port = e2e::freePort();
        if (port != taken) return port;
    }
}

// Waits until the program's output holds pattern; its first group, or "".
std::string awaitOutput(const CorvaneProcess& server, const std::regex& pattern, int waitMs = 15'000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::smatch match;
    for (;;) {
        const std::string output = server.output();
        if (std::regex_search(output, match, pattern)) return match.size() > 1 ? match[1].str() : match[0].str();
        if (std::chrono::steady_clock::now() > deadline) return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int lineCount(const std::string& text, const std::string& line) {
    int count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
}

// Python's HTTPS client against the port: a GET of target for the host
// name "localhost", checked against certificateFile only, over 127.0.0.1
// (Debian's hosts file names ::1 first for localhost, and the peer the log
// names would then be another). Prints the protocol, the status and the
// body's length, or "failed: " and why.
std::string httpsGet(const CorvaneProcess& server, int port, const std::string& certificateFile,
                     const std::string& target) {
    const std::string script = server.folder() + "/https_get.py";
    std::ofstream(script) << R"(import http.client, socket, ssl, sys
class Loopback(http.client.HTTPSConnection):
    def connect(self):
        self.sock = self._context.wrap_socket(socket.create_connection(("127.0.0.1", self.port), self.timeout),
                                              server_hostname="localhost")
context = ssl.create_default_context(cafile=sys.argv[2])
connection = Loopback("localhost", int(sys.argv[1]), context=context, timeout=10)
try:
    connection.request("GET", sys.argv[3], headers={"User-Agent": "Browser/1.0"})
    protocol = connection.sock.version()
    answer = connection.getresponse()
    body = answer.read()
    print(protocol)
    print(answer.status)
    print(len(body))
except (OSError, http.client.HTTPException) as error:
    print("failed:", type(error).__name__)
)";
    return corvane::test::outputOf("/usr/bin/python3 '" + script + "' " + std::to_string(port) + " '" +
                                   certificateFile + "' '" + target + "'");
}

// Session ids are new for each server; everything else of an answer is not.
std::string withoutSessions(const std::string& answer) {
    return std::regex_replace(answer, std::regex("[0-9a-f]{40}"), "<session>");
}

TEST(Https, TheFingerprintPrintedIsTheCertificatesAndTheHttpsPortAnswersOverTls) {
    const int httpsPort = otherFreePort(0);
    CorvaneProcess server(preferences(httpsPort));
    ASSERT_TRUE(server.running()) << server.output();
    const std::string fingerprint = awaitOutput(
        server, std::regex("Corvane: serving browsers over HTTPS on port " + std::to_string(httpsPort) +
                           "; certificate fingerprint \\(SHA-256\\) ([0-9A-F:]{95})\n"));
    ASSERT_NE(fingerprint, "") << server.output();
    const std::string certificate = server.folder() + "/" + corvane::kHttpsCertificateFileName;
    EXPECT_EQ(fingerprint, corvane::test::opensslFingerprint(certificate));
    struct stat key {};
    ASSERT_EQ(::stat((server.folder() + "/" + corvane::kHttpsKeyFileName).c_str(), &key), 0);
    EXPECT_EQ(key.st_mode & 0777, 0600u);

    const std::string got = httpsGet(server, httpsPort, certificate, "/");
    std::smatch answer;
    ASSERT_TRUE(std::regex_match(got, answer, std::regex("(TLSv1\\.[23])\n([0-9]{3})\n([0-9]+)\n"))) << got;
    EXPECT_EQ(answer[2].str()[0], '2') << got;  // what the page is, is the request cycle's
    EXPECT_NE(answer[3].str(), "0");

    // Plain HTTP on the HTTPS port: told to use https://.
    const e2e::Answer refused = server.request("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n", {"", 10'000, httpsPort});
    EXPECT_EQ(refused.statusLine, "HTTP/1.1 400 Bad Request");
    EXPECT_NE(refused.body.find("https://"), std::string::npos);
    // TLS on the phones' port: closed without an answer.
    EXPECT_EQ(httpsGet(server, server.port(), certificate, "/").rfind("failed: ", 0), 0u);

    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string output = server.output();
    EXPECT_EQ(lineCount(output, "Corvane: plain HTTP on the HTTPS port from 127.0.0.1\n"), 1) << output;
    EXPECT_EQ(lineCount(output, "Corvane: a TLS handshake on the plain HTTP port " + std::to_string(server.port()) +
                                    " from 127.0.0.1\n"),
              1)
        << output;

    // A later start with the same pair uses it as it is.
    e2e::StartOptions again;
    again.prepare = [&](const std::string& folder) {
        for (const char* name : {corvane::kHttpsCertificateFileName, corvane::kHttpsKeyFileName}) {
            std::filesystem::copy_file(server.folder() + "/" + name, folder + "/" + name);
        }
    };
    const int laterPort = otherFreePort(0);
    CorvaneProcess later(preferences(laterPort), again);
    ASSERT_TRUE(later.running()) << later.output();
    EXPECT_EQ(awaitOutput(later, std::regex("serving browsers over HTTPS on port " + std::to_string(laterPort) +
                                            "; certificate fingerprint \\(SHA-256\\) ([0-9A-F:]{95})\n")),
              fingerprint)
        << later.output();
    EXPECT_EQ(later.output().find("made the"), std::string::npos) << later.output();
    EXPECT_EQ(httpsGet(later, laterPort, certificate, "/").rfind("TLSv1.", 0), 0u);
}

TEST(Https, PhonesGetTheSameBytesAsFromACorvaneWithoutHttps) {
    CorvaneProcess plain(preferences(0));
    const int httpsPort = otherFreePort(0);
    CorvaneProcess both(preferences(httpsPort));
    ASSERT_TRUE(plain.running()) << plain.output();
    ASSERT_TRUE(both.running()) << both.output();
    ASSERT_NE(awaitOutput(both, std::regex("serving browsers over HTTPS")), "") << both.output();
    const std::string phone = "Host: 127.0.0.1\r\nUser-Agent: TestPhone/1.0\r\nAccept: text/vnd.wap.wml\r\n\r\n";
    const std::vector<std::string> requests = {
        "GET / HTTP/1.0\r\n" + phone,
        "GET /Login/?Username=bob&Password=wrong HTTP/1.0\r\n" + phone,
        "GET /Images/Logo.wbmp HTTP/1.0\r\n" + phone,
        "GET /nowhere HTTP/1.0\r\n" + phone,
    };
    for (const std::string& request : requests) {
        SCOPED_TRACE(request.substr(0, request.find('\r')));
        const std::string expected = withoutSessions(plain.exchange({request}));
        ASSERT_NE(expected, "");
        EXPECT_EQ(withoutSessions(both.exchange({request})), expected);
    }

    // A browser on the phones' port is pointed to the HTTPS port at the
    // address it came to, or told how to turn that port on.
    const std::string browser =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(both.port()) +
        "\r\nUser-Agent: Browser/1.0\r\nAccept: text/html,*/*;q=0.8\r\n\r\n";
    const std::string address = "https://127.0.0.1:" + std::to_string(httpsPort) + "/";
    const std::string pointer = both.exchange({browser});
    EXPECT_NE(pointer.find("<a href=\"" + address + "\">" + address + "</a>"), std::string::npos) << pointer;
    const std::string off = plain.exchange({browser});
    EXPECT_NE(off.find("Options, Phones page"), std::string::npos) << off;
    EXPECT_EQ(off.find("https://"), std::string::npos) << off;
}

}  // namespace
