/*
 * Copies the text and shifts A to Z; other bytes stay as they are.
 */
#include "settings/ascii_case.h"

namespace corvane {

std::string lowerCaseAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

}  // namespace corvane
