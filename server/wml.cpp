/*
 * Builds WML decks by appending to a string. The forms that return a string run the appending form
 * on a fresh one. The prologue leaves the wml element open, so the code that starts a deck must
 * also close it, as messageCard does. Data goes in through appendEscapedWml, while moreHead and
 * href go in unchanged as markup.
 */
#include "server/wml.h"

namespace corvane {

std::string wmlPrologue(std::string_view moreHead) {
    std::string prologue;
    appendWmlPrologue(prologue, moreHead);
    return prologue;
}

void appendWmlPrologue(std::string& deck, std::string_view moreHead) {
    deck +=
        "<?xml version=\"1.0\"?>"
        "<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" \"http://www.wapforum.org/DTD/wml_1.1.xml\">"
        "<wml>\n"
        "<head>\n"
        "<meta forua=\"true\" http-equiv=\"Cache-Control\" content=\"must-revalidate\"/>\n";
    deck += moreHead;
    deck += "</head>\n";
}

std::string escapeWml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    appendEscapedWml(escaped, text);
    return escaped;
}

void appendEscapedWml(std::string& deck, std::string_view text) {
    // Runs without a special character, which is most of any name, go in whole.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view reference;
        switch (text[i]) {
            case '&': reference = "&amp;"; break;
            case '<': reference = "&lt;"; break;
            case '>': reference = "&gt;"; break;
            case '"': reference = "&quot;"; break;
            case '$': reference = "$$"; break;
            // This continues the for loop, so the lines after the switch run for special
            // characters only. "a&b" appends "a" and "&amp;" at i = 1, and the final append adds
            // "b".
            default: continue;
        }
        deck.append(text.substr(start, i - start));
        deck += reference;
        start = i + 1;
    }
    deck.append(text.substr(start));
}

}  // namespace corvane

namespace corvane {

void appendPostfield(std::string& deck, std::string_view name, std::string_view value) {
    deck += "<postfield name=\"";
    appendEscapedWml(deck, name);
    deck += "\" value=\"";
    appendEscapedWml(deck, value);
    deck += "\"/>";
}

void appendGo(std::string& deck, std::string_view href, const ParsedRequest& request) {
    deck += "<go href=\"";
    deck += href;
    if (request.KeySource == KeySource::SessionField) {
        deck += "\">";
        appendPostfield(deck, "Session", request.SessionValue);
        deck += "</go>";
    } else {
        deck += "\"/>";
    }
}

std::string messageCard(std::string_view text, std::string_view backUrl) {
    std::string deck = wmlPrologue();
    deck += "<card><p>";
    // Breaks are found in the raw text and the pieces between them escaped,
    // so the <br/> stays markup while the message itself cannot become any.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        // The i > start test keeps text[i - 1] inside the current piece, also when the message
        // begins with LF. In "a\r\nb" the LF is at i = 2, end is 1 and the piece is "a".
        const std::size_t end = (i > start && text[i - 1] == '\r') ? i - 1 : i;
        appendEscapedWml(deck, text.substr(start, end - start));
        deck += "<br/>";
        start = i + 1;
    }
    appendEscapedWml(deck, text.substr(start));
    deck += "<br/><anchor title=\"Done\"><go href=\"";
    // Unlike href in appendGo, backUrl counts as data: its "&" becomes "&amp;" and it cannot hold
    // a WML variable.
    appendEscapedWml(deck, backUrl);
    deck += "\"/>Back</anchor></p></card></wml>";
    return deck;
}

}  // namespace corvane
