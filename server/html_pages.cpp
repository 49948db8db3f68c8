#include "server/html_pages.h"

#include <algorithm>

#include "server/browser_session.h"
#include "server/main_menu.h"
#include "server/text_references.h"
#include "server/web_app_manifest.h"
#include "server/wml.h"

namespace corvane::html {

namespace {

// One sheet for every page: large touch targets on a narrow screen, and
// the system's own font, so nothing is fetched.
constexpr std::string_view kStyle =
    "body{margin:0;font:1rem/1.4 sans-serif;color:#111;background:#fff}"
    "main{max-width:36rem;margin:0 auto;padding:.75rem}"
    "h1{font-size:1.35rem;margin:.25rem 0 .75rem}"
    "ul{list-style:none;margin:0 0 .75rem;padding:0}"
    "li{margin:0 0 .5rem}"
    "li>a,button,summary{display:block;box-sizing:border-box;width:100%;min-height:2.75rem;padding:.6rem .75rem;"
    "border:1px solid #777;border-radius:.4rem;background:#eee;color:#111;font:inherit;text-align:left;"
    "text-decoration:none}"
    "details{border-left:3px solid #777}details>*{margin-left:.5rem}details>summary{margin-left:0}"
    "label{display:block;margin:.5rem 0 .25rem}"
    "input{box-sizing:border-box;width:100%;padding:.55rem;font:inherit;margin:0 0 .5rem}"
    "nav a{display:inline-block;margin:0 1rem .75rem 0}"
    ".notice{padding:.5rem;border:1px solid #a00;color:#700}"
    "img{display:block;margin:0 auto .75rem}";

// The manifest is this server's own, so that a phone can keep the pages
// on its home screen; still no script of any origin.
constexpr std::string_view kPolicy =
    "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; manifest-src 'self'; "
    "frame-ancestors 'none'; base-uri 'none'\r\n";

constexpr std::string_view kHtmlType = "text/html; charset=UTF-8";

bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// The frame of every page, written in order: start, the body's parts, finish.
class PageWriter {
public:
    explicit PageWriter(std::string_view title) {
        page_ +=
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
        appendEscaped(page_, title);
        page_ += "</title>\n<link rel=\"manifest\" href=\"";
        page_ += kManifestPath;
        // Safari takes its home screen icon from here rather than from the manifest.
        page_ += "\">\n<link rel=\"apple-touch-icon\" href=\"";
        page_ += kHomeScreenIcons.front().Path;
        page_ += "\">\n<style>";
        page_ += kStyle;
        page_ += "</style>\n</head>\n<body>\n<main>\n";
    }

    // Moves the buffer out, since a plain return of a member would copy it. The writer must not be
    // used for anything afterwards.
    std::string finish() {
        page_ += "</main>\n</body>\n</html>\n";
        return std::move(page_);
    }

    void heading(std::string_view text) { element("h1", text); }
    void paragraph(std::string_view text) { element("p", text); }

    void linkParagraph(std::string_view href, std::string_view text) {
        page_ += "<p>";
        link(href, text);
        page_ += "</p>\n";
    }

    // href must already be an encoded address. Escaping only keeps it inside the quoted attribute;
    // the browser undoes it while parsing, so the address followed is the one passed in.
    void link(std::string_view href, std::string_view text) {
        page_ += "<a href=\"";
        appendEscaped(page_, href);
        page_ += "\">";
        appendEscaped(page_, text);
        page_ += "</a>";
    }

    // A form that POSTs to action with the token; closed by endForm.
    void beginForm(std::string_view action, std::string_view token) {
        page_ += "<form method=\"post\" action=\"";
        appendEscaped(page_, action);
        page_ += "\"><input type=\"hidden\" name=\"";
        page_ += kFormTokenField;
        page_ += "\" value=\"";
        appendEscaped(page_, token);
        page_ += "\">";
    }
    void endForm() { page_ += "</form>"; }

    void button(std::string_view text) {
        page_ += "<button type=\"submit\">";
        appendEscaped(page_, text);
        page_ += "</button>";
    }

