// Whether the process may listen on a port: the system's first
// unprivileged port, CAP_NET_BIND_SERVICE, and root only where the
// capabilities cannot be read.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/port_privileges.h"

namespace platform {
namespace {

constexpr uint64_t kNetBindService = uint64_t{1} << 10;
constexpr uint64_t kAllButNetBindService = 0x1fffeffffffULL & ~kNetBindService;

struct PrivilegeCase {
    const char* name;
    int32_t port;
    PortPrivilegeFacts facts;
    bool may;
};

void PrintTo(const PrivilegeCase& param, std::ostream* out) { *out << param.name; }

class MayListenOn : public ::testing::TestWithParam<PrivilegeCase> {};

TEST_P(MayListenOn, FollowsTheCapabilityAndTheSystemsFirstUnprivilegedPort) {
    EXPECT_EQ(mayListenOn(GetParam().port, GetParam().facts), GetParam().may);
}

INSTANTIATE_TEST_SUITE_P(
    Facts, MayListenOn,
    ::testing::Values(
        PrivilegeCase{"UserOn80", 80, {1000, 0, 1024}, false},
        PrivilegeCase{"UserOn1023", 1023, {1000, 0, 1024}, false},
        PrivilegeCase{"UserOn1024", 1024, {1000, 0, 1024}, true},
        PrivilegeCase{"UserOn8080", 8080, {1000, 0, 1024}, true},
        PrivilegeCase{"UserGivenTheCapability", 80, {1000, kNetBindService, 1024}, true},
        PrivilegeCase{"RootWithAllCapabilities", 80, {0, 0x1fffeffffffULL, 1024}, true},
        // A container's root that was not given the capability cannot listen there.
        PrivilegeCase{"RootWithoutTheCapability", 80, {0, kAllButNetBindService, 1024}, false},
        PrivilegeCase{"SystemLetsEveryoneHave80", 80, {1000, 0, 80}, true},
        PrivilegeCase{"SystemLetsEveryoneHaveAll", 80, {1000, 0, 0}, true},
        PrivilegeCase{"SystemKeeps81ButNot80", 80, {1000, 0, 81}, false},
        PrivilegeCase{"UnreadableStartMeans1024", 1000, {1000, 0, std::nullopt}, false},
        PrivilegeCase{"UnreadableStartAbove1024", 1024, {1000, 0, std::nullopt}, true},
        // Without /proc the user decides.
        PrivilegeCase{"UnreadableCapabilitiesRoot", 80, {0, std::nullopt, std::nullopt}, true},
        PrivilegeCase{"UnreadableCapabilitiesUser", 80, {1000, std::nullopt, std::nullopt}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PortPrivileges, TheEffectiveSetIsReadFromTheProcessStatus) {
    const std::string status = "Name:\tCorvane\nUid:\t1000\t1000\t1000\t1000\nCapInh:\t0000000000000000\n"
                               "CapPrm:\t0000000000000400\nCapEff:\t0000000000000400\nCapBnd:\t000001ffffffffff\n";
    EXPECT_EQ(effectiveCapabilitiesIn(status), kNetBindService);
    EXPECT_EQ(effectiveCapabilitiesIn("CapEff:\t000001fffeffffff\r\n"), 0x1fffeffffffULL);
    EXPECT_EQ(effectiveCapabilitiesIn("CapPrm:\t0000000000000400\n"), std::nullopt) << "no effective set";
    EXPECT_EQ(effectiveCapabilitiesIn("CapEff:\t\n"), std::nullopt);
    EXPECT_EQ(effectiveCapabilitiesIn("CapEff:\t00zz\n"), std::nullopt);
}

// What the facts say of this process is what the kernel does when it tries.
TEST(PortPrivileges, TheFactsOfThisProcessAgreeWithTheKernel) {
    const PortPrivilegeFacts facts = portPrivilegeFacts();
    EXPECT_EQ(facts.effectiveUid, ::geteuid());
    ASSERT_TRUE(facts.effectiveCapabilities.has_value()) << "/proc/self/status names no CapEff";
    // Port 1 on loopback: a privileged port nobody here listens on.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(1);
    const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int error = errno;
    ::close(fd);
    if (bound != 0 && error != EACCES) GTEST_SKIP() << "port 1 is taken: " << error;
    EXPECT_EQ(mayListenOn(1, facts), bound == 0);
}

}  // namespace
}  // namespace platform
