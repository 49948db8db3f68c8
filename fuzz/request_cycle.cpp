// The whole request cycle: any request text against a program with users
// (one recognised by a cookie, one by a subscriber number, one by the
// Session field only), two menus (one open, one switched off and above every
// user) and the program group, once with users and once in single-user
// mode. The answer must not fault, must begin with an HTTP status line, and
// must carry a Content-Length that matches its body (the fixed page for
// browsers without WML excepted, which has none); no header line may hold a
// lone CR or LF.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/served_request.h"
#include "server/http_answer.h"
#include "server/request_cycle.h"
#include "server/sha1_hex.h"
#include "tests/server/menu_fixture.h"
#include "tests/settings/temp_folder.h"

namespace corvane {
namespace {

using fuzz::fail;
using fuzz::printable;

// The user agent every stored identity was made with; the seed requests send it.
constexpr const char* kUserAgent = "FuzzPhone/1.0";

// At namespace scope because answeringExecute is a plain function that returns pointers and cannot
// see a Program. They stay empty until Program's constructor fills them, each with a different
// member set.
ExecuteResult redirectResult{};
ExecuteResult menuPathResult{};
ExecuteResult absoluteMenuPathResult{};
ExecuteResult documentResult{};
ExecuteResult messageResult{};

// Each option's Value says which kind of result the plug-in answers with.
ExecuteResult* answeringExecute(OptionRecord* option, PostedField*) {
    // An empty or unlisted Value gives null, so "Quiet" is carried out but has no result to show.
    const std::string kind = textOf(option->Value);
    if (kind == "redirect") return &redirectResult;
    if (kind == "menupath") return &menuPathResult;
    if (kind == "absolute") return &absoluteMenuPathResult;
    if (kind == "document") return &documentResult;
    if (kind == "message") return &messageResult;
    return nullptr;
}

// The digest covers the key and kUserAgent together, and Host equals the PeerHost that answer()
// reports.
UidRecord identity(int32_t type, const std::string& key) {
    UidRecord uid;
    uid.Host = "127.0.0.1";
    uid.Type = type;
    uid.Digest = identityDigest(key, kUserAgent);
    return uid;
}

// Index is the record's position in its own list, which executeOption compares with a number in
// brackets. "High" is second on its page, so "Playlists/High(1)" finds it, while
// "Playlists/High(0)" falls through to the branch for unknown entries.
OptionRecord& addOption(OptionList& list, const std::string& id, const std::string& result, int32_t kind,
                        int32_t security) {
    OptionRecord& option = testing::addOption(list, testing::makeRecord(id, id, kind, security));
    setText(option.Value, result);
    option.Index = static_cast<int32_t>(list.size() - 1);
    return option;
}

struct Program {
    testing::TempFolder Folder;
    testing::ListItems Items;
    MenuList Menus;
    std::vector<UserRecord> Users;
    UserRecord SingleUser;
    PreferenceGroup WithUsers;
    PreferenceGroup SingleUserMode;

