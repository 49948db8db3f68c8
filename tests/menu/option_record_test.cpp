// The option record as plug-ins see it: layout, defaults, bounded texts, the
// phone value and the security test.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "menu/option_record.h"

namespace corvane {
namespace {

// The tests that need a record build their own with makeOptionRecord, so no state passes between
// them. Text goes in through setText and comes out through textOf, and the two treat a 256-byte
// field differently: the writer keeps the last byte for a terminator, the reader accepts a field
// that has none. phoneValue, mayUse and isValidPhoneKind are checked by their results alone.
TEST(OptionRecord, FreshRecordHoldsTheDefaults) {
    const OptionRecord record = makeOptionRecord();
    for (const char* text : {record.ID, record.Value, record.Name, record.Submenu, record.LastText}) {
        EXPECT_STREQ(text, "");
    }
    EXPECT_EQ(record.FileFilter, nullptr);
    EXPECT_EQ(record.AddCaption, nullptr);
    EXPECT_EQ(record.SubmenuList, nullptr);
    EXPECT_EQ(record.PluginCode, 0);
    EXPECT_EQ(record.PhoneKind, 16);
    EXPECT_EQ(record.ValueKind, 16);
    // -1 stands for no position and no link, since 0 is a real index.
    EXPECT_EQ(record.Index, -1);
    EXPECT_EQ(record.LinkedIndex, -1);
    EXPECT_EQ(record.SecurityRequired, 100);
    EXPECT_EQ(record.Active, 1);
    EXPECT_EQ(record.AddOption, 0);
    EXPECT_EQ(record.Padding[0], 0);
    EXPECT_EQ(record.Padding[1], 0);
    EXPECT_EQ(record.Reserved, 0);
}

TEST(OptionRecord, LayoutKeepsTheInterfaceOrder) {
    // The 32-bit figures (1324 and 1352 bytes, the template at 4) are pinned
    // by the interface headers; on this build the order of the fields and
    // the width of every text field must be the same.
    EXPECT_EQ(sizeof(OptionRecord::ID), 256u);
    EXPECT_EQ(offsetof(OptionRecord, Value), 256u);
    EXPECT_EQ(offsetof(OptionRecord, Name), 512u);
    EXPECT_EQ(offsetof(OptionRecord, Submenu), 768u);
    EXPECT_EQ(offsetof(OptionRecord, FileFilter), 1024u);
    // What precedes the template takes exactly one pointer: 4 bytes in a 32-bit build, 8 in a
    // 64-bit one.
    EXPECT_EQ(offsetof(SubmenuDefinition, AddTemplate), sizeof(void*));
    if constexpr (sizeof(void*) == 4) {
        EXPECT_EQ(sizeof(OptionRecord), 1324u);
        EXPECT_EQ(sizeof(SubmenuDefinition), 1352u);
    } else {
        // The three pointers grow by 4 bytes each: 1324 + 12 = 1336, already a multiple of 8.
        EXPECT_EQ(sizeof(OptionRecord), 1336u);
        EXPECT_EQ(sizeof(SubmenuDefinition), 1376u);
    }
}

TEST(OptionRecord, SetTextCutsAtTheFieldAndNeverWritesBeyondIt) {
    struct Case {
        std::size_t length;
        std::size_t kept;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{255, 255}, Case{256, 255}, Case{300, 255}, Case{5000, 255}}) {
        OptionRecord record = makeOptionRecord();
        // Value starts right after ID, so a single byte written too far, even a terminator,
        // replaces the first '#'.
        std::memset(record.Value, '#', sizeof record.Value);
        setText(record.ID, std::string(c.length, 'x'));
        EXPECT_EQ(textOf(record.ID), std::string(c.kept, 'x')) << c.length;
        EXPECT_EQ(record.ID[255], '\0') << c.length;
        EXPECT_EQ(record.Value[0], '#') << "wrote past ID for " << c.length;
    }
}

TEST(OptionRecord, SetTextClearsWhatAnEarlierLongerTextLeft) {
    OptionRecord record = makeOptionRecord();
    setText(record.Name, "a long earlier name");
    setText(record.Name, "short");
    EXPECT_EQ(textOf(record.Name), "short");
    // textOf stops at the first terminator, so the remaining 256 - 5 = 251 bytes are compared
    // directly.
    EXPECT_EQ(std::memcmp(record.Name + 5, std::string(251, '\0').data(), 251), 0);
}

TEST(OptionRecord, TextOfAFieldWithoutTerminatorStopsAtTheField) {
    OptionRecord record = makeOptionRecord();
    std::memset(record.ID, 'k', sizeof record.ID);
    // A reader that ran past ID would append this text to the 256 letters.
    setText(record.Value, "next field");
    EXPECT_EQ(textOf(record.ID), std::string(256, 'k'));
}

TEST(OptionRecord, UserAddedRecordsCarryTheirIndexInThePhoneValue) {
    OptionRecord first = makeOptionRecord();
    setText(first.ID, "Bookmark");
    first.AddOption = 1;
    first.Index = 1;
    OptionRecord second = first;
    second.Index = 2;
    EXPECT_EQ(phoneValue(first), "Bookmark(1)");
    EXPECT_EQ(phoneValue(second), "Bookmark(2)");

    // The index is still 1 here, so the suffix depends on AddOption and not on Index.
    OptionRecord plain = first;
    plain.AddOption = 0;
    EXPECT_EQ(phoneValue(plain), "Bookmark");
}

TEST(OptionRecord, SecurityTest) {
    struct Case {
        int32_t required;
        int32_t level;
        bool allowed;
    };
    // The rows fit a signed required <= level; compared as unsigned, -100 would exceed level 0 and
    // be refused.
    for (const Case& c : {Case{-100, 0, true}, Case{100, 0, false}, Case{-1, 0, true}, Case{0, 0, true},
                          Case{50, 50, true}, Case{51, 50, false}, Case{100, 1342177279, true},
                          Case{-100, -5, true}, Case{0, -5, false}}) {
        EXPECT_EQ(mayUse(c.required, c.level), c.allowed) << c.required << " for level " << c.level;
    }
}

TEST(OptionRecord, OnlyTheFivePhoneKindsAreValid) {
    for (int32_t kind : {2, 16, 64, 128, 256}) EXPECT_TRUE(isValidPhoneKind(kind)) << kind;
    // 4 and 32 lie between accepted kinds, so neither a range check nor a power-of-two check would
    // pass.
    for (int32_t kind : {-1, 0, 1, 4, 32, 512}) EXPECT_FALSE(isValidPhoneKind(kind)) << kind;
}

}  // namespace
}  // namespace corvane
