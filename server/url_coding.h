#pragma once
// URL decoding of request paths and query fields, and the encoding of
// redirect targets.

#include <string>
#include <string_view>

namespace corvane {

// One pass from left to right: "+" becomes a blank; "%" takes up to two
// following characters, read as a hexadecimal number from the right-hand one
// leftwards until a character that is no hex digit; the escape becomes that
// byte, or disappears when the number is 0. Produced characters are not looked
// at again, so "%2B" gives "+" and "%25" gives "%".
std::string urlDecode(std::string_view text);

// Escapes the characters that would change a redirect target's meaning
// ("%" first, so no escape is encoded twice); everything else stays.
std::string urlEncodeForRedirect(std::string_view text);

// A query field's value for a URL we hand out: the redirect encoding, and
// the control bytes it leaves (all below 0x20 and 0x7F) as %XX too, so a
// value is one token that urlDecode turns back into itself. Our own session
// ids (hex digits) come out unchanged.
std::string urlEncodeFieldValue(std::string_view text);

}  // namespace corvane
