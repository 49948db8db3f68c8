// The carrier's log of bad connections: one line each, with the reason
// after the address, and past the ceiling only their number, told once the
// window is over.

#include <string>

#include <gtest/gtest.h>

#include "plugins/connection/problem_log.h"

namespace corvane::connection {
namespace {

TEST(ProblemLog, OneLineEachUpToTheCeilingThenTheirNumberOnceTheWindowIsOver) {
    ProblemLog log;
    constexpr int64_t kStart = 1'000'000;
    ::testing::internal::CaptureStderr();
    log.note("plain HTTP on the HTTPS port", "10.0.0.9", kStart);
    log.note("TLS handshake failed: unexpected message", "::1", kStart + 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Corvane: plain HTTP on the HTTPS port from 10.0.0.9\n"
              "Corvane: TLS handshake failed from ::1: unexpected message\n");

    ::testing::internal::CaptureStderr();
    for (int i = 2; i < ProblemLog::kLinesPerWindow + 5; ++i) log.note("flood", "10.0.0.1", kStart + i);
    EXPECT_TRUE(log.waiting());
    log.flush(kStart + ProblemLog::kWindowMs - 1);
    std::string said = ::testing::internal::GetCapturedStderr();
    std::string expected;
    for (int i = 2; i < ProblemLog::kLinesPerWindow; ++i) expected += "Corvane: flood from 10.0.0.1\n";
    EXPECT_EQ(said, expected);

    ::testing::internal::CaptureStderr();
    log.flush(kStart + ProblemLog::kWindowMs);
    EXPECT_FALSE(log.waiting());
    log.note("flood", "10.0.0.2", kStart + ProblemLog::kWindowMs + 1);
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "Corvane: 5 more bad connections in the last minute not logged one by one\n"
              "Corvane: flood from 10.0.0.2\n");
}

}  // namespace
}  // namespace corvane::connection