    // A labelled text field.
    void field(std::string_view id, std::string_view label, std::string_view name, std::string_view type,
               std::string_view value, std::string_view autocomplete) {
        // Only label and value are escaped. id, name, type and autocomplete are written as given,
        // so they must be text that needs no escaping, such as "entry-3". The label finds its
        // input through id, which must therefore be unique in the page.
        page_ += "<label for=\"";
        page_ += id;
        page_ += "\">";
        appendEscaped(page_, label);
        page_ += "</label><input id=\"";
        page_ += id;
        page_ += "\" name=\"";
        page_ += name;
        page_ += "\"";
        if (!type.empty()) {
            page_ += " type=\"";
            page_ += type;
            page_ += "\"";
        }
        if (!value.empty()) {
            page_ += " value=\"";
            appendEscaped(page_, value);
            page_ += "\"";
        }
        if (!autocomplete.empty()) {
            page_ += " autocomplete=\"";
            page_ += autocomplete;
            page_ += "\"";
        }
        page_ += ">";
    }

    // Markup of our own, not text.
    void raw(std::string_view markup) { page_ += markup; }

private:
    void element(std::string_view name, std::string_view text) {
        page_ += '<';
        page_ += name;
        page_ += '>';
        appendEscaped(page_, text);
        page_ += "</";
        page_ += name;
        page_ += ">\n";
    }

    std::string page_;
};

std::string withoutLineBreaks(std::string text) {
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text;
}

std::string locationOf(std::string_view target) {
    if (!target.empty() && target.front() == '/') return browserPath(target);
    if (target.find("://") == std::string_view::npos) return "http://" + std::string(target);
    return std::string(target);
}

std::string statusLine(Status status) {
    switch (status) {
        case Status::Forbidden: return "HTTP/1.0 403 Forbidden\r\n";
        default: return "HTTP/1.0 200 OK\r\n";
    }
}

std::string headerBlock(std::string_view statusLine, std::size_t bodyLength, std::string_view extraHeaderLines,
                        std::string_view contentType = kHtmlType) {
    std::string header(statusLine);
    header += "Connection: close\r\nContent-Type: ";
    header += contentType;
    header += "\r\nContent-Length: ";
    header += std::to_string(bodyLength);
    header += "\r\nCache-Control: no-store\r\n";
    header += kPolicy;
    header += extraHeaderLines;
    header += "\r\n";
    return header;
}

// The address of the page the content shows, at its page number.
std::string pageAddress(const OptionPageContent& content, int64_t pageNumber) {
    // The query is added after browserPath has run, which would otherwise turn "?" into "%3F".
    // Page 0 and below get no query: path "Lights" gives "/Lights/" for page 0 and
    // "/Lights/?Page=2" for page 2.
    std::string address = browserPath("/" + content.Path + "/");
    if (pageNumber > 0) address += "?Page=" + std::to_string(pageNumber);
    return address;
}

// Writes one option page: a list item for each entry, then the page links and the way back.
// content_ is a reference and token_ a view, so what they refer to must outlive the writer;
// optionPage uses it within a single expression.
class OptionPageWriter {
public:
    OptionPageWriter(const OptionPageContent& content, std::string_view token)
        : content_(content), token_(token), page_(content.Heading + " - Corvane") {}

    std::string write() {
        page_.heading(content_.Heading);
        if (content_.Entries.empty()) {
            page_.paragraph("There is nothing on this page.");
        } else {
            page_.raw("<ul>\n");
            for (std::size_t i = 0; i < content_.Entries.size(); ++i) writeEntry(content_.Entries[i], i);
            page_.raw("</ul>\n");
        }
        // Tests whether there is such a page, not its number, so a previous page 0 still gets its
        // link.
        if (content_.PreviousPage || content_.NextPage) {
            page_.raw("<nav aria-label=\"Pages\">");
            if (content_.PreviousPage) page_.link(pageAddress(content_, *content_.PreviousPage), "Previous page");
            if (content_.NextPage) page_.link(pageAddress(content_, *content_.NextPage), "Next page");
            page_.raw("</nav>\n");
        }
        page_.linkParagraph(browserPath(content_.BackPath), "Back");
        return page_.finish();
    }

private:
    // Unlike a submenu's link, the action has no slash at the end: path "Lights" and value "3"
    // give "/Lights/3", where the submenu link would be "/Lights/3/".
    std::string actionOf(const OptionPageEntry& entry) const {
        return browserPath("/" + content_.Path + "/" + entry.Value);
    }

