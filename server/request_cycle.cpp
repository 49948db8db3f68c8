#include "server/request_cycle.h"

#include <cstring>
#include <optional>

#include "menu/execute_option.h"
#include "platform/find_window.h"
#include "platform/reply_hold.h"
#include "server/access_log.h"
#include "server/http_answer.h"
#include "server/image_server.h"
#include "server/login_deck.h"
#include "server/main_menu.h"
#include "server/option_pages.h"
#include "server/peer_address.h"
#include "server/request_parser.h"
#include "server/sessions.h"
#include "server/url_coding.h"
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
          users_{context.Users, context.SingleUser, singleUserMode()} {}

    std::string answer() {
        // Refused before recognition digests the agent with the key.
        if (request_.UserAgent.size() > kMaxUserAgentBytes) return badRequestAnswer("User-Agent too long");
        // However many windows of other processes the plug-ins look for and
        // message, one request waits on them no longer than one bounded wait.
        const platform::RemoteCallScope otherProcesses;
        recognise(request_, users_);
        if (!acceptsWml(request_)) return noWmlPage();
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
    // Made for an event only, which most requests have none of. A log file
    // named without a folder lies beside the program, like every other file of it.
    AccessLog accessLog() const {
        const PreferenceGroup& group = *context_.ProgramGroup;
        if (!group.boolValue("Log enable")) return AccessLog(AccessLogSettings{});
        std::string file(group.textValue("Log file"));
        if (!file.empty() && file.front() != '/') file = context_.ProgramFolder + "/" + file;
        return AccessLog(AccessLogSettings{true, std::move(file)});
    }
    void logEvent(int32_t code) const { accessLog().logEvent(code, request_, connection_); }
    bool singleUserMode() const { return context_.ProgramGroup->boolValue("Single user"); }
    int32_t maxItems() const { return context_.ProgramGroup->integerValue("Max items"); }

    std::string forVisitor() {
        const SplitPath path = splitPath(request_.Path);
        if (path.First == "Images") return imageAnswer(request_, context_.ProgramFolder);
        if (path.First == "Login") {
            const std::optional<std::string> account = loginAccount(request_, users_);
            if (account && refusedForNow(*account)) return loginAnswer();
            bool wrongPassword = false;
            loginAttempt(request_, users_, [this, &wrongPassword] {
                wrongPassword = true;
                logEvent(LogEvent::BadPassword);
            });
            if (account) countAttempt(*account, wrongPassword);
            if (request_.User != nullptr) {
                logEvent(LogEvent::GoodPassword);
                return forUser();
            }
        }
        return loginAnswer();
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

    std::string loginAnswer() {
        // A gateway that sends the subscriber number recognises the phone by
        // it; only other phones need a session id of their own.
        const bool hasSubscriberNumber = (request_.Presence & Presence::SubscriberNumber) != 0;
        const std::string sessionId = hasSubscriberNumber ? std::string() : newSessionId();
        std::string answer = loginDeck(sessionId, singleUserMode());
        prependAnswerHeader(answer, ContentType::Wml, sessionId);
        return answer;
    }

    std::string redirect(const std::string& target) {
        return redirectAnswer(target, connection_, request_, kRedirectText);
    }

    std::string mainMenu() {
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
        if (path.First == "Images") return imageAnswer(request_, context_.ProgramFolder);
        if (path.First == "Login") return redirect("/");
        if (path.First == "Logout") {
            forgetIdentity(request_);
            loggedOut_ = true;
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
        std::string submenu;
        std::string rest = path.Rest;
        if (!rest.empty() && rest.back() == '/') {
            rest.pop_back();
            submenu = submenuPage(*menu, rest, request_, maxItems());
        } else {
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
                             const std::string& submenu, const std::string& rest) {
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
        if (!isEmpty(r.Document)) return withHeader(r.Header, r.Document);
        if (!isEmpty(r.Message)) return withHeader(r.Header, messageCard(r.Message, pluginFolder));
        if (!submenu.empty()) return withHeader(r.Header, submenu);
        if (!rest.empty()) return redirect(pluginFolder);
        return withHeader(r.Header, menuTopPage(menu, request_, maxItems()));
    }

    const ServerContext& context_;
    ParsedRequest& request_;
    const ConnectionRecord& connection_;
    UserDirectory users_;
    bool loggedOut_ = false;  // event 5 is written once the answer has gone out
    std::vector<platform::ReplyHold> holds_;               // the plug-in holds the answer until these go
    std::optional<HeldAnswers::Clock::time_point> keepUntil_;  // a refused login is answered then
};

// The subscriber number counts only from the gateways listed in "Trusted
// gateways", when the list holds any.
ParsedRequest parsePhoneRequest(const ServerContext& context, std::string_view text,
                                const ConnectionRecord& connection) {
    const std::string_view peerHost = connection.peerHost != nullptr ? connection.peerHost : "";
    const bool trusted = trustedGateway(context.ProgramGroup->textValue("Trusted gateways"), peerHost);
    return parseRequest(text, peerHost, trusted ? SubscriberNumber::Read : SubscriberNumber::Ignored);
}

// Whether the text holds the blank line that ends a request's headers.
bool endsHeaders(std::string_view text) {
    return text.find("\r\n\r\n") != std::string_view::npos || text.find("\n\n") != std::string_view::npos;
}

}  // namespace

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
    // the plug-in lent it, and only pieces are gathered.
    std::string_view text = received;
    if (!state->Text.empty() || !endsHeaders(received)) {
        state->Text.append(received);
        if (!endsHeaders(state->Text)) return;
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
    sendAnswer(context, *connection, answer);
    if (const auto after = dispatcher.afterSend()) after(*connection);
    keepAnswerRoom(std::move(answer));
}

}  // namespace corvane
