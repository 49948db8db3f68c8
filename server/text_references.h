#pragma once
// Escaping a text for a markup language by its character references.

#include <string>
#include <string_view>

namespace corvane {

// Appends text to out with every character that referenceOf names (a
// non-empty text) replaced by that text. Runs without such a character,
// which is most of any name, go in whole.
template <typename ReferenceOf>
void appendWithReferences(std::string& out, std::string_view text, ReferenceOf referenceOf) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view reference = referenceOf(text[i]);
        if (reference.empty()) continue;
        out.append(text.substr(start, i - start));
        out += reference;
        start = i + 1;
    }
    out.append(text.substr(start));
}

}  // namespace corvane
