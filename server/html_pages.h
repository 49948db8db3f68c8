#pragma once
// The pages a browser gets on the secure listener: the same login, main
// menu, option pages, messages and redirects a phone gets as WML decks,
// written as small HTML5 pages with one inline style sheet and nothing
// else to load but the logo and, for a phone's home screen, the web app
// manifest and its icons. Forms that change something are POSTed with the session's
// form token; moving between pages uses plain links.

#include <string>
#include <string_view>

#include "menu/menu_tree.h"
#include "server/option_pages.h"
#include "server/parsed_request.h"

namespace corvane::html {

// A text made safe for an HTML element's content or a quoted attribute
// value: the references for & < > " and '.
std::string escape(std::string_view text);
void appendEscaped(std::string& page, std::string_view text);

// A path of this server as a link's address: every byte except letters,
// digits, "-", ".", "_", "~" and "/" written as %XX, which the request cycle
// decodes back to the same path.
std::string browserPath(std::string_view path);

// Why the login page is shown again.
enum class LoginNotice { None, NotAccepted, FormExpired };

// The page bodies. token is the form token the page's forms carry.
std::string loginPage(bool singleUserMode, std::string_view token, LoginNotice notice);
std::string mainMenuPage(const ParsedRequest& request, const MenuList& menus, bool singleUserMode,
                         std::string_view token);
std::string optionPage(const OptionPageContent& content, std::string_view token);
std::string messagePage(std::string_view text, std::string_view backUrl);
// Nothing was carried out: the request came without the session's token
// (from a page of the time before a restart, or not from a form at all). Its
// one form does it again from here, at action with this page's token.
std::string refusalPage(std::string_view action, std::string_view token, std::string_view backUrl);

enum class Status { Ok, Forbidden };

// A complete answer: status line, the header block of every page (no
// caching, a content policy that lets the page load nothing from elsewhere
// and be framed by nobody), extraHeaderLines (each ended by CR LF), the body.
std::string answer(Status status, std::string_view body, std::string_view extraHeaderLines = {});

// A complete 200 answer of another content type (the web app manifest),
// with the header block of every page.
std::string typedAnswer(std::string_view contentType, std::string_view body);

// A complete 302 answer whose body is a small page linking to the target. A
// target beginning with "/" stays on this server (as a path, without the
// phone's Session field); any other is an absolute address ("http://" added
// when it names no scheme).
std::string redirectAnswer(std::string_view target, std::string_view extraHeaderLines = {});

}  // namespace corvane::html
