#pragma once
// A deck checked against the WML 1.1 document type: well-formed XML with
// the WML 1.1 doctype, every element one of WML 1.1's, its children in the
// order and number its content model allows, text only where the model is
// mixed, and the attributes the document type requires. A compiler or
// gateway that only parses XML lets a misplaced element through; a strict
// browser refuses the deck.

#include <string>

namespace wml_check {

// Empty for a valid deck; otherwise what is wrong, naming the element.
std::string contentModelFault(const std::string& deck);

}  // namespace wml_check
