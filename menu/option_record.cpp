/*
 * Makes, copies and reads option records for the menu tree, keeping text access within the
 * fixed-size fields.
 */
#include "menu/option_record.h"

#include <algorithm>
#include <cstring>

namespace corvane {

OptionRecord makeOptionRecord() {
    OptionRecord record;
    cvResetOptionRecord(&record);
    return record;
}

std::unique_ptr<OptionRecord> copyOptionRecord(const OptionRecord& record) {
    // Pointers are copied as they stand, so callers clear or replace SubmenuList before listing
    // the copy.
    return std::make_unique<OptionRecord>(record);
}

void setText(char (&field)[CV_TEXT_FIELD], std::string_view text) {
    const std::size_t length = std::min<std::size_t>(text.size(), CV_TEXT_FIELD - 1);
    std::memcpy(field, text.data(), length);
    // Zeroing the whole tail ends the text and leaves nothing of a longer earlier value behind.
    std::memset(field + length, 0, CV_TEXT_FIELD - length);
}

std::string textOf(const char (&field)[CV_TEXT_FIELD]) {
    return std::string(field, strnlen(field, CV_TEXT_FIELD));
}

std::string phoneValue(const OptionRecord& record) {
    std::string value = textOf(record.ID);
    // Uses the current Index: ID "Play" at Index 3 gives "Play(3)", and renumbering changes it.
    if (record.AddOption) value += "(" + std::to_string(record.Index) + ")";
    return value;
}

bool mayUse(int32_t securityRequired, int32_t userLevel) {
    // A required level of -1 admits everyone, even a negative userLevel; 100 admits 100 but not
    // 99.
    return securityRequired < 0 || securityRequired <= userLevel;
}

bool isValidPhoneKind(int32_t phoneKind) {
    switch (phoneKind) {
        case PhoneKind::Input:
        case PhoneKind::Plain:
        case PhoneKind::Submenu:
        case PhoneKind::List:
        case PhoneKind::Confirm:
            return true;
        default:
            return false;
    }
}

}  // namespace corvane