    void writeEntry(const OptionPageEntry& entry, std::size_t position) {
        page_.raw("<li>");
        switch (entry.Kind) {
            case PhoneKind::Submenu:
                page_.link(browserPath("/" + content_.Path + "/" + entry.Value + "/"), entry.Text);
                break;
            case PhoneKind::Input: {
                // The phone's input card, opened in place.
                page_.raw("<details><summary>");
                page_.raw(escape(entry.Text));
                page_.raw("</summary>");
                page_.beginForm(actionOf(entry), token_);
                // The empty type makes this a plain text field, and LastText is its starting
                // value. The id comes from the entry's index, so two entries with the same text
                // still have separate labels and inputs.
                page_.field("entry-" + std::to_string(position), "Enter info:", "Input", "", entry.LastText, "off");
                page_.button("Ok");
                page_.endForm();
                page_.raw("</details>");
                break;
            }
            case PhoneKind::Confirm:
                // The phone's confirmation card, opened in place; No leaves the page as it was.
                page_.raw("<details><summary>");
                page_.raw(escape(entry.Text));
                page_.raw("</summary><p>Are you sure?</p>");
                page_.beginForm(actionOf(entry), token_);
                page_.button("Yes");
                page_.endForm();
                page_.raw("<p>");
                page_.link(pageAddress(content_, content_.PageNumber), "No");
                page_.raw("</p></details>");
                break;
            default:  // Plain, and the items of a list
                page_.beginForm(actionOf(entry), token_);
                page_.button(entry.Text);
                page_.endForm();
                break;
        }
        page_.raw("</li>\n");
    }

    const OptionPageContent& content_;
    std::string_view token_;
    PageWriter page_;
};

}  // namespace

std::string escape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    appendEscaped(escaped, text);
    return escaped;
}

// An empty view means that the character has no reference and stands for itself. text must not be
// escaped already: its "&" would be escaped again, and the reader would see the reference instead
// of the character.
void appendEscaped(std::string& page, std::string_view text) {
    appendWithReferences(page, text, [](char c) -> std::string_view {
        switch (c) {
            case '&': return "&amp;";
            case '<': return "&lt;";
            case '>': return "&gt;";
            case '"': return "&quot;";
            case '\'': return "&#39;";
            default: return {};
        }
    });
}

// Encode a path once only: "%" is itself written as "%25", so a second pass would change the
// address. "?" and "#" are encoded too, so a query has to be appended afterwards.
std::string browserPath(std::string_view path) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (const char c : path) {
        if (isUnreserved(c) || c == '/') {
            encoded += c;
            continue;
        }
        // Converted to unsigned so that the shift gives 0 to 15 even where char is signed; a
        // negative value would index outside kDigits. The byte 0xE9 gives 14 and 9, written as
        // "%E9".
        const auto byte = static_cast<unsigned char>(c);
        encoded += '%';
        encoded += kDigits[byte >> 4];
        encoded += kDigits[byte & 0x0F];
    }
    return encoded;
}

std::string loginPage(bool singleUserMode, std::string_view token, LoginNotice notice) {
    PageWriter page("Log in - Corvane");
    page.heading("Corvane");
    if (notice == LoginNotice::NotAccepted) {
        page.raw("<p class=\"notice\" role=\"alert\">The user name or password was not accepted.</p>\n");
    } else if (notice == LoginNotice::FormExpired) {
        page.raw(
            "<p class=\"notice\" role=\"alert\">Please log in again: the form was out of date, or the browser "
            "did not keep this server's cookie.</p>\n");
    }
    page.beginForm("/Login/", token);
    // In single-user mode the form sends only the token and the password.
    if (!singleUserMode) page.field("username", "Username", "Username", "", "", "username");
    page.field("password", "Password", "Password", "password", "", "current-password");
    page.button("Log in");
    page.endForm();
    page.raw("\n");
    return page.finish();
}

