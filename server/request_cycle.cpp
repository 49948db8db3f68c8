#include "server/request_cycle.h"

#include <cstring>
#include <optional>

#include "menu/execute_option.h"
#include "platform/find_window.h"
#include "platform/reply_hold.h"
#include "server/access_log.h"
#include "server/browser_session.h"
#include "server/html_pages.h"
#include "server/http_answer.h"
#include "server/image_server.h"
#include "server/kept_answer.h"
#include "server/login_deck.h"
#include "server/main_menu.h"
#include "server/option_pages.h"
#include "server/peer_address.h"
#include "server/request_parser.h"
#include "server/secure_address.h"
#include "server/sessions.h"
#include "server/url_coding.h"
#include "server/web_app_manifest.h"
#include "server/wml.h"

namespace corvane {

namespace {

// Every redirect deck carries this paragraph for phones that do not follow it at once.
constexpr const char* kRedirectText = "Redirecting";

void releaseRequestState(void* data) {
    auto* state = static_cast<RequestState*>(data);
    if (state != nullptr && state->KeptBy != nullptr) state->KeptBy->forget(*state);
    delete state;
}

void sendAnswer(const ServerContext& context, ConnectionRecord& connection, const std::string& answer) {
    if (context.Connection != nullptr && context.Connection->Send != nullptr) {
        context.Connection->Send(&connection, answer.data(), static_cast<int32_t>(answer.size()), 1);
    }
}

// A browser's request that lets its connection stay is answered in HTTP/1.1
// on a connection kept for its next request, when the plug-in keeps it; the
// state then waits for that request. Every other answer ends its connection.
void sendAnswerKeeping(const ServerContext& context, RequestState& state, ConnectionRecord& connection,
                       const ParsedRequest& request, std::string& answer) {
    const ConnectionPlugin* plugin = context.Connection;
    if (request.KeepsConnection && plugin != nullptr && plugin->Send != nullptr && plugin->CanKeep != nullptr &&
        plugin->CanKeep(&connection) != 0 && keepConnectionIn(answer)) {
        plugin->Send(&connection, answer.data(), static_cast<int32_t>(answer.size()), CV_SEND_KEEP);
        state.Answered = false;
        state.Text.clear();
        return;
    }
    sendAnswer(context, connection, answer);
}

struct SplitPath {
    std::string First;
    std::string Rest;
};

SplitPath splitPath(const std::string& rawPath) {
    std::string path = urlDecode(rawPath);
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos) return {path, ""};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

bool isEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

// Whether the connection came in on the secure listener, where browsers are served.
bool isSecure(const ServerContext& context, const ConnectionRecord& connection) {
    return context.SecurePort != 0 && connection.port == context.SecurePort;
}

// The page a path lies on: everything up to its last "/".
std::string folderOf(const std::string& rawPath) {
    const std::string path = urlDecode(rawPath);
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("/") : path.substr(0, slash + 1);
}

// What a browser gets for a plug-in's document without a header of its own,
// which is a WML deck by the plug-in's contract.
constexpr const char* kWmlDocumentText = "This option answers with a page for WAP phones, which a browser cannot show.";

// Room for an answer's header and a deck of a few menus, so that the main
// menu is built in one buffer that is sent as it stands.
constexpr std::size_t kAnswerRoom = 2048;
// An answer's buffer, once sent, is kept for the next main menu up to this
// size: a block of this size is not one the heap hands out cheaply, and a
// rare large answer should not stay in memory.
constexpr std::size_t kKeptRoom = 16 * 1024;

// The buffer of the last answer sent, empty and with its room kept.
std::string& spareAnswerRoom() {
    thread_local std::string room;
    return room;
}

void keepAnswerRoom(std::string&& answer) {
    if (answer.capacity() > kKeptRoom || answer.capacity() <= spareAnswerRoom().capacity()) return;
    answer.clear();
    spareAnswerRoom() = std::move(answer);
}

// The buffers of the last phone request answered, empty, for the next one
// to be parsed into. Taken while a request is handled, so a request handled
// meanwhile (a plug-in that lets messages through) parses into fresh ones.
RequestRoom& spareRequestRoom() {
    thread_local RequestRoom room;
    return room;
}

// A page behind the given header block, or behind the plain WML header for its length.
std::string withHeader(const char* header, std::string body) {
    if (!isEmpty(header)) return body.insert(0, header);
    prependAnswerHeader(body, ContentType::Wml, "");
    return body;
}

class Dispatcher {
public:
    Dispatcher(const ServerContext& context, ParsedRequest& request, const ConnectionRecord& connection)
        : context_(context),
          request_(request),
          connection_(connection),
          users_{context.Users, context.SingleUser, context.ProgramGroup->boolValue("Single user")},
          secure_(isSecure(context, connection)),
          browserKey_(secure_ ? request.SessionKey : std::string()) {}

