// The port the server listens on: the stored one, or the default, 80 for a
// process that may listen there and 8080 for one that may not; and what the
// user is told about the choice.

#include <gtest/gtest.h>

#include "app/server_port.h"

namespace corvane::app_test {
namespace {

const platform::PortPrivilegeFacts kRoot{0, 0x1fffeffffffULL, 1024};
const platform::PortPrivilegeFacts kUser{1000, 0, 1024};
const platform::PortPrivilegeFacts kUserWithLoweredStart{1000, 0, 80};

struct ChoiceCase {
    const char* name;
    const char* stored;  // the "Port" preference: nullptr none, "#n" an integer, anything else a text
    platform::PortPrivilegeFacts privileges;
    int32_t port;
    std::vector<std::string> noteSays;  // empty: nothing is said
};

void PrintTo(const ChoiceCase& param, std::ostream* out) { *out << param.name; }

class ListeningPort : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ListeningPort, IsTheStoredOneOrTheDefaultThisProcessMayUse) {
    const ChoiceCase& c = GetParam();
    PreferenceGroup program;
    if (c.stored != nullptr && c.stored[0] == '#') program.setInteger("Port", std::stoi(c.stored + 1));
    if (c.stored != nullptr && c.stored[0] != '#') program.setText("Port", c.stored);
    const PortChoice choice = listeningPortOf(program, c.privileges);
    EXPECT_EQ(choice.Port, c.port);
    if (c.noteSays.empty()) {
        EXPECT_EQ(choice.Note, "");
    }
    for (const std::string& part : c.noteSays) EXPECT_NE(choice.Note.find(part), std::string::npos) << choice.Note;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ListeningPort,
    ::testing::Values(
        ChoiceCase{"NoneStoredAsRoot", nullptr, kRoot, 80, {}},
        ChoiceCase{"NoneStoredAsAUser", nullptr, kUser, 8080,
                   {"no port is set; using port 8080", "port 80 is below 1024", "CAP_NET_BIND_SERVICE",
                    "until a port is saved in Options"}},
        ChoiceCase{"NoneStoredWhereEveryoneMayHave80", nullptr, kUserWithLoweredStart, 80, {}},
        ChoiceCase{"StoredAsAUser", "#9000", kUser, 9000, {}},
        // What the user saved is used; if it cannot listen there, the window says why.
        ChoiceCase{"Stored80AsAUser", "#80", kUser, 80, {}},
        ChoiceCase{"StoredZeroAsRoot", "#0", kRoot, 80,
                   {"the stored Port reads as 0, which is not a port number (1 to 65535); using port 80"}},
        ChoiceCase{"StoredTextAsAUser", "eighty", kUser, 8080, {"the stored Port is \"eighty\"", "using port 8080"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefaultPort, Is80UnlessThisProcessMayNotListenThere) {
    EXPECT_EQ(defaultPortFor(kRoot), 80);
    EXPECT_EQ(defaultPortFor(kUser), 8080);
    EXPECT_EQ(defaultPortFor(platform::PortPrivilegeFacts{1000, uint64_t{1} << 10, 1024}), 80);
}

}  // namespace
}  // namespace corvane::app_test
