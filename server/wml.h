#pragma once
// The pieces every deck shares: the prologue, and escaping of the texts
// inserted into decks.

#include <string>
#include <string_view>

namespace corvane {

// The prologue every deck starts with: XML declaration, WML 1.1 doctype,
// <wml> and a head asking the phone to revalidate cached decks.
std::string wmlPrologue();

// A text made safe for a deck's element content or attribute value: the
// predefined character references for & < > " and a doubled $ (which would
// otherwise start a variable). The phone reads it back as the original text,
// so values it sends back still match the unescaped names.
std::string escapeWml(std::string_view text);

}  // namespace corvane