    std::string answer() {
        // Refused before recognition digests the agent with the key.
        if (request_.UserAgent.size() > kMaxUserAgentBytes) return badRequestAnswer("User-Agent too long");
        // However many windows of other processes the plug-ins look for and
        // message, one request waits on them no longer than one bounded wait.
        // The manifest is the same for everyone, and comes without the session's cookie.
        if (secure_ && request_.Path == kManifestPath) return html::typedAnswer(kManifestType, webAppManifest());
        const platform::RemoteCallScope otherProcesses;
        recognise(request_, users_);
        // A browser on the secure listener needs no WML: it gets HTML.
        if (!secure_ && !acceptsWml(request_)) return pointerPage();
        return request_.User == nullptr ? forVisitor() : forUser();
    }

    // Whether the answer must be kept back, and until when or what.
    bool keepsAnswer() const { return !holds_.empty() || keepUntil_.has_value(); }
    const std::vector<platform::ReplyHold>& holds() const { return holds_; }
    HeldAnswers::Clock::time_point keepUntil() const {
        return keepUntil_.value_or(HeldAnswers::Clock::time_point::max());
    }

    // What is due after the answer was handed to the connection, to be run
    // then; empty when nothing is.
    HeldAnswers::AfterSend afterSend() const {
        if (!loggedOut_) return {};
        return [log = accessLog(), request = request_](const ConnectionRecord& connection) {
            log.logEvent(LogEvent::LoggedOut, request, connection);
        };
    }

private:
    // The page for browsers without WML, pointing to the secure listener
    // at the host this browser reached.
    std::string pointerPage() const {
        if (context_.SecurePort == 0) return noWmlPage(0, {});
        const std::string_view local = connection_.localAddress != nullptr ? connection_.localAddress : "";
        return noWmlPage(context_.SecurePort, secureAddressFor(request_.Host, local, context_.SecurePort));
    }

    // Made for an event only, which most requests have none of. A log file
    // named without a folder lies in the log folder.
    AccessLog accessLog() const {
        const PreferenceGroup& group = *context_.ProgramGroup;
        if (!group.boolValue("Log enable")) return AccessLog(AccessLogSettings{});
        std::string file(group.textValue("Log file"));
        if (!file.empty() && file.front() != '/') {
            file = (context_.LogFolder.empty() ? context_.ProgramFolder : context_.LogFolder) + "/" + file;
        }
        return AccessLog(AccessLogSettings{true, std::move(file)}, context_.LogFailures);
    }
    void logEvent(int32_t code) const { accessLog().logEvent(code, request_, connection_); }
    // Read once, when the users are lent to the request.
    bool singleUserMode() const { return users_.SingleUserMode; }
    int32_t maxItems() const { return context_.ProgramGroup->integerValue("Max items"); }

    std::string forVisitor() {
        const SplitPath path = splitPath(request_.Path);
        if (path.First == "Images") return imageAnswer(request_, context_.DataFolder);
        if (path.First == "Login") {
            // A browser's login counts only from this server's own login form.
            if (secure_ && !takeBrowserForm()) return loginAnswer(html::LoginNotice::FormExpired);
            const std::optional<std::string> account = loginAccount(request_, users_);
            if (account && refusedForNow(*account)) return loginAnswer(html::LoginNotice::NotAccepted);
            if (secure_) startBrowserSession();
            bool wrongPassword = false;
            loginAttempt(request_, users_, [this, &wrongPassword] {
                wrongPassword = true;
                logEvent(LogEvent::BadPassword);
            });
            if (account) countAttempt(*account, wrongPassword);
            if (request_.User != nullptr) {
                logEvent(LogEvent::GoodPassword);
                if (secure_) {
                    const bool remembered = request_.KeySource == KeySource::Cookie;
                    cookieLines_ = sessionCookieLine(request_.SessionKey, remembered ? CookieLifetime::Remembered
                                                                                     : CookieLifetime::BrowserSession);
                }
                return forUser();
            }
            return loginAnswer(html::LoginNotice::NotAccepted);
        }
        return loginAnswer();
    }

