/*
 * Two independent pairs of converters, one for entities and one for backslash escapes. Both
 * directions of a pair read the same table, so a new entry takes effect in writing and reading
 * together. Each converter makes a single pass from left to right and does not look at its own
 * output again, so nothing is replaced twice.
 */
#include "settings/text_escapes.h"

#include <array>

namespace corvane {

namespace {

struct Entity {
    char Character;
    std::string_view Name;
};

constexpr std::array<Entity, 4> kEntities{{
    {'"', "&quot;"},
    {'<', "&lt;"},
    {'>', "&gt;"},
    {'&', "&amp;"},
}};

struct BinaryEscape {
    char Byte;
    char Letter;
};

// Loading cuts the text at a NUL and deletes TABs and LFs, so these bytes need a letter in their
// place. The last four entries keep their own character behind the backslash.
constexpr std::array<BinaryEscape, 8> kBinaryEscapes{{
    {'\0', '0'}, {'\t', 't'}, {'\n', 'n'}, {'\r', 'r'},
    {'"', '"'}, {'\'', '\''}, {'<', '<'}, {'\\', '\\'},
}};

}  // namespace

std::string encodeEntities(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        bool replaced = false;
        for (const Entity& entity : kEntities) {
            if (c == entity.Character) {
                result += entity.Name;
                replaced = true;
                break;
            }
        }
        if (!replaced) result += c;
    }
    return result;
}

std::string decodeEntities(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool decoded = false;
        if (text[i] == '&') {
            for (const Entity& entity : kEntities) {
                // Near the end of the text substr returns fewer characters, so a cut-off name such
                // as "&am" does not match and is copied as it is.
                if (text.substr(i, entity.Name.size()) == entity.Name) {
                    result += entity.Character;
                    // Stepping over the whole name keeps the decoded "&" out of further matching:
                    // "&amp;lt;" gives "&lt;", not "<".
                    i += entity.Name.size();
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded) result += text[i++];
    }
    return result;
}

std::string escapeBinary(std::string_view bytes) {
    std::string result;
    result.reserve(bytes.size());
    for (char c : bytes) {
        bool escaped = false;
        for (const BinaryEscape& escape : kBinaryEscapes) {
            if (c == escape.Byte) {
                result += '\\';
                result += escape.Letter;
                escaped = true;
                break;
            }
        }
        if (!escaped) result += c;
    }
    return result;
}

std::string unescapeBinary(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The length check also keeps text[i + 1] below within the text.
        if (text[i] != '\\' || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        bool known = false;
        for (const BinaryEscape& escape : kBinaryEscapes) {
            if (text[i + 1] == escape.Letter) {
                result += escape.Byte;
                known = true;
                break;
            }
        }
        if (known) {
            // Skips the letter, while the loop skips the backslash. An escaped backslash followed
            // by n therefore gives a backslash and an n, not a line feed.
            ++i;
        } else {
            // Only the backslash is copied here; the character after it is taken as an ordinary
            // one in the next round.
            result += text[i];
        }
    }
    return result;
}

}  // namespace corvane
