// Nothing frozen: the real program with the shipped Playdeck plug-in, while
// other processes hang (a peer whose socket accepts and never answers, a
// stopped player) or a player takes its time to show its window. A phone's
// Playdeck page is answered after one short wait at most, and the other
// phones are answered meanwhile.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "playdeck_phone.h"
#include "stand_in_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using e2e::Answer;

// Generous: one bounded wait is 100 ms; the frozen program took 20 to 40 s.
constexpr auto kWellWithin = std::chrono::seconds(2);

struct Timed {
    Answer answer;
    Clock::duration took{};
};

class PlaydeckWaits : public ::testing::Test {
protected:
    void SetUp() override { start({}); }

    void start(const std::map<std::string, std::string>& environment) {
        server = std::make_unique<e2e::CorvaneProcess>(e2e::playdeckPreferences(), std::vector<std::string>{},
                                                       environment);
        ASSERT_TRUE(server->running()) << server->output();
        phone = std::make_unique<e2e::PlaydeckPhone>(*server);
        session = phone->logIn();
        ASSERT_EQ(session.size(), 40u);
    }

    void TearDown() override {
        for (pid_t pid : players) {
            kill(pid, SIGCONT);
            kill(pid, SIGTERM);
            playdeck_test::waitForEnd(pid);
        }
        if (server) {
            EXPECT_EQ(server->stop(), 0) << server->output();
        }
        record.endStarters();
        std::filesystem::remove(record.path());
    }

    // A stand-in player of the test's, in the folder the program meets its peers in.
    pid_t startPlayer() {
        players.push_back(playdeck_test::startProcess(
            STAND_IN_PLAYER, {},
            {{"PLAYDECK_STAND_IN_RECORD", record.path()}, {"XDG_RUNTIME_DIR", server->folder()},
             {"QT_QPA_PLATFORM", "offscreen"}}));
        EXPECT_TRUE(record.waitFor("ready"));
        return players.back();
    }

    // The stand-in installed where "Open Playdeck" starts the player from.
    void installPlayer() {
        const std::string program = server->folder() + "/windows/c/Program Files/Windows Playdeck/wmplayer.exe";
        std::filesystem::remove(program);
        std::filesystem::create_symlink(STAND_IN_PLAYER, program);
    }

    Timed timedGet(const std::string& target, const e2e::PhoneLine& line = {}) const {
        const auto begin = Clock::now();
        Answer answer = phone->get(target + (target.find('?') == std::string::npos ? "?" : "&") + "Session=" + session,
                                   line);
        return {std::move(answer), Clock::now() - begin};
    }
    std::future<Timed> later(const std::string& target, const e2e::PhoneLine& line = {}) const {
        return std::async(std::launch::async, [this, target, line] { return timedGet(target, line); });
    }

    // While one phone waits for its page or its answer: a second phone's main menu.
    void expectAnotherPhoneAnsweredMeanwhile() const {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const Timed menu = timedGet("/");
        EXPECT_NE(menu.answer.body.find("Playdeck"), std::string::npos) << menu.answer.raw;
        EXPECT_LT(menu.took, kWellWithin);
    }

