#pragma once
// The pieces every deck shares: the prologue, escaping of the texts inserted
// into decks, posted fields, the link form that carries the phone's session,
// and the message card.

#include <string>
#include <string_view>

#include "server/parsed_request.h"

namespace corvane {

// The prologue every deck starts with: XML declaration, WML 1.1 doctype,
// <wml> and a head asking the phone to revalidate cached decks. moreHead is
// markup for the head after that request: WML allows meta elements nowhere
// else.
std::string wmlPrologue(std::string_view moreHead = {});
void appendWmlPrologue(std::string& deck, std::string_view moreHead = {});

// A text made safe for a deck's element content or attribute value: the
// predefined character references for & < > " and a doubled $ (which would
// otherwise start a variable). The phone reads it back as the original text,
// so values it sends back still match the unescaped names.
std::string escapeWml(std::string_view text);
void appendEscapedWml(std::string& deck, std::string_view text);

// Appends <postfield name="..." value="..."/>; name and value are data and escaped.
void appendPostfield(std::string& deck, std::string_view name, std::string_view value);

// Appends the link of a key that leads back to the server. href is markup: it
// may hold variables such as $(operation), so callers escape the data parts
// of it themselves. A phone recognised by its "Session" field (key source 1)
// gets the field posted back, as the go element's last child.
void appendGo(std::string& deck, std::string_view href, const ParsedRequest& request);

// A complete deck showing text, each line break (CR LF or LF) as <br/>, with
// a "Back" link to backUrl.
std::string messageCard(std::string_view text, std::string_view backUrl);

}  // namespace corvane
