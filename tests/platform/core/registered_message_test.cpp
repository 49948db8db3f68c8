/*
 * Checks that registerWindowMessage gives a name the same number in every process that asks, and
 * keeps the numbers of many names distinct. One test forks a child that registers two names and
 * pipes its numbers back for comparison; the other registers thousands of names and then asks for
 * them again.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "platform/registered_message.h"

namespace platform {
namespace {

const std::string kWake = "{A3D58E20-7C14-4B6F-8A2D-19E6F4C07B95}";
const std::string kClose = "{2F9C6A41-E835-4C07-B1D2-7A5E30C8F164}";

TEST(RegisteredMessage, AnotherProcessGetsTheSameNumbersWhateverItsOrder) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The parent registers these names only after the fork, so the child cannot have inherited
    // their numbers.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other process registers the names the other way round.
        const UINT numbers[2] = {registerWindowMessage(kClose), registerWindowMessage(kWake)};
        const bool written = write(pipeFds[1], numbers, sizeof numbers) == static_cast<ssize_t>(sizeof numbers);
        // Leaves without returning into the test runner, which would otherwise carry on in the
        // child too.
        _exit(written ? 0 : 1);
    }
    // With this copy of the write end open, read would wait forever if the child ended without
    // writing.
    close(pipeFds[1]);
    UINT childNumbers[2] = {0, 0};
    const ssize_t got = read(pipeFds[0], childNumbers, sizeof childNumbers);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof childNumbers));

    const UINT wake = registerWindowMessage(kWake);
    const UINT closeMessage = registerWindowMessage(kClose);
    // The indexes are crossed because the child registered kClose first.
    EXPECT_EQ(wake, childNumbers[1]);
    EXPECT_EQ(closeMessage, childNumbers[0]);
    EXPECT_NE(wake, closeMessage);
}

TEST(RegisteredMessage, NumbersAreInRangeDistinctAndStableEvenWhenHashesCollide) {
    // Far more names than fit without collisions in 14 bits of hash.
    std::vector<UINT> numbers;
    // The range 0xC000 to 0xFFFF has 16384 places.
    std::set<UINT> distinct;
    for (int i = 0; i < 5000; ++i) {
        const UINT number = registerWindowMessage("message-" + std::to_string(i));
        EXPECT_GE(number, 0xC000u);
        EXPECT_LE(number, 0xFFFFu);
        numbers.push_back(number);
        distinct.insert(number);
    }
    EXPECT_EQ(distinct.size(), numbers.size());
    for (int i = 0; i < 5000; ++i) {
        EXPECT_EQ(registerWindowMessage("message-" + std::to_string(i)), numbers[i]);
        // Upper case must find the same entry: names are compared without regard to case.
        EXPECT_EQ(registerWindowMessage("MESSAGE-" + std::to_string(i)), numbers[i]);
    }
    EXPECT_EQ(registerWindowMessage(""), 0u);
}

}  // namespace
}  // namespace platform
