// What a WAP phone receives, byte for byte, for every kind of answer: the
// login decks, the main menu, option pages with their paging, input and
// confirmation cards, the message card, access denied, redirects, a plug-in's
// own document, images, the page for browsers without WML and a refused
// request; and the same through WAP gateways, which name the subscriber and
// take HTML as well as WML, and for phones asking for a kept connection.
// The texts are fixed: the pages a phone gets do not change when the server
// also serves browsers on a secure port.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "request_cycle_fixture.h"
#include "wml_answers_expected.h"

namespace corvane {
namespace {

using testing::ServerFixture;

std::string phoneRequest(const std::string& target, const std::string& headers = "Cookie: ID10=key-anna\r\n",
                         const std::string& accept = "text/vnd.wap.wml, image/png") {
    return "GET " + target + " HTTP/1.0\r\nHost: pc\r\nUser-Agent: Phone/1.0\r\nAccept: " + accept + "\r\n" +
           headers + "\r\n";
}

// Fresh session ids are drawn at random; the rest of the answer is fixed.
std::string withSessionIdsMarked(const std::string& answer) {
    static const std::regex sessionId("[0-9a-f]{40}");
    return std::regex_replace(answer, sessionId, "<session id>");
}

// The subscriber numbers a gateway sends: anna's phone, remembered, and one nobody logged in from.
constexpr const char* kAnnasNumber = "4915550001";
constexpr const char* kUnknownNumber = "4915550002";

// A gateway's request: it names the subscriber and takes HTML as well as WML.
std::string gatewayRequest(const std::string& requestLine, const char* subscriber) {
    return requestLine + "\r\nHost: pc\r\nUser-Agent: Phone/1.0\r\nVia: WAP/1.1 gateway\r\nx-up-subno: " + subscriber +
           "\r\nAccept: text/html, text/vnd.wap.wml, image/vnd.wap.wbmp, */*\r\n\r\n";
}

struct WmlCase {
    const char* Name;
    std::string Request;
    bool SingleUser;
    const char* Expected;
    // "Trusted gateways": empty trusts every peer with its subscriber number.
    const char* TrustedGateways = "";
};

const WmlCase kCases[] = {
    {"LoginDeck", phoneRequest("/", ""), false, kLoginDeck},
    {"LoginDeckSingleUser", phoneRequest("/", ""), true, kLoginDeckSingleUser},
    {"LoginWithCookie", phoneRequest("/Login/?Username=anna&Password=pw", "Cookie: ID10=key-new\r\n"), false,
     kLoginWithCookie},
    {"LoginWithSession", phoneRequest("/Login/?Username=bob&Password=pw2", ""), false, kLoginWithSession},
    {"WrongPassword", phoneRequest("/Login/?Username=anna&Password=no", ""), false, kWrongPassword},
    {"MainMenu", phoneRequest("/"), false, kMainMenu},
    {"MainMenuSession", phoneRequest("/?Session=session-bob", ""), false, kMainMenuSession},
    {"TopPage", phoneRequest("/Tools/"), false, kTopPage},
    {"TopPageSecondPage", phoneRequest("/Tools/?Page=1"), false, kTopPageSecondPage},
    {"TopPageLastPageSession", phoneRequest("/Tools/?Session=session-bob&Page=2", ""), false,
     kTopPageLastPageSession},
    {"SubmenuPage", phoneRequest("/Tools/Sub/"), false, kSubmenuPage},
    {"AccessDenied", phoneRequest("/Tools/Secret/"), false, kAccessDenied},
    {"HostileNames", phoneRequest("/A%26B%20%3C%22menu%22%3E%20'q'/"), false, kHostileNames},
    {"Message", phoneRequest("/Tools/msg"), false, kMessage},
    {"InputMessage", phoneRequest("/Tools/in?Input=a%26b"), false, kInputMessage},
    {"ConfirmMessage", phoneRequest("/Tools/conf"), false, kConfirmMessage},
    {"RedirectOut", phoneRequest("/Tools/go"), false, kRedirectOut},
    {"RedirectInside", phoneRequest("/Tools/path"), false, kRedirectInside},
    {"RedirectInsideSession", phoneRequest("/Tools/path?Session=session-bob", ""), false, kRedirectInsideSession},
    {"RedirectToMenu", phoneRequest("/Tools/plain"), false, kRedirectToMenu},
    {"Document", phoneRequest("/Tools/doc"), false, kDocument},
    {"UnknownMenu", phoneRequest("/Nothing/"), false, kUnknownMenu},
    {"Logout", phoneRequest("/Logout/"), false, kLogout},
    {"Image", phoneRequest("/Images/Logo.img"), false, kImage},
    {"ImageForWap", phoneRequest("/Images/Logo.img", "", "text/vnd.wap.wml"), false, kImageForWap},
    {"GatewayLoginDeck", gatewayRequest("GET / HTTP/1.0", kUnknownNumber), false, kGatewayLoginDeck},
    {"GatewayLogin", gatewayRequest("GET /Login/?Username=anna&Password=pw HTTP/1.0", kUnknownNumber), false,
     kLoginWithCookie},
    {"GatewayMainMenu", gatewayRequest("GET / HTTP/1.0", kAnnasNumber), false, kMainMenu},
    {"GatewayOverHttp11", gatewayRequest("GET /Tools/?Page=1 HTTP/1.1", kAnnasNumber), false, kTopPageSecondPage},
    {"GatewayMessage", gatewayRequest("GET /Tools/in?Input=a%26b HTTP/1.1", kAnnasNumber), false,
     kInputMessage},
    // Phones are answered once and the connection closed, whatever they ask.
    {"KeepAliveAsked", "GET / HTTP/1.1\r\nHost: pc\r\nConnection: keep-alive\r\nAccept: text/vnd.wap.wml\r\n"
                       "Cookie: ID10=key-anna\r\nUser-Agent: Phone/1.0\r\n\r\n", false, kMainMenu},
    {"GatewayImage", gatewayRequest("GET /Images/Logo.img HTTP/1.0", kAnnasNumber), false, kImageForWap},
    {"UntrustedGateway", gatewayRequest("GET / HTTP/1.0", kAnnasNumber), false, kLoginDeck, "10.0.0.9"},
    {"PhoneTakingHtmlToo", phoneRequest("/", "Cookie: ID10=key-anna\r\n", "text/html, text/vnd.wap.wml"), false,
     kMainMenu},
    {"UserAgentTooLong",
     "GET / HTTP/1.0\r\nUser-Agent: " + std::string(kMaxUserAgentBytes + 1, 'a') + "\r\nAccept: text/vnd.wap.wml\r\n\r\n",
     false, kUserAgentTooLong},
};

class WmlAnswers : public ::testing::TestWithParam<WmlCase> {};

// The phone's port, with a secure port set beside it and without one.
TEST_P(WmlAnswers, AreTheFixedTexts) {
    const WmlCase& c = GetParam();
    for (const int32_t securePort : {0, 8443}) {
        SCOPED_TRACE("secure port " + std::to_string(securePort));
        ServerFixture server;
        server.group.setBool("Single user", c.SingleUser);
        server.group.setText("Trusted gateways", c.TrustedGateways);
        UidRecord annasPhone;
        annasPhone.Host = "127.0.0.1";
        annasPhone.Type = KeySource::SubscriberNumber;
        annasPhone.Digest = identityDigest(kAnnasNumber, testing::kAgent);
        server.users.front().Identities.push_back(annasPhone);
        server.context.SecurePort = securePort;
        EXPECT_EQ(withSessionIdsMarked(server.answer(c.Request, 80)), c.Expected);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, WmlAnswers, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WmlCase>& info) { return std::string(info.param.Name); });

// A browser that opens the phones' port learns where it is served instead:
// the HTTPS address of the host it came to when the listener is on, how to
// turn it on when it is off. Whatever it asks for, logged in or not.
TEST(BrowserOnThePhonesPort, IsPointedToTheHttpsPort) {
    const std::string browser = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n";
    const std::string requests[] = {
        phoneRequest("/", "", "text/html"),
        "GET / HTTP/1.1\r\nHost: pc:8080\r\nUser-Agent: Browser/1.0\r\n" + browser + "Connection: keep-alive\r\n\r\n",
        phoneRequest("/Tools/", "Cookie: ID10=key-anna\r\n", "text/html"),
        phoneRequest("/Images/Logo.img", "", "image/png"),
    };
    for (const std::string& request : requests) {
        for (const int32_t securePort : {0, 8443}) {
            SCOPED_TRACE(request.substr(0, request.find('\r')) + ", secure port " + std::to_string(securePort));
            ServerFixture server;
            server.context.SecurePort = securePort;
            EXPECT_EQ(server.answer(request, 80), securePort == 0 ? kNoWmlHttpsOff : kNoWmlToHttps);
        }
    }
}

// An installed program keeps its images under share/, apart from the folder
// of its settings and log: a phone gets the images of the data folder.
TEST(InstalledImages, ComeFromTheDataFolderNotTheProgramFolder) {
    ServerFixture server;
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("corvane-share-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data / "Images");
    std::ofstream(data / "Images" / "Logo.png", std::ios::binary) << "installed logo";
    server.context.DataFolder = data.string();
    const std::string answer = server.answer(phoneRequest("/Images/Logo.png"), 80);
    std::filesystem::remove_all(data);
    EXPECT_TRUE(answer.starts_with("HTTP/1.0 200")) << answer;
    EXPECT_TRUE(answer.ends_with("\r\n\r\ninstalled logo")) << answer;
}

}  // namespace
}  // namespace corvane
