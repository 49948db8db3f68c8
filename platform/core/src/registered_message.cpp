/*
 * Turns a name into a message number by hashing it, and keeps each assignment in one process-wide
 * table so that a repeated name gets its first number back.
 */
#include "platform/registered_message.h"

#include <cctype>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

constexpr UINT firstRegistered = 0xC000;
// Offsets run from 0 to 0x3FFF, so the highest number is 0xC000 + 0x3FFF = 0xFFFF.
constexpr UINT registeredCount = 0x4000;

// 32-bit FNV-1a: fixed, so every process of the program agrees on a number.
std::uint32_t nameHash(const std::string& folded) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : folded) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

struct MessageTable {
    std::mutex mutex;
    std::unordered_map<std::string, UINT> byName;
    std::unordered_map<UINT, std::string> byNumber;
};

}  // namespace

UINT registerWindowMessage(const std::string& name) {
    if (name.empty()) return 0;
    std::string folded = name;
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    static MessageTable table;
    std::lock_guard lock(table.mutex);
    if (const auto known = table.byName.find(folded); known != table.byName.end()) return known->second;
    // A free number must exist past this point, or the search below would never end. It wraps: if
    // offset 0x3FFF is taken, 0 is tried next.
    if (table.byNumber.size() >= registeredCount) return 0;
    UINT offset = nameHash(folded) % registeredCount;
    while (table.byNumber.count(firstRegistered + offset) != 0) offset = (offset + 1) % registeredCount;
    const UINT number = firstRegistered + offset;
    // folded is copied here before the next line moves it away.
    table.byName.emplace(folded, number);
    table.byNumber.emplace(number, std::move(folded));
    return number;
}

}  // namespace platform