    Program() {
        redirectResult.RedirectUrl = "wap.example.org/start";
        menuPathResult.MenuPath = "Sub\\Page";
        absoluteMenuPathResult.MenuPath = "/Tools/";
        documentResult.Document = "<?xml version=\"1.0\"?><wml><card><p>done</p></card></wml>";
        messageResult.Message = "Done <now> & \"then\"";

        // The folder must exist before the two images are written into it.
        std::filesystem::create_directory(Folder.path() / "Images");
        testing::writeBytes(Folder.file("Images/Logo.png"), std::string("\x89PNG\r\n\x1a\n", 8));
        // The explicit length matters: the bytes begin with NUL, and without it the string would
        // end there and the file would be empty.
        testing::writeBytes(Folder.file("Images/Logo.wbmp"), std::string("\0\0\x02\x02\xC0\x00", 6));

        auto tools = testing::makeMenu("Tools");
        tools->Execute = answeringExecute;
        // The levels fall around those of the users (bob 0, carol 50, alice 100). An option is
        // refused only when its level is greater, so "Type" at 10 runs for carol but not for bob,
        // and "Say" at 100 still runs for alice.
        addOption(tools->Options, "Go", "redirect", PhoneKind::Plain, -1);
        addOption(tools->Options, "Jump", "menupath", PhoneKind::Confirm, 0);
        addOption(tools->Options, "Home", "absolute", PhoneKind::Plain, 0);
        addOption(tools->Options, "Type", "document", PhoneKind::Input, 10);
        addOption(tools->Options, "Say", "message", PhoneKind::Plain, 100);
        addOption(tools->Options, "Quiet", "", PhoneKind::Plain, -1);
        // An inactive option is dropped before its level is looked at, so it yields an empty
        // outcome, not the refusal text.
        addOption(tools->Options, "Off", "message", PhoneKind::Plain, -1).Active = 0;
        OptionRecord& playlists = addOption(tools->Options, "Playlists", "", PhoneKind::Plain, 50);
        MenuPage& page = testing::addSubmenu(*tools, playlists);
        page.Title = "Playlists";
        addOption(page.Entries, "Mix", "message", PhoneKind::Plain, 0);
        // 500 is above every user, so even alice, who may open the page, gets the refusal.
        addOption(page.Entries, "High", "message", PhoneKind::Plain, 500);
        addOption(page.Entries, "Dark", "message", PhoneKind::Plain, -1).Active = 0;
        // An item is addressed through its List entry: "Playlists/[Lists]Rock" looks up "Lists"
        // and passes "Rock" on as LastText. The "&" in the other item is a character WML has to
        // escape.
        OptionRecord& list = addOption(page.Entries, "Lists", "document", PhoneKind::List, -1);
        Items.attachTo(list, {"Rock", "Jazz & Blues"});
        // Runs once the page is complete; an entry added after this loop would not get its Submenu
        // here.
        for (const auto& entry : page.Entries) setText(entry->Submenu, "Playlists");
        Menus.push_back(std::move(tools));

        auto closed = testing::makeMenu("Closed");
        closed->Execute = answeringExecute;
        closed->Active = false;
        closed->SecurityRequired = 500;
        // The option's own level of -1 bars none of these users, so only the state of the menu
        // keeps it shut.
        addOption(closed->Options, "Secret", "message", PhoneKind::Plain, -1);
        Menus.push_back(std::move(closed));

        UserRecord alice = testing::makeUser("alice", 100);
        alice.PasswordDigest = sha1Hex("secret");
        alice.Identities.push_back(identity(KeySource::Cookie, "alicekey"));
        Users.push_back(alice);
        UserRecord bob = testing::makeUser("bob", 0);
        bob.PasswordDigest = sha1Hex("bobpass");
        bob.Identities.push_back(identity(KeySource::SubscriberNumber, "5550100"));
        Users.push_back(bob);
        UserRecord carol = testing::makeUser("carol", 50);
        // carol is the one user here with automatic login turned off.
        carol.AutoLogin = false;
        carol.PasswordDigest = sha1Hex("carolpass");
        carol.Identities.push_back(identity(KeySource::SessionField, "carolsession"));
        Users.push_back(carol);
        SingleUser.Name = kSingleUserName;
        SingleUser.PasswordDigest = sha1Hex("solo");
        SingleUser.Identities.push_back(identity(KeySource::Cookie, "solokey"));

        // Both groups get the same settings, so the two runs differ only in the "Single user" flag
        // set below. A "Max items" of 3 is less than the 8 options of Tools and the 4 entries of
        // its page.
        for (PreferenceGroup* group : {&WithUsers, &SingleUserMode}) {
            group->ID = kProgramGroupId;
            // Every log line is written and thrown away.
            group->setBool("Log enable", true);
            group->setText("Log file", "/dev/null");
            group->setInteger("Max items", 3);
        }
        WithUsers.setBool("Single user", false);
        SingleUserMode.setBool("Single user", true);
    }

    // One request against a fresh copy of the users: logins and logouts of
    // earlier inputs must not pile up.
    std::string answer(const std::string& request, PreferenceGroup& group) {
        std::vector<UserRecord> users = Users;
        UserRecord singleUser = SingleUser;
        return fuzz::serve({Folder.path().string(), &Menus, &group}, users, singleUser, request);
    }
};

// Only text is lowered, so prefix must be given in lower case. The size test keeps the loop from
// reading past the end of text.
bool startsWithCaseless(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char a = text[i];
        const char lowered = a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a;
        if (lowered != prefix[i]) return false;
    }
    return true;
}

// Empty text counts as no number.
bool isDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

void checkAnswer(const std::string& answer, const std::string& request) {
    // Served without an HTTPS listener: the page says how it is turned on.
    static const std::string noWml = noWmlPage(0, {});
    if (answer == noWml) return;
    const std::string about = " (request " + printable(request) + ", answer " + printable(answer.substr(0, 600)) + ")";

    const std::size_t headerEnd = answer.find("\r\n\r\n");
    if (headerEnd == std::string::npos) fail("no end of the header" + about);
    const std::string header = answer.substr(0, headerEnd + 2);
    const std::size_t bodyLength = answer.size() - headerEnd - 4;

    std::vector<std::string> lines;
    for (std::size_t start = 0; start < header.size();) {
        const std::size_t end = header.find("\r\n", start);
        lines.push_back(header.substr(start, end - start));
        start = end + 2;
    }
    const std::string& status = lines.front();
    if (status.size() < 13 || status.compare(0, 9, "HTTP/1.0 ") != 0 || !isDigits(status.substr(9, 3)) ||
        status[12] != ' ') {
        fail("no HTTP status line" + about);
    }
    int lengths = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.find_first_of("\r\n") != std::string::npos) fail("a lone CR or LF in a header line" + about);
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos || colon == 0) fail("a header line that is no \"Name: value\"" + about);
        if (!startsWithCaseless(line, "content-length: ")) continue;
        ++lengths;
        const std::string value = line.substr(16);
        if (!isDigits(value) || value != std::to_string(bodyLength)) {
            fail("Content-Length " + printable(value) + " for a body of " + std::to_string(bodyLength) + " bytes" + about);
        }
    }
    if (lengths != 1) fail(std::to_string(lengths) + " Content-Length headers" + about);
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace corvane;
    // Built on the first input and kept for all later ones, so the folder, images and menus are
    // made once.
    static Program program;
    // Built with its size, so NUL bytes in the input stay part of the request.
    const std::string request(reinterpret_cast<const char*>(data), size);
    checkAnswer(program.answer(request, program.WithUsers), request);
    checkAnswer(program.answer(request, program.SingleUserMode), request);
    return 0;
}