    std::unique_ptr<e2e::CorvaneProcess> server;
    std::unique_ptr<e2e::PlaydeckPhone> phone;
    std::string session;
    playdeck_test::Record record{std::filesystem::temp_directory_path().string() + "/corvane-waits-" +
                                 std::to_string(getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt"};
    std::vector<pid_t> players;
};

TEST_F(PlaydeckWaits, APeerThatAcceptsAndNeverAnswersCostsThePageOneShortWait) {
    startPlayer();
    // Named by the test's process id: older than the player's, so asked first.
    playdeck_test::SilentPeer hanging(server->folder() + "/corvane", getpid());
    ASSERT_TRUE(hanging.listening());

    auto page = later("/Playdeck/");
    expectAnotherPhoneAnsweredMeanwhile();
    const Timed shown = page.get();
    EXPECT_LT(shown.took, kWellWithin);
    // The player behind the hanging peer is still found.
    EXPECT_NE(shown.answer.body.find("Track +"), std::string::npos) << shown.answer.raw;

    // Left out from then on: the next pages do not wait on it at all.
    for (int i = 0; i < 3; ++i) EXPECT_NE(timedGet("/Playdeck/").answer.body.find("Track +"), std::string::npos);
    EXPECT_EQ(hanging.accepted(), 1);
}

TEST_F(PlaydeckWaits, AStoppedPlayerFreezesNeitherItsPageNorOtherPhones) {
    const pid_t player = startPlayer();
    ASSERT_EQ(kill(player, SIGSTOP), 0);

    auto page = later("/Playdeck/");
    expectAnotherPhoneAnsweredMeanwhile();
    const Timed shown = page.get();
    EXPECT_LT(shown.took, kWellWithin);
    // A player that does not answer counts as not running.
    EXPECT_NE(shown.answer.body.find("Open Playdeck"), std::string::npos) << shown.answer.raw;
    EXPECT_LT(timedGet("/Playdeck/Next%20Track").took, kWellWithin);
    EXPECT_TRUE(record.messages().empty());
}

class PlayerThatTakesItsTime : public PlaydeckWaits {
protected:
    void SetUp() override {}
};

TEST_F(PlayerThatTakesItsTime, OpenPlaydeckAnswersWhenTheWindowIsThereAndServesOthersMeanwhile) {
    start({{"PLAYDECK_STAND_IN_RECORD", record.path()}, {"PLAYDECK_STAND_IN_DELAY_MS", "2000"}});
    installPlayer();
    const auto begin = Clock::now();
    auto opened = later("/Playdeck/Open%20Playdeck", {"", 20'000});
    expectAnotherPhoneAnsweredMeanwhile();
    EXPECT_EQ(opened.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    // Asked again while it waits: no second player, and the same wait.
    auto again = later("/Playdeck/Open%20Playdeck", {"", 20'000});

    const Timed first = opened.get();
    const Timed second = again.get();
    EXPECT_EQ(first.answer.statusLine, "HTTP/1.0 302 Redirect") << first.answer.raw;
    EXPECT_EQ(first.answer.header("Location"), "http://127.0.0.1/Playdeck/?Session=" + session);
    EXPECT_EQ(second.answer.statusLine, "HTTP/1.0 302 Redirect") << second.answer.raw;
    // Not before the window came up, and well before the longest an answer is kept (10 s).
    EXPECT_GE(first.took, std::chrono::milliseconds(1800));
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(8));
    EXPECT_EQ(record.starters().size(), 1u);
    EXPECT_NE(timedGet("/Playdeck/").answer.body.find("Track +"), std::string::npos);

    timedGet("/Playdeck/Close%20Playdeck");
    EXPECT_TRUE(record.waitFor("close"));
}

TEST_F(PlayerThatTakesItsTime, OpenPlaydeckWithAPlayerThatShowsNoWindowAnswersWithinTheLongestHold) {
    // A window without the player's title: looked for in vain.
    start({{"PLAYDECK_STAND_IN_RECORD", record.path()}, {"PLAYDECK_STAND_IN_TITLE", ""}});
    installPlayer();
    auto opened = later("/Playdeck/Open%20Playdeck", {"", 30'000});
    expectAnotherPhoneAnsweredMeanwhile();
    ASSERT_TRUE(record.waitFor("ready"));
    expectAnotherPhoneAnsweredMeanwhile();
    EXPECT_EQ(opened.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

    const Timed first = opened.get();
    EXPECT_EQ(first.answer.statusLine, "HTTP/1.0 302 Redirect") << first.answer.raw;
    // The looking goes on for the older player; the phone is not kept past 10 s.
    EXPECT_GE(first.took, std::chrono::seconds(9));
    EXPECT_LT(first.took, std::chrono::seconds(14));
    EXPECT_EQ(record.starters().size(), 1u);
}

}  // namespace
