#include "settings/tag_scanner.h"

#include <algorithm>
#include <stdexcept>

#include "settings/safe_file.h"

namespace corvane {

namespace {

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

PreparedText prepareSettingsFile(std::string_view bytes) {
    PreparedText prepared;
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
    prepared.Text.reserve(bytes.size());
    // One pass does what deleting every CR LF pair, then every LF, then every
    // TAB does: a CR goes only when the file itself has an LF right after it
    // (a pair that forms once another pair is gone is not a pair of the
    // file), and deleting TABs last can form no new pair, the LFs being gone.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n') {
            prepared.LineBreaks.push_back(prepared.Text.size());
        } else if (c == '\t' || (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            continue;
        } else {
            prepared.Text += c;
        }
    }
    if (nul != std::string_view::npos) prepared.NulLine = static_cast<int>(prepared.LineBreaks.size()) + 1;
    return prepared;
}

int PreparedText::lineOf(std::size_t position) const {
    const auto later = std::upper_bound(LineBreaks.begin(), LineBreaks.end(), position);
    return static_cast<int>(later - LineBreaks.begin()) + 1;
}

int PreparedText::lastLine() const { return Text.empty() ? 1 : lineOf(Text.size() - 1); }

std::string prepareSettingsText(std::string_view bytes) { return prepareSettingsFile(bytes).Text; }

std::optional<std::string> readSettingsText(const std::string& path) {
    std::string bytes;
    std::string error;
    if (readWholeFile(path, bytes, error) != ReadResult::Read) return std::nullopt;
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
