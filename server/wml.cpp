#include "server/wml.h"

namespace corvane {

std::string wmlPrologue(std::string_view moreHead) {
    std::string prologue =
        "<?xml version=\"1.0\"?>"
        "<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" \"http://www.wapforum.org/DTD/wml_1.1.xml\">"
        "<wml>\n"
        "<head>\n"
        "<meta forua=\"true\" http-equiv=\"Cache-Control\" content=\"must-revalidate\"/>\n";
    prologue += moreHead;
    prologue += "</head>\n";
    return prologue;
}

std::string escapeWml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '$': escaped += "$$"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace corvane

namespace corvane {

void appendPostfield(std::string& deck, std::string_view name, std::string_view value) {
    deck += "<postfield name=\"";
    deck += escapeWml(name);
    deck += "\" value=\"";
    deck += escapeWml(value);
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
        const std::size_t end = (i > start && text[i - 1] == '\r') ? i - 1 : i;
        deck += escapeWml(text.substr(start, end - start));
        deck += "<br/>";
        start = i + 1;
    }
    deck += escapeWml(text.substr(start));
    deck += "<br/><anchor title=\"Done\"><go href=\"";
    deck += escapeWml(backUrl);
    deck += "\"/>Back</anchor></p></card></wml>";
    return deck;
}

}  // namespace corvane