std::string mainMenuPage(const ParsedRequest& request, const MenuList& menus, bool singleUserMode,
                         std::string_view token) {
    PageWriter page("Corvane");
    page.heading("Corvane");
    page.raw("<img src=\"/Images/Logo.png\" alt=\"\">\n");
    // Asked before the list is opened, so that no empty list is written. The loop applies the same
    // test to each menu, and the two must stay alike.
    const bool anyListed = std::any_of(menus.begin(), menus.end(),
                                       [&request](const auto& menu) { return isListedOnMainMenu(*menu, request); });
    if (anyListed) {
        page.raw("<ul>\n");
        for (const auto& menu : menus) {
            if (!isListedOnMainMenu(*menu, request)) continue;
            page.raw("<li>");
            page.link(browserPath("/" + menu->MenuName + "/"), menu->MenuName);
            page.raw("</li>\n");
        }
        page.raw("</ul>\n");
    }
    const std::string_view name = logOutName(request, singleUserMode);
    page.beginForm("/Logout/", token);
    page.button(name.empty() ? std::string("Log out") : "Log out " + std::string(name));
    page.endForm();
    page.raw("\n");
    return page.finish();
}

std::string optionPage(const OptionPageContent& content, std::string_view token) {
    // Checked before anything else, so a denied page shows none of the content's heading, entries
    // or addresses.
    if (content.Denied) {
        PageWriter page("Access denied - Corvane");
        page.heading("Access denied");
        page.paragraph("You don't have access to this page.");
        page.linkParagraph("/", "Main menu");
        return page.finish();
    }
    return OptionPageWriter(content, token).write();
}

std::string messagePage(std::string_view text, std::string_view backUrl) {
    PageWriter page("Corvane");
    page.heading("Message");
    page.raw("<p>");
    bool first = true;
    for (const std::string_view line : messageLines(text)) {
        // The break goes before each line but the first, so three lines get two breaks. Each line
        // is escaped by itself, because escaping the joined text would turn the breaks into
        // visible text.
        if (!first) page.raw("<br>");
        page.raw(escape(line));
        first = false;
    }
    page.raw("</p>\n");
    page.linkParagraph(browserPath(backUrl), "Back");
    return page.finish();
}

std::string refusalPage(std::string_view action, std::string_view token, std::string_view backUrl) {
    PageWriter page("Not carried out - Corvane");
    page.heading("Not carried out");
    page.paragraph(
        "Nothing was carried out: the request did not come from a form of this server's own pages, or the page "
        "was out of date.");
    page.beginForm(browserPath(action), token);
    page.button("Carry it out now");
    page.endForm();
    page.raw("\n");
    page.linkParagraph(browserPath(backUrl), "Back");
    return page.finish();
}

std::string answer(Status status, std::string_view body, std::string_view extraHeaderLines) {
    return headerBlock(statusLine(status), body.size(), extraHeaderLines) + std::string(body);
}

std::string typedAnswer(std::string_view contentType, std::string_view body) {
    return headerBlock(statusLine(Status::Ok), body.size(), {}, contentType) + std::string(body);
}

std::string redirectAnswer(std::string_view target, std::string_view extraHeaderLines) {
    // Cleaned once, before both uses: linkParagraph escapes it for the page, while the Location
    // line takes it as it is. The page is finished before the header is built, because the header
    // states its length.
    const std::string location = withoutLineBreaks(locationOf(target));
    PageWriter page("Redirect - Corvane");
    page.heading("Redirecting");
    page.linkParagraph(location, location);
    const std::string body = page.finish();
    const std::string lines = "Location: " + location + "\r\n" + std::string(extraHeaderLines);
    return headerBlock("HTTP/1.0 302 Found\r\n", body.size(), lines) + body;
}

}  // namespace corvane::html
