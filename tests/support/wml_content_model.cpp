/*
 * Reads a deck once as a stream of XML events and holds it against a table that gives, for each
 * element type, a regular expression over its children, whether text is allowed, and the
 * attributes it must have. A stack of open elements gathers child names and text as the events
 * arrive. Names, root, doctype and attributes are checked when an element opens, its children and
 * text when it closes. The first fault found ends the reading and is returned, so a fault inside
 * an element is reported before one in its parent's child list.
 */
#include "wml_content_model.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <map>
#include <regex>
#include <utility>
#include <vector>

namespace wml_check {

namespace {

// One element type of the WML 1.1 document type. Children are a regular
// expression over the child element names, each followed by ",", written
// the way the DTD writes them; Mixed is true where the DTD allows #PCDATA.
struct ElementType {
    ElementType(std::string children, bool mixed = false, std::vector<std::string> required = {})
        : Children(std::move(children)), Mixed(mixed), Required(std::move(required)) {}
    std::string Children;
    bool Mixed;
    std::vector<std::string> Required;  // attributes marked #REQUIRED
};

// Stands for a content model without child elements. Text is a separate matter, governed by Mixed.
constexpr const char* kEmpty = "";

// %emph;, %flow; and %fields; of the DTD.
const std::string kEmph = "em|strong|b|i|u|big|small";
// Each list builds on the one before it, so the order of these definitions matters: strings in one
// source file are initialized from top to bottom.
const std::string kFlow = kEmph + "|br|img|anchor|a|table";
const std::string kFields = kFlow + "|input|select|fieldset";
// Without a repeat sign, this asks for exactly one task: "go," matches, while "go,prev," does not.
const std::string kTask = "(go|prev|noop|refresh),";

// The table is built on the first call and shared by later ones. An element missing here is
// refused as unknown, so a new entry needs its name added to the models of its possible parents as
// well.
const std::map<std::string, ElementType>& elementTypes() {
    static const std::map<std::string, ElementType> types = {
        {"wml", {"(head,)?(template,)?(card,)+"}},
        {"head", {"((access|meta),)+"}},
        {"template", {"((do|onevent),)*"}},
        {"access", {kEmpty}},
        {"meta", {kEmpty, false, {"content"}}},
        // (do | p | pre)*: pre is WML's preformatted paragraph; decks of ours do not use it.
        {"card", {"(onevent,)*(timer,)?((do|p|pre),)*"}},
        {"do", {kTask, false, {"type"}}},
        {"onevent", {kTask, false, {"type"}}},
        {"timer", {kEmpty, false, {"value"}}},
        {"go", {"((postfield|setvar),)*", false, {"href"}}},
        {"prev", {"(setvar,)*"}},
        {"refresh", {"(setvar,)*"}},
        {"noop", {kEmpty}},
        {"postfield", {kEmpty, false, {"name", "value"}}},
        {"setvar", {kEmpty, false, {"name", "value"}}},
        {"p", {"((" + kFields + "|do),)*", true}},
        {"pre", {"((a|anchor|do|" + kEmph + "|br|input|select),)*", true}},
        {"fieldset", {"((" + kFields + "|do),)*", true}},
        {"select", {"((optgroup|option),)+"}},
        {"optgroup", {"((optgroup|option),)+"}},
        {"option", {"(onevent,)*", true}},
        {"input", {kEmpty, false, {"name"}}},
        {"img", {kEmpty, false, {"alt", "src"}}},
        {"anchor", {"((br|img|go|prev|refresh),)*", true}},
        {"a", {"((br|img),)*", true, {"href"}}},
        {"table", {"(tr,)+", false, {"columns"}}},
        {"tr", {"(td,)+"}},
        {"td", {"((" + kEmph + "|br|img|anchor|a),)*", true}},
        {"br", {kEmpty}},
        {"em", {"((" + kFlow + "),)*", true}},
        {"strong", {"((" + kFlow + "),)*", true}},
        {"b", {"((" + kFlow + "),)*", true}},
        {"i", {"((" + kFlow + "),)*", true}},
        {"u", {"((" + kFlow + "),)*", true}},
        {"big", {"((" + kFlow + "),)*", true}},
        {"small", {"((" + kFlow + "),)*", true}},
    };
    return types;
}

struct OpenElement {
    std::string Name;
    // The comma closes each name, so that "b," cannot be taken for the start of "big,".
    std::string Children;  // "name," for each child element so far
    bool HasText = false;
};

// Turns a gathered list into text for a message: "head,card," becomes "(head,card)", and an
// element without children gives "(nothing)".
std::string childList(const std::string& children) {
    std::string list = children.empty() ? "nothing" : children;
    if (list.back() == ',') list.pop_back();
    return "(" + list + ")";
}

}  // namespace

std::string contentModelFault(const std::string& deck) {
    QXmlStreamReader reader(QByteArray(deck.data(), static_cast<qsizetype>(deck.size())));
    std::vector<OpenElement> open;
    bool sawDoctype = false;
    // atEnd is also true after a parse error, so the loop stops there and the error is looked at
    // below.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::DTD:
                if (reader.dtdName() != QLatin1String("wml") ||
                    reader.dtdPublicId() != QLatin1String("-//WAPFORUM//DTD WML 1.1//EN")) {
                    return "the document type is not WML 1.1";
                }
                sawDoctype = true;
                break;
            case QXmlStreamReader::StartElement: {
                const std::string name = reader.name().toString().toStdString();
                const auto type = elementTypes().find(name);
                // This comes before the root check, so an <html> root is reported as an unknown
                // element, while a <card> root is reported as the wrong root.
                if (type == elementTypes().end()) return "<" + name + "> is no WML 1.1 element";
                if (open.empty() && name != "wml") return "the root element is <" + name + ">, not <wml>";
                // XML puts the doctype before the root element, so it must have been seen by the
                // first start tag.
                if (!sawDoctype) return "the WML 1.1 document type declaration is missing";
                for (const std::string& attribute : type->second.Required) {
                    // Only the attribute's presence counts; its value is not looked at, nor are
                    // attributes outside the list.
                    if (!reader.attributes().hasAttribute(QString::fromStdString(attribute))) {
                        return "<" + name + "> lacks its required attribute " + attribute;
                    }
                }
                // The parent has to record the child before the push, since afterwards back() is
                // the child itself.
                if (!open.empty()) open.back().Children += name + ",";
                open.push_back({name, "", false});
                break;
            }
            case QXmlStreamReader::Characters:
                // Whitespace between tags is mere layout and would otherwise count as text in
                // elements such as <wml> or <card>.
                if (!reader.isWhitespace() && !open.empty()) open.back().HasText = true;
                break;
            case QXmlStreamReader::EndElement: {
                const OpenElement element = open.back();
                open.pop_back();
                // The lookup cannot fail, since only names found in the table were pushed.
                const ElementType& type = elementTypes().at(element.Name);
                if (element.HasText && !type.Mixed) return "<" + element.Name + "> may not hold text";
                // regex_match must cover the whole list. For <wml>, "head,card,card," fits, but
                // "card,head," does not: after the card, nothing in the model takes "head,".
                if (!std::regex_match(element.Children, std::regex(type.Children))) {
                    return "<" + element.Name + "> may not hold " + childList(element.Children);
                }
                break;
            }
            default:
                break;
        }
    }
    if (reader.hasError()) {
        return "not well-formed XML: " + reader.errorString().toStdString() + " at line " +
               std::to_string(reader.lineNumber()) + ", column " + std::to_string(reader.columnNumber());
    }
    if (!sawDoctype) return "the WML 1.1 document type declaration is missing";
    return {};
}

}  // namespace wml_check
