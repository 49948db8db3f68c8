/*
 * Decodes percent-escaped text in one pass and encodes it through a table of replacements.
 * Decoding takes each escape's value from escapedByte, and urlDecode itself leaves out a value of
 * 0. The encoders are layered: urlEncodeFieldValue runs urlEncodeForRedirect first and then
 * escapes the control bytes still present.
 */
#include "server/url_coding.h"

#include <array>
#include <utility>

namespace corvane {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Phones and gateways have always been answered with this reading: the
// right-hand character is the low digit and a non-digit ends the number, so
// "%4G" gives 0 (dropped) while "%G4" gives the byte 4.
unsigned char escapedByte(std::string_view digits) {
    unsigned value = 0;
    unsigned weight = 1;
    // The test lowers i before the body runs, so the digits go from last to first and an empty
    // view gives 0. "41" adds 1 * 1 and 4 * 16, giving 65.
    for (std::size_t i = digits.size(); i-- > 0;) {
        const int digit = hexDigit(digits[i]);
        if (digit < 0) break;
        value += static_cast<unsigned>(digit) * weight;
        weight *= 16;
    }
    return static_cast<unsigned char>(value);
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Without this step past the inserted text, the "%" of "%25" would be found again and the
        // loop would not end.
        at += to.size();
    }
}

}  // namespace

std::string urlDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
            ++i;
        } else if (c == '%') {
            // At the end of the text this view is shorter or empty: "%4" gives the byte 4 and a
            // lone "%" disappears.
            const std::string_view digits = text.substr(i + 1, 2);
            const unsigned char byte = escapedByte(digits);
            if (byte != 0) decoded += static_cast<char>(byte);
            i += 1 + digits.size();
        } else {
            decoded += c;
            ++i;
        }
    }
    return decoded;
}

std::string urlEncodeForRedirect(std::string_view text) {
    static const std::array<std::pair<std::string_view, std::string_view>, 17> kReplacements{{
        {"%", "%25"}, {" ", "%20"}, {"@", "%40"}, {"&", "%26"}, {"=", "%3D"}, {"?", "%3F"},
        {":", "%3A"}, {"/", "%2F"}, {".", "%2E"}, {"#", "%23"}, {"+", "%2B"}, {"-", "%2D"},
        {"\\", "%5C"}, {"'", "%27"}, {"\"", "%22"}, {"\r", "%0D"}, {"\n", "%0A"},
    }};
    std::string encoded(text);
    for (const auto& [from, to] : kReplacements) replaceAll(encoded, from, to);
    return encoded;
}

std::string urlEncodeFieldValue(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : urlEncodeForRedirect(text)) {
        // Where char is signed, bytes from 0x80 up would compare as negative, be escaped here and
        // give a wrong index into kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

}  // namespace corvane
