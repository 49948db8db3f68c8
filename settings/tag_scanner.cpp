#include "settings/tag_scanner.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace corvane {

namespace {

std::string withoutAll(std::string_view text, std::string_view piece) {
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, from)) {
        result.append(text.substr(from, at - from));
        from = at + piece.size();
    }
    result.append(text.substr(from));
    return result;
}

// Reads the pairs of the inner text from just after the name; a malformed
// pair (no "=", an unpaired quote) ends the list and keeps what was read.
void readAttributes(const std::string& inner, std::size_t nameLength, AttributeList& attributes) {
    std::size_t s = nameLength + 1;
    for (;;) {
        const std::size_t e = inner.find('=', s);
        if (e == std::string::npos) return;
        const std::size_t q1 = inner.find('"', e);
        if (q1 == std::string::npos) return;
        const std::size_t q2 = inner.find('"', q1 + 1);
        if (q2 == std::string::npos) return;
        addAttribute(attributes, inner.substr(s, e - s), inner.substr(q1 + 1, q2 - q1 - 1));
        // Skip the closing quote and one separating space; a second space
        // becomes part of the next name, as the writer never produces one.
        s = q2 + 2;
    }
}

}  // namespace

std::string attributeValue(const AttributeList& attributes, std::string_view name) {
    for (const AttributePair& pair : attributes.Pairs) {
        if (pair.Name == name) return pair.Value;
    }
    return std::string();
}

const AttributePair& attributeAt(const AttributeList& attributes, std::size_t i) {
    return attributes.Pairs.at(i);
}

void addAttribute(AttributeList& attributes, std::string name, std::string value) {
    attributes.Pairs.push_back(AttributePair{std::move(name), std::move(value)});
}

std::string prepareSettingsText(std::string_view bytes) {
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
    // Three separate passes: a CR LF pair that only forms once another pair
    // is gone is not a pair of the file, and its LF goes with the lone LFs.
    const std::string noPairs = withoutAll(bytes, "\r\n");
    const std::string noLineFeeds = withoutAll(noPairs, "\n");
    return withoutAll(noLineFeeds, "\t");
}

std::optional<std::string> readSettingsText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return prepareSettingsText(bytes);
}

bool readNextTag(const std::string& text, TextPosition& position, std::string& name,
                 std::string& content, AttributeList& attributes) {
    attributes.Pairs.clear();
    if (position < 0) {
        position = kEndOfText;
        return false;
    }
    const std::size_t open = text.find('<', static_cast<std::size_t>(position));
    if (open == std::string::npos) {
        position = kEndOfText;
        return false;
    }
    const std::size_t close = text.find('>', open);
    if (close == std::string::npos) {
        position = kEndOfText;
        return false;
    }

    bool selfClosing = text[close - 1] == '/';
    const std::string inner = text.substr(open + 1, close - open - 1);
    position = static_cast<TextPosition>(close);
    if (!inner.empty() && (inner[0] == '?' || inner[0] == '!')) selfClosing = true;

    const std::size_t nameEnd = inner.find_first_of(" /");
    name = nameEnd == std::string::npos ? inner : inner.substr(0, nameEnd);
    if (inner.find(' ') != std::string::npos) readAttributes(inner, name.size(), attributes);

    if (!selfClosing) {
        const std::size_t end = text.find("</" + name + ">", close);
        if (end != std::string::npos) content = text.substr(close + 1, end - close - 1);
    }
    return true;
}

}  // namespace corvane
