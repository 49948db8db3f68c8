#pragma once
// A whole server in memory for the request-cycle tests: users with
// remembered phones, a program group, a program folder with images and an
// access log, and menus whose Execute answers by the option picked: with a
// message, a redirect, a document or nothing, and a record of every call.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "server/request_cycle.h"
#include "server/sessions.h"
#include "server/sha1_hex.h"

namespace corvane::testing {

// One call of the fixture's Execute: the option's ID and the fields posted.
struct ExecuteCall {
    std::string OptionId;
    FormFields Fields;
};

inline std::vector<ExecuteCall>& executeCalls() {
    static std::vector<ExecuteCall> calls;
    return calls;
}

// Answers by the option's ID: "msg" a message, "in" a message repeating the
// Input field, "conf" a message, "go" an outside address, "path" a path
// inside the menu, "doc" a document of its own, anything else nothing.
inline ExecuteResult* answeringExecute(OptionRecord* option, PostedField* fields) {
    static ExecuteResult result;
    static std::string text;
    ExecuteCall call{textOf(option->ID), {}};
    for (PostedField* field = fields; field != nullptr && field->name != nullptr; ++field) {
        call.Fields.push_back({field->name, field->value});
    }
    executeCalls().push_back(call);
    result = ExecuteResult{};
    const std::string& id = call.OptionId;
    if (id == "msg") {
        result.Message = "Line 1\r\nLine <2> & 'three'\nend";
    } else if (id == "in") {
        text = "You typed: ";
        for (const FormField& field : call.Fields) {
            if (field.Name == "Input") text += field.Value;
        }
        result.Message = text.c_str();
    } else if (id == "conf") {
        result.Message = "Done";
    } else if (id == "go") {
        result.RedirectUrl = "www.example.org/page";
    } else if (id == "path") {
        result.MenuPath = "Sub/";
    } else if (id == "doc") {
        result.Document = "<?xml version=\"1.0\"?><wml><card><p>Own deck</p></card></wml>";
    } else {
        return nullptr;
    }
    return &result;
}

// The fixture's own session keys and user agent.
inline constexpr const char* kAgent = "Phone/1.0";
inline constexpr const char* kAnnaKey = "key-anna";
inline constexpr const char* kBobSession = "session-bob";

class ServerFixture {
public:
    ServerFixture() {
        executeCalls().clear();
        folder_ = std::filesystem::temp_directory_path() / ("corvane-cycle-" + std::to_string(::getpid()) + "-" +
                                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(folder_ / "Images");
        std::ofstream(folder_ / "Images" / "Logo.png", std::ios::binary) << "PNG bytes";
        std::ofstream(folder_ / "Images" / "Logo.wbmp", std::ios::binary) << "WBMP bytes";

        group.ID = kProgramGroupId;
        group.setBool("Single user", false);
        group.setInteger("Max items", 4);
        group.setBool("Log enable", true);
        group.setText("Log file", "access.log");

        // anna is known by her cookie, bob (no auto-login) by his Session value.
        UserRecord anna = makeUser("anna", 50);
        anna.PasswordDigest = passwordDigest("pw");
        anna.Identities.push_back(identity(KeySource::Cookie, kAnnaKey));
        users.push_back(anna);
        UserRecord bob = makeUser("bob", 50);
        bob.AutoLogin = false;
        bob.PasswordDigest = passwordDigest("pw2");
        bob.Identities.push_back(identity(KeySource::SessionField, kBobSession));
        users.push_back(bob);
        single.Name = kSingleUserName;
        single.PasswordDigest = passwordDigest("pin");

        buildMenus();

        context.ProgramFolder = folder_.string();
        context.DataFolder = folder_.string();
        context.Menus = &menus;
        context.Users = &users;
        context.SingleUser = &single;
        context.ProgramGroup = &group;
    }
    ~ServerFixture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ServerFixture(const ServerFixture&) = delete;
    ServerFixture& operator=(const ServerFixture&) = delete;

    // A connection from the fixture's phone, accepted on port.
    static ConnectionRecord connectionOn(int32_t port) {
        ConnectionRecord connection{};
        connection.peerAddress = "127.0.0.1";
        connection.peerHost = "127.0.0.1";
        connection.localAddress = "127.0.0.2";
        connection.port = port;
        return connection;
    }

    std::string answer(const std::string& requestText, int32_t port) const {
        const ConnectionRecord connection = connectionOn(port);
        return answerRequest(context, requestText, connection);
    }

    // The access log's lines so far.
    std::vector<std::string> logLines() const {
        std::ifstream in(folder_ / "access.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    MenuList menus;
    std::vector<UserRecord> users;
    UserRecord single;
    PreferenceGroup group;
    ServerContext context;
    ListItems songs;

private:
    static UidRecord identity(int32_t type, const std::string& key) {
        UidRecord remembered;
        remembered.Host = "127.0.0.1";
        remembered.Type = type;
        remembered.Digest = identityDigest(key, kAgent);
        return remembered;
    }

    void buildMenus() {
        auto tools = makeMenu("Tools");
        tools->Execute = answeringExecute;
        OptionList& options = tools->Options;
        addOption(options, makeRecord("plain", "Plain one"));
        addOption(options, makeRecord("msg", "Say <hi> & \"bye\""));
        OptionRecord& input = addOption(options, makeRecord("in", "Type it", PhoneKind::Input));
        setText(input.LastText, "last & <text>");
        addOption(options, makeRecord("conf", "Track +", PhoneKind::Confirm));
        OptionRecord& sub = addOption(options, makeRecord("Sub", "More"));
        MenuPage& subPage = addSubmenu(*tools, sub);
        subPage.Entries.push_back(copyOptionRecord(makeRecord("x", "X")));
        OptionRecord added = makeRecord("u", "Added");
        added.AddOption = 1;
        added.Index = 4;
        subPage.Entries.push_back(copyOptionRecord(added));
        OptionRecord& list = addOption(options, makeRecord("Songs", "Songs", PhoneKind::List));
        songs.attachTo(list, {"One", "Two"});
        OptionRecord& secret = addOption(options, makeRecord("Secret", "Secret", PhoneKind::Plain, 100));
        addSubmenu(*tools, secret).Entries.push_back(copyOptionRecord(makeRecord("s", "S")));
        addOption(options, makeRecord("go", "Go out"));
        addOption(options, makeRecord("path", "Jump"));
        addOption(options, makeRecord("doc", "Own deck"));
        menus.push_back(std::move(tools));

        auto hostile = makeMenu("A&B <\"menu\"> 'q'");
        hostile->Execute = answeringExecute;
        addOption(hostile->Options, makeRecord("o&<\"'>", "<b>\"x\" & 'y'</b>"));
        menus.push_back(std::move(hostile));

        auto off = makeMenu("Off");
        off->Active = false;
        addOption(off->Options, makeRecord("a", "A"));
        menus.push_back(std::move(off));

        auto high = makeMenu("High");
        high->SecurityRequired = 100;
        addOption(high->Options, makeRecord("a", "A"));
        menus.push_back(std::move(high));
    }

    std::filesystem::path folder_;
};

}  // namespace corvane::testing
