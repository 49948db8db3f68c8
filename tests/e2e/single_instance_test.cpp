// One copy of Corvane per user, against the real program: a second start
// wakes the running copy and ends at once, showing nothing; another
// program's broadcast of the close message ends the running copy, which
// saves its settings; a copy that crashed or hangs does not keep a new start
// from doing its part. Other users and other copies: a runtime folder that
// another user made first, copies that cannot tell of each other, and a
// crowd of askers that connect to the window service and say nothing.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "corvane_process.h"
#include "server/sha1_hex.h"
#include "stand_in_process.h"

namespace {

namespace fs = std::filesystem;
using e2e::CorvaneProcess;

constexpr const char* kWakeMessage = "{A3D58E20-7C14-4B6F-8A2D-19E6F4C07B95}";
constexpr const char* kCloseMessage = "{2F9C6A41-E835-4C07-B1D2-7A5E30C8F164}";
constexpr const char* kWokenLine = "Corvane: a second start found this copy running and ended";
constexpr const char* kCannotTell = "cannot tell whether Corvane runs already";
// The unprivileged user of Debian, standing for another user of the machine.
constexpr uid_t kNobody = 65534;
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

// broadcast-message NAME as a script runs it with the given environment; its exit status.
int broadcast(const std::string& name, const std::map<std::string, std::string>& environment) {
    const pid_t tool = playdeck_test::startProcess(BROADCAST_MESSAGE, {name}, environment);
    const int status = playdeck_test::waitForEnd(tool, 10'000);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same, meeting the running program.
int broadcast(const CorvaneProcess& running, const std::string& name) {
    return broadcast(name, {{"XDG_RUNTIME_DIR", running.folder()}});
}

// A phone that logs in: its identity is remembered in memory, and the
// settings saved at exit hold it.
void rememberAPhone(const CorvaneProcess& server) {
    const e2e::Answer login = server.request(
        "GET /Login/?Username=alice&Password=secret1 HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: TestPhone/1.0\r\n"
        "Accept: text/vnd.wap.wml\r\nCookie: ID10=other-copies\r\n\r\n");
    ASSERT_EQ(login.statusLine, "HTTP/1.0 302 Redirect") << login.raw;
}

bool remembersAPhone(const CorvaneProcess& server) {
    return server.readFile("Preferences.xml").find("<UID ") != std::string::npos;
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
    rememberAPhone(server);
    ASSERT_FALSE(remembersAPhone(server));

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
    // It did not end in silence: the user is told which process holds on.
    const int status = second.stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(second.output().find("Corvane is already running (process " + std::to_string(hanging.pid()) +
                                   ") and did not answer within half a second"),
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

// The places a copy started without XDG_RUNTIME_DIR meets its other copies
// in, inside a folder of the test's: the temporary folder, where another
// user has made the folder named for this user first, and the user's cache
// folder, which can be given to the other user as well, so that no place
// is left that is only ours.
class SquattedPlaces {
public:
    enum class Cache { Ours, TheirsToo };

    explicit SquattedPlaces(Cache cacheOwner) {
        char pattern[] = "/tmp/corvane-places-XXXXXX";
        folder_ = mkdtemp(pattern);
        fs::create_directory(temporary());
        fs::create_directory(squatted());
        fs::create_directory(cache());
        chmod(squatted().c_str(), 0700);
        made_ = lchown(squatted().c_str(), kNobody, kNobody) == 0;
        if (cacheOwner == Cache::TheirsToo) made_ = made_ && lchown(cache().c_str(), kNobody, kNobody) == 0;
    }
    ~SquattedPlaces() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    SquattedPlaces(const SquattedPlaces&) = delete;
    SquattedPlaces& operator=(const SquattedPlaces&) = delete;

    // Whether the other user's folders could be made (it takes root).
    bool made() const { return made_; }
    std::string temporary() const { return folder_ + "/tmp"; }
    std::string squatted() const { return temporary() + "/corvane-" + std::to_string(geteuid()); }
    std::string cache() const { return folder_ + "/cache"; }

    // What every program of the user is started with here.
    std::map<std::string, std::string> environment() const {
        return {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", temporary()}, {"XDG_CACHE_HOME", cache()}};
    }
    e2e::StartOptions start(const CorvaneProcess* sameFolderAs = nullptr) const {
        e2e::StartOptions options;
        options.environment = environment();
        options.programFolderOf = sameFolderAs;
        return options;
    }

private:
    std::string folder_;
    bool made_ = false;
};

// The single-instance lock held by a process that has no window at all (a
// copy whose windows are gone): a second start cannot bring anything to the
// front, and says so, with the holder's id, instead of ending in silence.
TEST(SingleInstance, ALockHeldWithoutAWindowIsToldWithTheHoldersProcessAndExitStatusOne) {
    char pattern[] = "/tmp/corvane-lock-XXXXXX";
    const std::string runtime = mkdtemp(pattern);
    ASSERT_EQ(::mkdir((runtime + "/corvane").c_str(), 0700), 0);
    const std::string lock = runtime + "/corvane/{6B1F0C3E-52A7-4D19-9E84-C2A75D0F3B61}.lock";
    // The holder writes its id into the lock's file, as Corvane does, and holds it.
    const pid_t holder = playdeck_test::startProcess(
        "/usr/bin/python3",
        {"-c", "import fcntl, os, sys, time\n"
               "f = open(sys.argv[1], 'w')\n"
               "fcntl.flock(f, fcntl.LOCK_EX)\n"
               "f.write(str(os.getpid()) + '\\n')\n"
               "f.flush()\n"
               "time.sleep(30)\n",
         lock},
        {});
    ASSERT_GT(holder, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Locked once the id is in the file.
    const auto holderWrote = [&] {
        std::ifstream in(lock);
        std::string text;
        std::getline(in, text);
        return text == std::to_string(holder);
    };
    while (!holderWrote() && std::chrono::steady_clock::now() < deadline) usleep(10'000);
    ASSERT_TRUE(holderWrote());

    e2e::StartOptions options;
    options.runtimeFolderOf = runtime;
    CorvaneProcess second(preferences(), options);
    ASSERT_TRUE(second.endedWhileStarting().has_value()) << "the second copy runs: " << second.output();
    const int status = second.stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(second.output().find("Corvane is already running (process " + std::to_string(holder) +
                                   "), but without a window that could be brought to the front. End it (kill " +
                                   std::to_string(holder) + ")"),
              std::string::npos)
        << second.output();
    ::kill(holder, SIGKILL);
    playdeck_test::waitForEnd(holder, 5'000);
    std::filesystem::remove_all(runtime);
}

TEST(SingleInstance, BesideARuntimeFolderOfAnotherUserASecondStartFindsTheFirstWhoseSaveSurvives) {
    SquattedPlaces places(SquattedPlaces::Cache::Ours);
    if (!places.made()) GTEST_SKIP() << "giving a folder to another user takes root";
    CorvaneProcess first(preferences(), places.start());
    ASSERT_TRUE(first.running()) << first.output();
    EXPECT_EQ(first.output().find(kCannotTell), std::string::npos) << first.output();

    CorvaneProcess second("", places.start(&first));
    expectEndedAtOnce(second);
    EXPECT_EQ(occurrences(first.output(), kWokenLine), 1u) << first.output();

    rememberAPhone(first);
    EXPECT_EQ(broadcast(kCloseMessage, places.environment()), 0);
    EXPECT_EQ(first.waitForEnd(10'000), 0) << first.output();
    EXPECT_TRUE(remembersAPhone(first)) << first.readFile("Preferences.xml");
    // The other user's folder got nothing of ours.
    EXPECT_TRUE(fs::is_empty(places.squatted()));
}

// Two starts of one installation where no place is only ours, so that
// neither can tell of the other: both run, the later one without a server
// (the port is the first one's), as each warns the user.
class CopiesThatCannotTell : public ::testing::Test {
protected:
    void SetUp() override {
        if (!places.made()) GTEST_SKIP() << "giving a folder to another user takes root";
        first = std::make_unique<CorvaneProcess>(preferences(), places.start());
        ASSERT_TRUE(first->running()) << first->output();
        second = std::make_unique<CorvaneProcess>("", places.start(first.get()));
        ASSERT_FALSE(second->endedWhileStarting().has_value()) << second->output();
        for (const CorvaneProcess* copy : {first.get(), second.get()}) {
            EXPECT_NE(copy->output().find(kCannotTell), std::string::npos) << copy->output();
        }
    }

    SquattedPlaces places{SquattedPlaces::Cache::TheirsToo};
    std::unique_ptr<CorvaneProcess> first;
    std::unique_ptr<CorvaneProcess> second;
};

TEST_F(CopiesThatCannotTell, ALaterCopyEndingAfterTheFirstLeavesWhatTheFirstSaved) {
    rememberAPhone(*first);
    EXPECT_EQ(first->stop(), 0) << first->output();
    ASSERT_TRUE(remembersAPhone(*first)) << first->output();
    const std::string saved = first->readFile("Preferences.xml");

    EXPECT_EQ(second->stop(), 0) << second->output();
    EXPECT_EQ(first->readFile("Preferences.xml"), saved);
}

TEST_F(CopiesThatCannotTell, ALaterCopyEndingBeforeTheFirstLeavesTheFileForTheFirstToSave) {
    // The later copy ends first, having changed nothing: the file stays as the test wrote it.
    const std::string before = first->readFile("Preferences.xml");
    EXPECT_EQ(second->stop(), 0) << second->output();
    EXPECT_EQ(first->readFile("Preferences.xml"), before);
    // So the first's save, later, still finds the file as it read it.
    rememberAPhone(*first);
    EXPECT_EQ(first->stop(), 0) << first->output();
    EXPECT_TRUE(remembersAPhone(*first)) << first->output();
}

// Connections to a window service that say nothing, as many as asked for,
// each made again as soon as the service closes it, until the crowd ends.
class SilentCrowd {
public:
    SilentCrowd(std::string socket, int size) : socket_(std::move(socket)), fds_(static_cast<std::size_t>(size), -1) {
        for (int& fd : fds_) fd = connectToService();
        thread_ = std::thread([this] { keepUp(); });
    }
    ~SilentCrowd() {
        stop_ = true;
        thread_.join();
        for (int fd : fds_) {
            if (fd >= 0) ::close(fd);
        }
    }
    SilentCrowd(const SilentCrowd&) = delete;
    SilentCrowd& operator=(const SilentCrowd&) = delete;

    // How many of its connections were open when it last looked.
    int connected() const { return connected_.load(); }

private:
    int connectToService() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        if (fd >= 0) ::close(fd);
        return -1;
    }
    // Ends with the crowd, or after a minute at most.
    void keepUp() {
        for (int round = 0; round < 12'000 && !stop_; ++round) {
            int open = 0;
            for (int& fd : fds_) {
                pollfd closed{fd, POLLIN, 0};
                if (fd >= 0 && ::poll(&closed, 1, 0) > 0) {
                    ::close(fd);
                    fd = -1;
                }
                if (fd < 0) fd = connectToService();
                open += fd >= 0 ? 1 : 0;
            }
            connected_ = open;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string socket_;
    std::vector<int> fds_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connected_{0};
    std::thread thread_;
};

TEST(SingleInstance, ABroadcastReachesTheWindowWhileFortySilentClientsHoldItsService) {
    CorvaneProcess server(preferences());
    ASSERT_TRUE(server.running()) << server.output();
    const std::map<std::string, std::string> meeting{{"XDG_RUNTIME_DIR", server.folder()}};
    {
        SilentCrowd crowd(server.folder() + "/corvane/" + std::to_string(server.pid()) + ".sock", 40);
        for (int attempt = 1; attempt <= 5; ++attempt) {
            EXPECT_EQ(broadcast(kWakeMessage, meeting), 0) << "attempt " << attempt;
        }
        EXPECT_GT(crowd.connected(), 30) << "the crowd did not keep the service full";
    }
    EXPECT_EQ(occurrences(server.output(), kWokenLine), 5u) << server.output();
    // And it still closes when asked.
    EXPECT_EQ(broadcast(kCloseMessage, meeting), 0);
    EXPECT_EQ(server.waitForEnd(10'000), 0) << server.output();
}

}  // namespace