    // A browser that logs in gets a fresh session key, never the one it came
    // with, so that a key planted in it beforehand is worth nothing. The
    // login keeps it as a remembered cookie for a user who logs in
    // automatically, and draws another for one who does not.
    void startBrowserSession() {
        request_.SessionKey = newSessionId();
        request_.SessionValue.clear();
        request_.KeySource = KeySource::Cookie;
    }

    // Whether the request is a form of this browser session's own pages:
    // POSTed, with the token of the browser's session key as its last token
    // field. Token fields are taken out of the fields either way, so that no
    // plug-in sees them.
    bool takeBrowserForm() {
        std::optional<std::string> token;
        for (const FormField& field : request_.Fields) {
            if (field.Name == kFormTokenField) token = field.Value;
        }
        std::erase_if(request_.Fields, [](const FormField& field) { return field.Name == kFormTokenField; });
        return request_.Method == "POST" && token && formTokenMatches(browserKey_, *token);
    }

    // The token of this browser's forms.
    std::string browserToken() const { return formToken(browserKey_); }

    std::string refusal(const std::string& backUrl) const {
        return html::answer(html::Status::Forbidden,
                            html::refusalPage(urlDecode(request_.Path), browserToken(), backUrl));
    }

    LoginThrottle::Key throttleKey(const std::string& account) const {
        return {connection_.peerAddress != nullptr ? connection_.peerAddress : "", account};
    }

    // While this address waits out a delay for the account, the attempt is
    // not checked: it is logged once per delay and answered as a wrong
    // password, when the delay ends.
    bool refusedForNow(const std::string& account) {
        if (context_.Throttle == nullptr) return false;
        const auto refusal = context_.Throttle->refuse(throttleKey(account), LoginThrottle::Clock::now());
        if (!refusal) return false;
        if (refusal->FirstOfWait) logEvent(LogEvent::DeviceBanned);
        keepUntil_ = refusal->Until;
        return true;
    }

    void countAttempt(const std::string& account, bool wrongPassword) {
        if (context_.Throttle == nullptr) return;
        if (request_.User != nullptr) {
            context_.Throttle->succeeded(throttleKey(account));
        } else if (wrongPassword) {
            context_.Throttle->failed(throttleKey(account), LoginThrottle::Clock::now());
        }
    }

    std::string loginAnswer(html::LoginNotice notice = html::LoginNotice::None) {
        if (secure_) return browserLoginAnswer(notice);
        // A gateway that sends the subscriber number recognises the phone by
        // it; only other phones need a session id of their own.
        const bool hasSubscriberNumber = (request_.Presence & Presence::SubscriberNumber) != 0;
        const std::string sessionId = hasSubscriberNumber ? std::string() : newSessionId();
        std::string answer = loginDeck(sessionId, singleUserMode());
        prependAnswerHeader(answer, ContentType::Wml, sessionId);
        return answer;
    }

    // The login form is bound to the browser's cookie like every other form;
    // a browser that brings none gets one.
    std::string browserLoginAnswer(html::LoginNotice notice) const {
        std::string key = browserKey_;
        std::string cookieLine;
        if (key.empty()) {
            key = newSessionId();
            cookieLine = sessionCookieLine(key, CookieLifetime::BrowserSession);
        }
        return html::answer(html::Status::Ok, html::loginPage(singleUserMode(), formToken(key), notice), cookieLine);
    }

    std::string redirect(const std::string& target) {
        if (secure_) return html::redirectAnswer(target, cookieLines_);
        return redirectAnswer(target, connection_, request_, kRedirectText);
    }

    std::string mainMenu() {
        if (secure_) {
            return html::answer(html::Status::Ok,
                                html::mainMenuPage(request_, *context_.Menus, singleUserMode(), browserToken()));
        }
        std::string answer = std::move(spareAnswerRoom());
        answer.clear();
        answer.reserve(kAnswerRoom);
        appendMainMenuCard(answer, request_, *context_.Menus, singleUserMode());
        prependAnswerHeader(answer, ContentType::Wml, "");
        return answer;
    }

