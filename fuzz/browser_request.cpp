// A browser's request on the secure listener, from the bytes that decide
// whether it is complete to what it makes happen. The program has users a
// browser is recognised as by its session cookie (alice, bob) and a menu
// whose options say when they run. The oracle is the form token's promise:
// nothing runs, nobody logs in and nobody logs out unless the request is a
// POST carrying, as a form field, the token of the very session key the
// server acted on; and no plug-in ever sees a token field.
//
// The token's secret is drawn when the program starts, so no stored input
// can hold a token: the input's "{A}", "{B}" and "{V}" stand for the tokens
// of alice's, bob's and a visitor's session keys, and are replaced before
// the request is made.
//
// The parser's own promise is checked as well: once browserRequestComplete
// says a request is whole, bytes after it (a token among them) change
// neither that verdict nor what parseBrowserRequest reads.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/served_request.h"
#include "server/browser_session.h"
#include "server/request_cycle.h"
#include "server/request_parser.h"
#include "server/sha1_hex.h"
#include "tests/server/menu_fixture.h"
#include "tests/settings/temp_folder.h"

namespace corvane {
namespace {

using fuzz::fail;
using fuzz::printable;

constexpr const char* kUserAgent = "FuzzBrowser/1.0";
constexpr int32_t kSecurePort = 8443;

struct KnownKey {
    const char* Placeholder;
    const char* Key;
};
constexpr KnownKey kKnownKeys[] = {{"{A}", "alicekey"}, {"{B}", "bobkey"}, {"{V}", "visitorkey"}};

// What the plug-in saw during one request.
struct Runs {
    int Count = 0;
    bool SawToken = false;
};
Runs runs;

ExecuteResult doneResult{};

ExecuteResult* recordingExecute(OptionRecord*, PostedField* fields) {
    ++runs.Count;
    for (PostedField* field = fields; field != nullptr && field->name != nullptr; ++field) {
        if (kFormTokenField == field->name) runs.SawToken = true;
    }
    return &doneResult;
}

UidRecord cookieIdentity(const std::string& key) {
    UidRecord uid;
    uid.Host = "127.0.0.1";
    uid.Type = KeySource::Cookie;
    uid.Digest = identityDigest(key, kUserAgent);
    return uid;
}

struct Program {
    testing::TempFolder Folder;
    MenuList Menus;
    std::vector<UserRecord> Users;
    UserRecord SingleUser;
    PreferenceGroup Group;

    Program() {
        doneResult.Message = "Done";
        auto tools = testing::makeMenu("Tools");
        tools->Execute = recordingExecute;
        for (const char* id : {"Go", "Say"}) {
            OptionRecord& option = testing::addOption(tools->Options, testing::makeRecord(id, id));
            option.Index = static_cast<int32_t>(tools->Options.size() - 1);
        }
        OptionRecord& input =
            testing::addOption(tools->Options, testing::makeRecord("Type", "Type", PhoneKind::Input, 0));
        input.Index = static_cast<int32_t>(tools->Options.size() - 1);
        Menus.push_back(std::move(tools));

        UserRecord alice = testing::makeUser("alice", 100);
        alice.PasswordDigest = sha1Hex("secret");
        alice.Identities.push_back(cookieIdentity("alicekey"));
        Users.push_back(alice);
        UserRecord bob = testing::makeUser("bob", 0);
        bob.PasswordDigest = sha1Hex("bobpass");
        bob.Identities.push_back(cookieIdentity("bobkey"));
        Users.push_back(bob);
        SingleUser.Name = kSingleUserName;
        SingleUser.PasswordDigest = sha1Hex("solo");

        Group.ID = kProgramGroupId;
        Group.setBool("Log enable", false);
        Group.setInteger("Max items", 3);
        Group.setBool("Single user", false);
    }

    // The answer to one request, and whether any user's identities changed
    // (a login or a log-out), against a fresh copy of the users.
    std::string answer(const std::string& request, bool& identitiesChanged) {
        std::vector<UserRecord> users = Users;
        UserRecord singleUser = SingleUser;
        std::string answer = fuzz::serve({Folder.path().string(), &Menus, &Group, "127.0.0.1", kSecurePort, kSecurePort},
                                         users, singleUser, request);
        identitiesChanged = false;
        for (std::size_t i = 0; i < users.size(); ++i) {
            if (users[i].Identities.size() != Users[i].Identities.size()) identitiesChanged = true;
            for (std::size_t j = 0; !identitiesChanged && j < users[i].Identities.size(); ++j) {
                if (users[i].Identities[j].Digest != Users[i].Identities[j].Digest) identitiesChanged = true;
            }
        }
        return answer;
    }
};

std::string withTokens(std::string text) {
    for (const KnownKey& known : kKnownKeys) {
        const std::string token = formToken(known.Key);
        for (std::size_t at = text.find(known.Placeholder); at != std::string::npos;
             at = text.find(known.Placeholder, at + token.size())) {
            text.replace(at, std::strlen(known.Placeholder), token);
        }
    }
    return text;
}

bool sameRequest(const ParsedRequest& a, const ParsedRequest& b) {
    if (a.Method != b.Method || a.Path != b.Path || a.SessionKey != b.SessionKey || a.KeySource != b.KeySource ||
        a.UserAgent != b.UserAgent || a.Fields.size() != b.Fields.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.Fields.size(); ++i) {
        if (a.Fields[i].Name != b.Fields[i].Name || a.Fields[i].Value != b.Fields[i].Value) return false;
    }
    return true;
}

void checkCompleteness(const std::string& text) {
    if (!browserRequestComplete(text)) return;
    const std::string more = text + "&FormToken=" + formToken("alicekey") + "&Username=alice\r\n\r\n";
    if (!browserRequestComplete(more)) fail("a whole request is no longer whole with more bytes: " + printable(text));
    if (!sameRequest(parseBrowserRequest(text, "127.0.0.1"), parseBrowserRequest(more, "127.0.0.1"))) {
        fail("bytes after a whole request were read into it: " + printable(text));
    }
}

// Whether the request carries, as a field, the token of the key it was served under.
bool carriesItsToken(const std::string& text) {
    const ParsedRequest parsed = parseBrowserRequest(text, "127.0.0.1");
    if (parsed.SessionKey.empty()) return false;
    const std::string token = formToken(parsed.SessionKey);
    if (text.find(token) == std::string::npos) return false;
    for (const FormField& field : parsed.Fields) {
        if (field.Name == kFormTokenField && field.Value == token) return true;
    }
    return false;
}

void checkTokenRule(Program& program, const std::string& text) {
    runs = {};
    bool identitiesChanged = false;
    const std::string answer = program.answer(text, identitiesChanged);
    const std::string about = " (request " + printable(text) + ", answer " + printable(answer.substr(0, 300)) + ")";
    if (answer.compare(0, 9, "HTTP/1.0 ") != 0 && answer.compare(0, 9, "HTTP/1.1 ") != 0) fail("no status line" + about);
    if (runs.SawToken) fail("a plug-in saw the form token" + about);
    if (runs.Count == 0 && !identitiesChanged) return;
    const char* what = runs.Count > 0 ? "an option ran" : "a login or log-out";
    if (text.compare(0, 5, "POST ") != 0) fail(std::string(what) + " without a POST" + about);
    if (!carriesItsToken(text)) fail(std::string(what) + " without the token of its session" + about);
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace corvane;
    static Program program;
    const std::string text = withTokens(std::string(reinterpret_cast<const char*>(data), size));
    checkCompleteness(text);
    checkTokenRule(program, text);
    return 0;
}
