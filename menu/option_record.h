#pragma once
// The option record as the program handles it: construction with the
// defaults, bounded text fields, the phone value and the security test.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "menu_plugin_abi.h"

// How an option is offered on the phone; exactly these five are valid.
namespace PhoneKind {
enum : int32_t { Input = CV_PHONE_INPUT, Plain = CV_PHONE_PLAIN, Submenu = CV_PHONE_SUBMENU,
                 List = CV_PHONE_LIST, Confirm = CV_PHONE_CONFIRM };
}

// How an option's Value is edited on the PC.
namespace ValueKind {
enum : int32_t { Number = CV_VALUE_NUMBER, Text = CV_VALUE_TEXT, NoValue = CV_VALUE_NONE,
                 File = CV_VALUE_FILE, Submenu = CV_VALUE_SUBMENU };
}

namespace corvane {

// The file-open filter used when an option's FileFilter is null, and its default extension.
inline constexpr const char* kDefaultFileFilter = "Executable Files (*.exe)|*.exe|All Files (*.*)|*.*||";
inline constexpr const char* kDefaultFileExtension = "exe";

// A list of program-owned option records, in list order.
using OptionList = std::vector<std::unique_ptr<OptionRecord>>;

// A freshly constructed record: empty texts, null pointers, PhoneKind and
// ValueKind 16, Index and LinkedIndex -1, SecurityRequired 100, Active.
OptionRecord makeOptionRecord();

// A heap copy of a record, for the program's lists.
std::unique_ptr<OptionRecord> copyOptionRecord(const OptionRecord& record);

// Stores text in a char[256] field: at most 255 characters are kept (the rest
// is cut) and the field is always NUL-terminated.
void setText(char (&field)[CV_TEXT_FIELD], std::string_view text);

// The text of a char[256] field, up to its NUL (or all 256 bytes if a plug-in left none).
std::string textOf(const char (&field)[CV_TEXT_FIELD]);

// The record's value on the phone: ID, followed by "(" Index ")" for a user-added option.
std::string phoneValue(const OptionRecord& record);

// The security test: a user of userLevel may see and use something whose
// required level is negative or not greater than userLevel.
bool mayUse(int32_t securityRequired, int32_t userLevel);

// True for the five PhoneKind values.
bool isValidPhoneKind(int32_t phoneKind);

}  // namespace corvane