    std::string forUser() {
        if (request_.Path == "/") return mainMenu();
        const SplitPath path = splitPath(request_.Path);
        if (path.First == "Images") return imageAnswer(request_, context_.DataFolder);
        if (path.First == "Login") return redirect("/");
        if (path.First == "Logout") {
            if (secure_ && !takeBrowserForm()) return refusal("/");
            forgetIdentity(request_);
            loggedOut_ = true;
            if (secure_) cookieLines_ = clearedCookieLine();
            return redirect("/");
        }
        MenuPlugin* menu = nullptr;
        for (const auto& candidate : *context_.Menus) {
            if (candidate->MenuName == path.First) {
                menu = candidate.get();
                break;
            }
        }
        if (menu == nullptr) return mainMenu();

        ExecuteResult* result = nullptr;
        std::string folder;
        std::optional<OptionPageContent> submenu;
        std::string rest = path.Rest;
        if (!rest.empty() && rest.back() == '/') {
            rest.pop_back();
            submenu = submenuPageContent(*menu, rest, request_, maxItems());
        } else {
            // A browser carries out an option only from a form of its
            // session's own pages, so that no other site can make it do so.
            if (secure_ && !rest.empty() && !takeBrowserForm()) return refusal(folderOf(request_.Path));
            // A plug-in that waits for something holds the answer instead of
            // waiting inside Execute.
            const platform::ReplyHoldScope replyHolds;
            const ExecuteOutcome outcome = executeOption(*menu, rest, request_.Fields, request_.User->Security);
            holds_ = replyHolds.holds();
            result = outcome.Result;
            folder = outcome.Folder;
            // Only what was carried out is logged: opening or paging a menu's
            // top page, a refusal or an unknown option writes nothing.
            if (outcome.CarriedOut) logEvent(LogEvent::Accessed);
        }
        return chooseAnswer(*menu, result, folder, submenu, rest);
    }

    std::string chooseAnswer(MenuPlugin& menu, const ExecuteResult* result, const std::string& folder,
                             const std::optional<OptionPageContent>& submenu, const std::string& rest) {
        const ExecuteResult none{};
        const ExecuteResult& r = result != nullptr ? *result : none;
        std::string pluginFolder = "/" + menu.MenuName + "/";
        if (!folder.empty()) pluginFolder += folder + "/";

        if (!isEmpty(r.RedirectUrl)) return redirect(r.RedirectUrl);
        if (!isEmpty(r.MenuPath)) {
            std::string target = r.MenuPath;
            for (char& c : target) {
                if (c == '\\') c = '/';
            }
            if (target.front() != '/') target = pluginFolder + target;
            return redirect(target);
        }
        if (!isEmpty(r.Document)) {
            if (secure_ && isEmpty(r.Header)) return message(kWmlDocumentText, pluginFolder, r.Header);
            return withHeader(r.Header, r.Document);
        }
        if (!isEmpty(r.Message)) return message(r.Message, pluginFolder, r.Header);
        if (submenu) return optionPage(*submenu, r.Header);
        if (!rest.empty()) return redirect(pluginFolder);
        return optionPage(menuTopPageContent(menu, request_, maxItems()), r.Header);
    }

    // A plug-in's header block describes a WML deck: browsers get the
    // program's own header for their pages instead.
    std::string message(const char* text, const std::string& backUrl, const char* header) const {
        if (secure_) return html::answer(html::Status::Ok, html::messagePage(text, backUrl));
        return withHeader(header, messageCard(text, backUrl));
    }

    std::string optionPage(const OptionPageContent& content, const char* header) const {
        if (secure_) {
            return html::answer(content.Denied ? html::Status::Forbidden : html::Status::Ok,
                                html::optionPage(content, browserToken()));
        }
        return withHeader(header, optionPageDeck(content, request_));
    }

