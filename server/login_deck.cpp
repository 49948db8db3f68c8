/*
 * Builds the login pages as one WML deck, appended piece by piece to a string. With several users
 * the deck opens on a name card whose Ok leads to the password card; in single-user mode the
 * password card stands alone. The phone fills in the variables itself when it sends the login.
 */
#include "server/login_deck.h"

#include "server/wml.h"

namespace corvane {

std::string loginDeck(const std::string& sessionId, bool singleUserMode) {
    std::string deck = wmlPrologue();
    if (!singleUserMode) {
        deck += "<card id=\"InputUsername\">\n";
        deck += "<do type=\"accept\" label=\"Ok\">\n<go href=\"#InputPassword\"/></do>"
                "<p>Enter Username:<input name=\"Username\" format=\"x*M\"/></p></card>";
    }
    deck += "<card id=\"InputPassword\"><do type=\"accept\"><go href=\"/Login/\">";
    // Sent only when the name card exists, since nothing else in the deck sets the Username
    // variable.
    if (!singleUserMode) deck += "<postfield name=\"Username\" value=\"$(Username)\"/>";
    deck += "<postfield name=\"Password\" value=\"$(Password)\"/>";
    if (!sessionId.empty()) {
        // Our ids are hex digits; escaping keeps any other text from breaking the deck.
        deck += "<postfield name=\"Session\" value=\"";
        appendEscapedWml(deck, sessionId);
        deck += "\"/>";
    }
    deck += "</go></do><p>Enter Password:<input name=\"Password\" type=\"password\" emptyok=\"true\"/></p></card></wml>";
    return deck;
}

}  // namespace corvane
