// One copy of Corvane per user, against the real program: a second start
// wakes the running copy and ends at once, showing nothing; another
// program's broadcast of the close message ends the running copy, which
// saves its settings; a copy that crashed or hangs does not keep a new start
// from doing its part.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "corvane_process.h"
#include "server/sha1_hex.h"
#include "stand_in_process.h"

namespace {

using e2e::CorvaneProcess;

constexpr const char* kCloseMessage = "{2F9C6A41-E835-4C07-B1D2-7A5E30C8F164}";
constexpr const char* kWokenLine = "Corvane: a second start found this copy running and ended";
// A second copy ends within a second: it only asks, and a peer that hangs
// is waited for half a second at most.
constexpr auto kSecondCopyLimit = std::chrono::milliseconds(1000);

std::string preferences() {
    return "<?xml version=\"1.0\">\r\n\r\n<Preferences>\r\n\t<Users>\r\n"
           "\t\t<User Name=\"Alice\" Security=\"100\" AutoLogin=\"true\" Password=\"" +
           corvane::sha1Hex("secret1") +
           "\"/>\r\n\t</Users>\r\n\t<Group ID=\"Vetch Corvane\">\r\n"
           "\t\t<Preference ID=\"Port\" Type=\"1\">@PORT@</Preference>\r\n"
           "\t\t<Preference ID=\"Single user\" Type=\"3\">false</Preference>\r\n"
           "\t</Group>\r\n</Preferences>";
}

std::size_t occurrences(const std::string& text, const std::string& line) {
    std::size_t count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
}

e2e::StartOptions meeting(const CorvaneProcess& running) {
    e2e::StartOptions options;
    options.runtimeFolderOf = running.folder();
    return options;
}

bool answersPhones(const CorvaneProcess& server) {
    return server.request("GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n").statusLine.rfind("HTTP/1.0 200", 0) == 0;
}

// broadcast-message NAME as a script runs it, meeting the running program; its exit status.
int broadcast(const CorvaneProcess& running, const std::string& name) {
    const pid_t tool = playdeck_test::startProcess(BROADCAST_MESSAGE, {name}, {{"XDG_RUNTIME_DIR", running.folder()}});
    const int status = playdeck_test::waitForEnd(tool, 10'000);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The second copy ended by itself, with exit code 0, within the limit, and
// said nothing.
void expectEndedAtOnce(CorvaneProcess& second) {
    ASSERT_TRUE(second.endedWhileStarting().has_value()) << "the second copy runs: " << second.output();
    EXPECT_LT(*second.endedWhileStarting(), kSecondCopyLimit);
    const int status = second.stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(second.output(), "");
}

TEST(SingleInstance, ASecondStartWakesTheRunningCopyAndEndsAtOnceShowingNothing) {
    CorvaneProcess first(preferences());
    ASSERT_TRUE(first.running()) << first.output();
    CorvaneProcess second(preferences(), meeting(first));
    expectEndedAtOnce(second);
    // Sent, not posted: the first had handled the wake before the second ended.
    EXPECT_EQ(occurrences(first.output(), kWokenLine), 1u) << first.output();
    EXPECT_TRUE(answersPhones(first));

    // The wake message is anybody's to send, and its name means it in any letter case.
    EXPECT_EQ(broadcast(first, "{a3d58e20-7c14-4b6f-8a2d-19e6f4c07b95}"), 0);
    EXPECT_EQ(occurrences(first.output(), kWokenLine), 2u) << first.output();
    EXPECT_EQ(first.stop(), 0) << first.output();
}

TEST(SingleInstance, AnotherProgramsCloseMessageEndsTheRunningCopyWhichSavesItsSettings) {
    CorvaneProcess server(preferences());
    ASSERT_TRUE(server.running()) << server.output();
    // A phone whose identity only this run knows: the settings saved at exit hold it.
    const e2e::Answer login = server.request(
        "GET /Login/?Username=alice&Password=secret1 HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: TestPhone/1.0\r\n"
        "Accept: text/vnd.wap.wml\r\nCookie: ID10=close-test\r\n\r\n");
    ASSERT_EQ(login.statusLine, "HTTP/1.0 302 Redirect") << login.raw;
    ASSERT_EQ(server.readFile("Preferences.xml").find("<UID "), std::string::npos);

    EXPECT_EQ(broadcast(server, kCloseMessage), 0);
    EXPECT_EQ(server.waitForEnd(10'000), 0) << server.output();
    const std::string saved = server.readFile("Preferences.xml");
    EXPECT_NE(saved.find("<UID "), std::string::npos) << saved;
    EXPECT_EQ(server.output().find("could not write"), std::string::npos) << server.output();
    // Nothing is left to get it.
    EXPECT_EQ(broadcast(server, kCloseMessage), 1);
}

TEST(SingleInstance, ACopyThatWasKilledDoesNotKeepANewStartFromRunning) {
    CorvaneProcess crashed(preferences());
    ASSERT_TRUE(crashed.running()) << crashed.output();
    ASSERT_EQ(kill(crashed.pid(), SIGKILL), 0);
    crashed.stop();

    CorvaneProcess next(preferences(), meeting(crashed));
    EXPECT_TRUE(next.running()) << next.output();
    EXPECT_TRUE(answersPhones(next));
    // And it is the copy a later start finds.
    CorvaneProcess later(preferences(), meeting(crashed));
    expectEndedAtOnce(later);
    EXPECT_NE(next.output().find(kWokenLine), std::string::npos) << next.output();
    EXPECT_EQ(next.stop(), 0) << next.output();
}

TEST(SingleInstance, ACopyThatHangsDoesNotHoldASecondStartPastTheWait) {
    CorvaneProcess hanging(preferences());
    ASSERT_TRUE(hanging.running()) << hanging.output();
    ASSERT_EQ(kill(hanging.pid(), SIGSTOP), 0);
    CorvaneProcess second(preferences(), meeting(hanging));
    const bool endedAtOnce = second.endedWhileStarting().has_value();
    ASSERT_EQ(kill(hanging.pid(), SIGCONT), 0);
    ASSERT_TRUE(endedAtOnce) << "the second copy runs: " << second.output();
    EXPECT_LT(*second.endedWhileStarting(), kSecondCopyLimit);
    // It did not end in silence: nothing came to the front, and the user is told which process holds on.
    const int status = second.stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(second.output().find("Corvane is already running (process " + std::to_string(hanging.pid()) +
                                   "), but no window of it answered"),
              std::string::npos)
        << second.output();
    // Running again, the first takes the wake that waited for it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (hanging.output().find(kWokenLine) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        usleep(20'000);
    }
    EXPECT_NE(hanging.output().find(kWokenLine), std::string::npos) << hanging.output();
    EXPECT_EQ(hanging.stop(), 0) << hanging.output();
}

}  // namespace