    const ServerContext& context_;
    ParsedRequest& request_;
    const ConnectionRecord& connection_;
    UserDirectory users_;
    const bool secure_;              // a browser on the secure listener
    const std::string browserKey_;   // the browser's session cookie as it came, or empty
    std::string cookieLines_;        // Set-Cookie lines for a browser's redirect (log-in, log-out)
    bool loggedOut_ = false;  // event 5 is written once the answer has gone out
    std::vector<platform::ReplyHold> holds_;               // the plug-in holds the answer until these go
    std::optional<HeldAnswers::Clock::time_point> keepUntil_;  // a refused login is answered then
};

// The subscriber number counts only from the gateways listed in "Trusted
// gateways", when the list holds any.
ParsedRequest parsePhoneRequest(const ServerContext& context, std::string_view text,
                                const ConnectionRecord& connection) {
    const std::string_view peerHost = connection.peerHost != nullptr ? connection.peerHost : "";
    if (isSecure(context, connection)) return parseBrowserRequest(text, peerHost);
    const bool trusted = trustedGateway(context.ProgramGroup->textValue("Trusted gateways"), peerHost);
    return parseRequest(text, peerHost, trusted ? SubscriberNumber::Read : SubscriberNumber::Ignored,
                        std::move(spareRequestRoom()));
}

// Whether the text holds the blank line that ends a request's headers. A
// phone's whole request ends with it, which is seen without a search.
bool endsHeaders(std::string_view text) {
    return text.ends_with("\r\n\r\n") || text.find("\r\n\r\n") != std::string_view::npos ||
           text.find("\n\n") != std::string_view::npos;
}

// Answers a request that cannot be read with 400; the connection gets no other answer.
void refuse(const ServerContext& context, RequestState& state, ConnectionRecord& connection,
            std::string_view reason) {
    state.Answered = true;
    state.Text.clear();
    state.Text.shrink_to_fit();
    sendAnswer(context, connection, badRequestAnswer(reason));
}

}  // namespace

int32_t securePortPreference(const PreferenceGroup& programGroup, int32_t phonePort) {
    const Preference* port = programGroup.find(kHttpsPortPreference);
    if (port == nullptr || port->Type != PreferenceType::Integer) return 0;
    if (port->Integer < 1 || port->Integer > 65535 || port->Integer == phonePort) return 0;
    return port->Integer;
}

void onConnectionAccepted(ConnectionRecord* connection) {
    connection->userData = new (std::nothrow) RequestState;
    connection->release = releaseRequestState;
}

std::string answerRequest(const ServerContext& context, const std::string& requestText,
                          const ConnectionRecord& connection) {
    ParsedRequest request = parsePhoneRequest(context, requestText, connection);
    Dispatcher dispatcher(context, request, connection);
    std::string answer = dispatcher.answer();
    if (const auto after = dispatcher.afterSend()) after(connection);
    spareRequestRoom() = roomOf(std::move(request));
    return answer;
}

void sendDueAnswers(const ServerContext& context) {
    if (context.Held == nullptr) return;
    context.Held->sendDue(HeldAnswers::Clock::now(), [&context](ConnectionRecord& connection, const std::string& answer) {
        sendAnswer(context, connection, answer);
    });
}

void onConnectionData(const ServerContext& context, const void* block, ConnectionRecord* connection) {
    uint16_t count = 0;
    std::memcpy(&count, block, sizeof count);
    if (count == 0 || connection->closed != 0 || connection->userData == nullptr) return;
    auto* state = static_cast<RequestState*>(connection->userData);
    if (state->Kind != ConnectionKind::PhoneRequest) return;
    // The answer to this connection is decided, sent or only kept back: what
    // arrives meanwhile is not a request of its own.
    if (state->Answered) return;

    const char* bytes = static_cast<const char*>(block) + sizeof count;
    const std::string_view received(bytes, strnlen(bytes, count));
    // A phone's request nearly always comes in one piece: it is read where
    // the plug-in lent it, and only pieces are gathered. A browser's form is
    // complete only with its body.
    const bool secure = isSecure(context, *connection);
    const auto complete = [secure](std::string_view sofar) {
        return secure ? browserRequestComplete(sofar) : endsHeaders(sofar);
    };
    std::string_view text = received;
    if (!state->Text.empty() || !complete(received)) {
        state->Text.append(received);
        if (!complete(state->Text)) {
            // Text is read up to a zero byte, so a request with one before
            // its end could never be read whole; nothing a phone or browser
            // sends has one there. It is refused now rather than left to wait.
            if (received.size() < count) refuse(context, *state, *connection, "NUL byte in request");
            return;
        }
        text = state->Text;
    }
    state->Answered = true;

    ParsedRequest request = parsePhoneRequest(context, text, *connection);
    Dispatcher dispatcher(context, request, *connection);
    std::string answer = dispatcher.answer();
    if (dispatcher.keepsAnswer() && context.Held != nullptr) {
        context.Held->keep(*state, *connection, std::move(answer), dispatcher.holds(), dispatcher.keepUntil(),
                           dispatcher.afterSend(), HeldAnswers::Clock::now());
        return;
    }
    sendAnswerKeeping(context, *state, *connection, request, answer);
    if (const auto after = dispatcher.afterSend()) after(*connection);
    keepAnswerRoom(std::move(answer));
    spareRequestRoom() = roomOf(std::move(request));
}

}  // namespace corvane
