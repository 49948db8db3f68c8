#include "settings/atoi32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace corvane {
namespace {

struct AtoiCase {
    std::string text;
    int32_t expected;
};

// Blanks other than the space are shown escaped, so that every case name stays on one line.
void PrintTo(const AtoiCase& c, std::ostream* out) {
    *out << '"';
    for (char ch : c.text) {
        if (static_cast<unsigned char>(ch) < 0x20) {
            *out << "\\x" << std::hex << static_cast<int>(ch) << std::dec;
        } else {
            *out << ch;
        }
    }
    *out << '"';
}

class Atoi32Test : public ::testing::TestWithParam<AtoiCase> {};

TEST_P(Atoi32Test, ReadsAsTheSettingsFileMeansIt) {
    EXPECT_EQ(atoi32(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(Cases, Atoi32Test, ::testing::Values(
    AtoiCase{"", 0},
    AtoiCase{"abc", 0},
    AtoiCase{"42", 42},
    AtoiCase{" \t\r\n\v\f42", 42},
    AtoiCase{"-20", -20},
    AtoiCase{"+7", 7},
    AtoiCase{"- 5", 0},
    AtoiCase{"12abc", 12},
    AtoiCase{"3 4", 3},
    // Wrapping modulo 2^32 is what restores negative integers written unsigned.
    AtoiCase{"4294967276", -20},
    AtoiCase{"4294967295", -1},
    AtoiCase{"4294967296", 0},
    AtoiCase{"4294967298", 2},
    AtoiCase{"2147483648", INT32_MIN},
    AtoiCase{"-2147483648", INT32_MIN},
    AtoiCase{"-4294967276", 20}));

}  // namespace
}  // namespace corvane
