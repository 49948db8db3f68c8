#pragma once
// The settings file's own tag scanner. It walks the text from one "<" to the
// next ">" and understands exactly as much XML as the settings writer
// produces: no entities, comments or CDATA, and no nesting beyond finding an
// element's end tag by name. Entities are the settings file's business, not
// the scanner's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// An index into the prepared text; kEndOfText once the end was reached.
using TextPosition = std::ptrdiff_t;
inline constexpr TextPosition kEndOfText = -1;

struct AttributePair {
    std::string Name;
    std::string Value;
};

// The attributes of one tag in the order they appear; duplicates are kept.
struct AttributeList {
    // Lists made by the scanner carry kind 1; preferences keep such lists and
    // release them by this tag.
    static constexpr int32_t kScannerKind = 1;
    int32_t Kind = kScannerKind;
    std::vector<AttributePair> Pairs;
};

// The value of the first pair named exactly name (case-sensitive), or "" when there is none.
std::string attributeValue(const AttributeList& attributes, std::string_view name);

// The i-th pair; throws std::out_of_range past the end.
const AttributePair& attributeAt(const AttributeList& attributes, std::size_t i);

void addAttribute(AttributeList& attributes, std::string name, std::string value);

// The file's bytes prepared for scanning: the text ends at its first NUL, and
// every CR LF pair, then every remaining LF, then every TAB is deleted (also
// inside values). Lone CRs stay. Nothing when the file cannot be opened or read.
std::optional<std::string> readSettingsText(const std::string& path);

// The same preparation applied to bytes already in memory.
std::string prepareSettingsText(std::string_view bytes);

// The prepared text together with what it takes to name the line of the file
// that a position in it came from, so that a problem can be reported where
// the user would look for it.
struct PreparedText {
    std::string Text;
    // For every line feed of the file, the length the prepared text had when
    // it was dropped: the characters from that index on lie on a later line.
    std::vector<std::size_t> LineBreaks;
    // The line of the NUL byte that ended the text, 0 when the file has none.
    int NulLine = 0;

    // The file's line (from 1) of the character at position.
    int lineOf(std::size_t position) const;
    // The line of the text's last character (1 for an empty text).
    int lastLine() const;
};

PreparedText prepareSettingsFile(std::string_view bytes);

// Scans the next tag at or after position. The attribute list is emptied
// first. When a tag is found: name is set, position becomes the index of the
// tag's ">", and for a tag that is not self-closing and has a matching end
// tag further on, content becomes the text between the two; otherwise
// content is left as it was. The position is not moved past the content, so
// the next call returns the first tag inside it. When no complete tag
// follows, position becomes kEndOfText and false is returned.
bool readNextTag(const std::string& text, TextPosition& position, std::string& name,
                 std::string& content, AttributeList& attributes);

}  // namespace corvane
