#pragma once
// The answers of wml_answers_test.cpp as phones received them; fresh session
// ids are written as "<session id>".

// The header lines that keep a deck out of caches, and the start of every deck.
#define NO_CACHE \
    "Expires: Mon, 26 Jul 1997 05:00:00 GMT\r\n" \
    "Last-Modified: Mon, 26 Jul 1997 05:00:00 GMT\r\n" \
    "Cache-Control: no-store, private, no-cache, must-revalidate\r\n" \
    "Pragma: no-cache\r\n"
// These three lines take 202 bytes of a body, so an edit here shifts the length of each answer
// that pastes them. The head element is left open on purpose: pages close it at once, while
// redirects first add a second meta element.
#define PROLOGUE \
    "<?xml version=\"1.0\"?><!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.1//EN\" \"http://www.wapforum.org/DTD/wml_1.1.xml\"><wml>\n" \
    "<head>\n" \
    "<meta forua=\"true\" http-equiv=\"Cache-Control\" content=\"must-revalidate\"/>\n"

// Two cards in one deck: the phone moves from the name card to the password card without a new
// request, then sends both values and the session id together to /Login/. $(Username) and
// $(Password) are WML variables that the phone fills in from the inputs. The session id appears
// twice, in the cookie and in a field, so a phone that drops cookies still returns it; only the
// field counts towards the length.
inline constexpr const char* kLoginDeck =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 698\r\n"
    "Set-Cookie: ID10=<session id>; Max-Age=20000000; path=/\r\n"
    NO_CACHE
    "\r\n"
    PROLOGUE
    "</head>\n"
    "<card id=\"InputUsername\">\n"
    "<do type=\"accept\" label=\"Ok\">\n"
    "<go href=\"#InputPassword\"/></do><p>Enter Username:<input name=\"Username\" format=\"x*M\"/></p></card><card id=\"InputPassword\"><do type=\"accept\"><go href=\"/Login/\"><postfield name=\"Username\" value=\"$(Username)\"/><postfield name=\"Password\" value=\"$(Password)\"/><postfield name=\"Session\" value=\"<session id>\"/></go></do><p>Enter Password:<input name=\"Password\" type=\"password\" emptyok=\"true\"/></p></card></wml>";

// Without the name card and its field the deck is 202 bytes shorter: 698 - 202 = 496. The fixed
// text is 456 bytes and the session id adds 40; counting the placeholder instead would give 468.
inline constexpr const char* kLoginDeckSingleUser =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 496\r\n"
    "Set-Cookie: ID10=<session id>; Max-Age=20000000; path=/\r\n"
    NO_CACHE
    "\r\n"
    PROLOGUE
    "</head>\n"
    "<card id=\"InputPassword\"><do type=\"accept\"><go href=\"/Login/\"><postfield name=\"Password\" value=\"$(Password)\"/><postfield name=\"Session\" value=\"<session id>\"/></go></do><p>Enter Password:<input name=\"Password\" type=\"password\" emptyok=\"true\"/></p></card></wml>";

// The target is written three times: in Location and in two go elements that fire when the card is
// entered forwards or backwards, so a phone that shows the body moves on as well. The body is 446
// bytes plus twice the length of the target; with the 10 characters of the root address that makes
// 466. Redirects spell Content-Type and Content-Length with capitals where the decks write
// Content-type and Content-length.
inline constexpr const char* kLoginWithCookie =
    "HTTP/1.0 302 Redirect\r\n"
    "Content-Type: text/vnd.wap.wml\r\n"
    NO_CACHE
    "Location: http://pc/\r\n"
    "Content-Length: 466\r\n"
    "\r\n"
    PROLOGUE
    "<meta http-equiv=\"Cache-Control\" content=\"must-revalidate\" forua=\"true\"/></head>\n"
    "<card title=\"Redirect\"><onevent type=\"onenterforward\"><go href=\"http://pc/\"/></onevent><onevent type=\"onenterbackward\"><go href=\"http://pc/\"/></onevent><p>Redirecting</p></card></wml>";

// Here the session travels in the address. The query adds 9 characters for its name and 40 for the
// id, and both go elements repeat it: 466 + 2 * 49 = 564.
inline constexpr const char* kLoginWithSession =
    "HTTP/1.0 302 Redirect\r\n"
    "Content-Type: text/vnd.wap.wml\r\n"
    NO_CACHE
    "Location: http://pc/?Session=<session id>\r\n"
    "Content-Length: 564\r\n"
    "\r\n"
    PROLOGUE
    "<meta http-equiv=\"Cache-Control\" content=\"must-revalidate\" forua=\"true\"/></head>\n"
    "<card title=\"Redirect\"><onevent type=\"onenterforward\"><go href=\"http://pc/?Session=<session id>\"/></onevent><onevent type=\"onenterbackward\"><go href=\"http://pc/?Session=<session id>\"/></onevent><p>Redirecting</p></card></wml>";

// Byte for byte the same as kLoginDeck, including the 200 status and the cookie line, and with no
// word about the failure. A change to the login deck has to be made in both constants.
inline constexpr const char* kWrongPassword =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 698\r\n"
    "Set-Cookie: ID10=<session id>; Max-Age=20000000; path=/\r\n"
    NO_CACHE
    "\r\n"
    PROLOGUE
    "</head>\n"
    "<card id=\"InputUsername\">\n"
    "<do type=\"accept\" label=\"Ok\">\n"
    "<go href=\"#InputPassword\"/></do><p>Enter Username:<input name=\"Username\" format=\"x*M\"/></p></card><card id=\"InputPassword\"><do type=\"accept\"><go href=\"/Login/\"><postfield name=\"Username\" value=\"$(Username)\"/><postfield name=\"Password\" value=\"$(Password)\"/><postfield name=\"Session\" value=\"<session id>\"/></go></do><p>Enter Password:<input name=\"Password\" type=\"password\" emptyok=\"true\"/></p></card></wml>";

// The chosen option's value becomes $(operation) in the target, so picking Tools leads to /Tools/.
// Menu names are escaped for markup in both the value and the label, while the apostrophes stay as
// they are. No session field is present here.
inline constexpr const char* kMainMenu =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 666\r\n"
    NO_CACHE
    "\r\n"
    PROLOGUE
    "</head>\n"
    "<card id=\"Main\" title=\"Corvane\" newcontext=\"false\">\n"
    "<p align=\"center\">\n"
    "<b>Corvane</b></p><p align=\"center\"><img src=\"/Images/Logo.img\" alt=\"\"/></p><p><select name=\"operation\" title=\"\">\n"
    "<option value=\"Tools\">Tools</option>\n"
    "<option value=\"A&amp;B &lt;&quot;menu&quot;&gt; 'q'\">A&amp;B &lt;&quot;menu&quot;&gt; 'q'</option>\n"
    "<option value=\"Logout\">Log out anna</option></select><do type=\"accept\" label=\"Next\">\n"
    "<go href=\"/$(operation)/\"/></do>\n"
    "</p></card></wml>";

// The go element can no longer close itself, since it has to hold the session field. That adds 51
// bytes, and the user name in the logout label is one letter shorter: 666 + 51 - 1 = 716.
inline constexpr const char* kMainMenuSession =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 716\r\n"
    NO_CACHE
    "\r\n"
    PROLOGUE
    "</head>\n"
    "<card id=\"Main\" title=\"Corvane\" newcontext=\"false\">\n"
    "<p align=\"center\">\n"
    "<b>Corvane</b></p><p align=\"center\"><img src=\"/Images/Logo.img\" alt=\"\"/></p><p><select name=\"operation\" title=\"\">\n"
    "<option value=\"Tools\">Tools</option>\n"
    "<option value=\"A&amp;B &lt;&quot;menu&quot;&gt; 'q'\">A&amp;B &lt;&quot;menu&quot;&gt; 'q'</option>\n"
    "<option value=\"Logout\">Log out bob</option></select><do type=\"accept\" label=\"Next\">\n"
    "<go href=\"/$(operation)/\"><postfield name=\"Session\" value=\"session-bob\"/></go></do>\n"
    "</p></card></wml>";

// The first page has a +Page link but no -Page link; pages count from 0, so +Page sends 1. Two
// options do not go straight to the server: one opens the InputText card and sets LastText, which
// prefills the input there, the other opens the Verify card. Both cards then use the same
// /Tools/$(operation) target, which works because the variable keeps the choice across cards of
// the deck. The two extra cards are present because options on this page point to them.
inline constexpr const char* kTopPage =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 1299\r\n"
    NO_CACHE
    "\r\n"
    PROLOGUE
    "</head>\n"
    "<card id=\"Tools\" newcontext=\"true\" title=\"Tools\"><p align=\"center\">\n"
    "<b>Tools</b></p><p><select name=\"operation\" title=\"\">\n"
    "<option value=\"plain\">Plain one</option>\n"
    "<option value=\"msg\">Say &lt;hi&gt; &amp; &quot;bye&quot;</option>\n"
    "<option value=\"in\"><onevent type=\"onpick\"><go href=\"#InputText\"><setvar name=\"LastText\" value=\"last &amp; &lt;text&gt;\"/></go></onevent>Type it</option>\n"
    "<option value=\"conf\"><onevent type=\"onpick\"><go href=\"#Verify\"></go></onevent>Track +</option>\n"
    "</select>\n"
    "<do type=\"accept\" label=\"Ok\">\n"
    "<go href=\"/Tools/$(operation)\"/></do>\n"
    "<do type=\"cancel\" label=\"Back\"><go href=\"/\"/></do><do type=\"accept\" label=\"+Page\"><go href=\"/Tools/\"><postfield name=\"Page\" value=\"1\"/></go></do></p>\n"
    "</card><card id=\"InputText\">\n"
    "<p><do type=\"accept\" label=\"Ok\">\n"
    "<go href=\"/Tools/$(operation)\"><postfield name=\"Input\" value=\"$(Text)\"/></go>\n"
    "</do>Enter info:\n"
    "<input name=\"Text\" value=\"$LastText\"/></p>\n"
    "</card><card id=\"Verify\">\n"
    "<p><do type=\"accept\" label=\"Yes\">\n"
    "<go href=\"/Tools/$(operation)\"/>\n"
    "</do><do type=\"cancel\" label=\"No\">\n"
    "<go href=\"#Tools\"/></do>Are you sure?\n"
    "</p>\n"
    "</card></wml>";

// A middle page links both ways, to pages 0 and 2. No option here asks for text or a confirmation,
// so the deck ends after its single card. The value "Sub/" keeps its trailing slash, which makes
// the target /Tools/Sub/, a menu rather than an item.
inline constexpr const char* kTopPageSecondPage =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 818\r\n"
    NO_CACHE
    "\r\n"
    PROLOGUE
    "</head>\n"
    "<card id=\"Tools\" newcontext=\"true\" title=\"Tools\"><p align=\"center\">\n"
    "<b>Tools</b></p><p><select name=\"operation\" title=\"\">\n"
    "<option value=\"Sub/\">More</option>\n"
    "<option value=\"[Songs]One\">One</option>\n"
    "<option value=\"[Songs]Two\">Two</option>\n"
    "<option value=\"go\">Go out</option>\n"
    "</select>\n"
    "<do type=\"accept\" label=\"Ok\">\n"
    "<go href=\"/Tools/$(operation)\"/></do>\n"
    "<do type=\"cancel\" label=\"Back\"><go href=\"/\"/></do><do type=\"accept\" label=\"-Page\"><go href=\"/Tools/\"><postfield name=\"Page\" value=\"0\"/></go></do><do type=\"accept\" label=\"+Page\"><go href=\"/Tools/\"><postfield name=\"Page\" value=\"2\"/></go></do></p>\n"
    "</card></wml>";

// The last page holds the two remaining options after two pages of four, and has only a -Page
// link. Each of its three go elements carries the session field, next to Page where there is one;
// a link without it would lose the session on a phone that has no cookie.
inline constexpr const char* kTopPageLastPageSession =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 795\r\n"
    NO_CACHE
    "\r\n"
    PROLOGUE
    "</head>\n"
    "<card id=\"Tools\" newcontext=\"true\" title=\"Tools\"><p align=\"center\">\n"
    "<b>Tools</b></p><p><select name=\"operation\" title=\"\">\n"
    "<option value=\"path\">Jump</option>\n"
    "<option value=\"doc\">Own deck</option>\n"
    "</select>\n"
    "<do type=\"accept\" label=\"Ok\">\n"
    "<go href=\"/Tools/$(operation)\"><postfield name=\"Session\" value=\"session-bob\"/></go></do>\n"
    "<do type=\"cancel\" label=\"Back\"><go href=\"/\"><postfield name=\"Session\" value=\"session-bob\"/></go></do><do type=\"accept\" label=\"-Page\"><go href=\"/Tools/\"><postfield name=\"Page\" value=\"1\"/><postfield name=\"Session\" value=\"session-bob\"/></go></do></p>\n"
    "</card></wml>";

// The targets carry the whole path, so picking the first option leads to /Tools/Sub/x, and Back
// goes one level up to /Tools/ instead of to the main menu. With both options on one page there
// are no page links.
inline constexpr const char* kSubmenuPage =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 547\r\n"
    NO_CACHE
    "\r\n"
    PROLOGUE
    "</head>\n"
    "<card id=\"Sub\" newcontext=\"true\" title=\"Sub\"><p align=\"center\">\n"
    "<b>Sub</b></p><p><select name=\"operation\" title=\"\">\n"
    "<option value=\"x\">X</option>\n"
    "<option value=\"u(4)\">Added</option>\n"
    "</select>\n"
    "<do type=\"accept\" label=\"Ok\">\n"
    "<go href=\"/Tools/Sub/$(operation)\"/></do>\n"
    "<do type=\"cancel\" label=\"Back\"><go href=\"/Tools/\"/></do></p>\n"
    "</card></wml>";

// A refusal is an ordinary deck with status 200, not an HTTP error. Its length shows how the
// numbers add up: 202 bytes of shared start, 8 for the closing head line and 61 for the card make
// 271.
inline constexpr const char* kAccessDenied =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 271\r\n"
    NO_CACHE
    "\r\n"
    PROLOGUE
    "</head>\n"
    "<card><p>You don't have access to this page.</p></card></wml>";

// One menu name is written in three ways. The card id and title drop its spaces, the heading keeps
// them, and the target writes them as %20; in each place the ampersand, angle brackets and double
// quotes become entities. Entities count at full width in the length, so an ampersand takes 5
// bytes.
inline constexpr const char* kHostileNames =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 692\r\n"
    NO_CACHE
    "\r\n"
    PROLOGUE
    "</head>\n"
    "<card id=\"A&amp;B&lt;&quot;menu&quot;&gt;'q'\" newcontext=\"true\" title=\"A&amp;B&lt;&quot;menu&quot;&gt;'q'\"><p align=\"center\">\n"
    "<b>A&amp;B &lt;&quot;menu&quot;&gt; 'q'</b></p><p><select name=\"operation\" title=\"\">\n"
    "<option value=\"o&amp;&lt;&quot;'&gt;\">&lt;b&gt;&quot;x&quot; &amp; 'y'&lt;/b&gt;</option>\n"
    "</select>\n"
    "<do type=\"accept\" label=\"Ok\">\n"
    "<go href=\"/A&amp;B%20&lt;&quot;menu&quot;&gt;%20'q'/$(operation)\"/></do>\n"
    "<do type=\"cancel\" label=\"Back\"><go href=\"/\"/></do></p>\n"
    "</card></wml>";

// Line breaks in the message become br elements, and the rest of the text is escaped first or
// separately, so that those elements stay markup while the <2> in the text does not. Back returns
// to the menu the item belongs to.
inline constexpr const char* kMessage =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 342\r\n"
    NO_CACHE
    "\r\n"
    PROLOGUE
    "</head>\n"
    "<card><p>Line 1<br/>Line &lt;2&gt; &amp; 'three'<br/>end<br/><anchor title=\"Done\"><go href=\"/Tools/\"/>Back</anchor></p></card></wml>";

// The typed text comes back escaped: a&b is sent as a&amp;b, which takes 7 bytes.
inline constexpr const char* kInputMessage =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 313\r\n"
    NO_CACHE
    "\r\n"
    PROLOGUE
    "</head>\n"
    "<card><p>You typed: a&amp;b<br/><anchor title=\"Done\"><go href=\"/Tools/\"/>Back</anchor></p></card></wml>";

// Differs from the other message decks only in its text: 295 bytes of frame plus the 4 of "Done"
// give 299.
inline constexpr const char* kConfirmMessage =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 299\r\n"
    NO_CACHE
    "\r\n"
    PROLOGUE
    "</head>\n"
    "<card><p>Done<br/><anchor title=\"Done\"><go href=\"/Tools/\"/>Back</anchor></p></card></wml>";

// A target on another host is used as it stands, with no session query added. Its 27 characters
// give 446 + 2 * 27 = 500.
inline constexpr const char* kRedirectOut =
    "HTTP/1.0 302 Redirect\r\n"
    "Content-Type: text/vnd.wap.wml\r\n"
    NO_CACHE
    "Location: http://www.example.org/page\r\n"
    "Content-Length: 500\r\n"
    "\r\n"
    PROLOGUE
    "<meta http-equiv=\"Cache-Control\" content=\"must-revalidate\" forua=\"true\"/></head>\n"
    "<card title=\"Redirect\"><onevent type=\"onenterforward\"><go href=\"http://www.example.org/page\"/></onevent><onevent type=\"onenterbackward\"><go href=\"http://www.example.org/page\"/></onevent><p>Redirecting</p></card></wml>";

// An address inside the site is given in full, with scheme and host, also in the card. Its 20
// characters give 446 + 2 * 20 = 486.
inline constexpr const char* kRedirectInside =
    "HTTP/1.0 302 Redirect\r\n"
    "Content-Type: text/vnd.wap.wml\r\n"
    NO_CACHE
    "Location: http://pc/Tools/Sub/\r\n"
    "Content-Length: 486\r\n"
    "\r\n"
    PROLOGUE
    "<meta http-equiv=\"Cache-Control\" content=\"must-revalidate\" forua=\"true\"/></head>\n"
    "<card title=\"Redirect\"><onevent type=\"onenterforward\"><go href=\"http://pc/Tools/Sub/\"/></onevent><onevent type=\"onenterbackward\"><go href=\"http://pc/Tools/Sub/\"/></onevent><p>Redirecting</p></card></wml>";

// The hyphen of the id is written as %2D because it stands in a query here; in a postfield the
// same id stays plain, since the phone does the encoding. The query is 22 characters long, so the
// body grows by 44 over kRedirectInside, from 486 to 530.
inline constexpr const char* kRedirectInsideSession =
    "HTTP/1.0 302 Redirect\r\n"
    "Content-Type: text/vnd.wap.wml\r\n"
    NO_CACHE
    "Location: http://pc/Tools/Sub/?Session=session%2Dbob\r\n"
    "Content-Length: 530\r\n"
    "\r\n"
    PROLOGUE
    "<meta http-equiv=\"Cache-Control\" content=\"must-revalidate\" forua=\"true\"/></head>\n"
    "<card title=\"Redirect\"><onevent type=\"onenterforward\"><go href=\"http://pc/Tools/Sub/?Session=session%2Dbob\"/></onevent><onevent type=\"onenterbackward\"><go href=\"http://pc/Tools/Sub/?Session=session%2Dbob\"/></onevent><p>Redirecting</p></card></wml>";

// This answer sends the phone back to the menu and has no text of its own; the 16 characters of
// the target give 446 + 2 * 16 = 478.
inline constexpr const char* kRedirectToMenu =
    "HTTP/1.0 302 Redirect\r\n"
    "Content-Type: text/vnd.wap.wml\r\n"
    NO_CACHE
    "Location: http://pc/Tools/\r\n"
    "Content-Length: 478\r\n"
    "\r\n"
    PROLOGUE
    "<meta http-equiv=\"Cache-Control\" content=\"must-revalidate\" forua=\"true\"/></head>\n"
    "<card title=\"Redirect\"><onevent type=\"onenterforward\"><go href=\"http://pc/Tools/\"/></onevent><onevent type=\"onenterbackward\"><go href=\"http://pc/Tools/\"/></onevent><p>Redirecting</p></card></wml>";

// The item supplies its whole deck, so the shared start is not pasted in and the 60 bytes are
// those of the document alone. The header lines against caching are still sent.
inline constexpr const char* kDocument =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 60\r\n"
    NO_CACHE
    "\r\n"
    "<?xml version=\"1.0\"?><wml><card><p>Own deck</p></card></wml>";

// The same bytes as kMainMenu: an unknown menu name gets the main menu with status 200 rather than
// an error. Both constants have to change together.
inline constexpr const char* kUnknownMenu =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 666\r\n"
    NO_CACHE
    "\r\n"
    PROLOGUE
    "</head>\n"
    "<card id=\"Main\" title=\"Corvane\" newcontext=\"false\">\n"
    "<p align=\"center\">\n"
    "<b>Corvane</b></p><p align=\"center\"><img src=\"/Images/Logo.img\" alt=\"\"/></p><p><select name=\"operation\" title=\"\">\n"
    "<option value=\"Tools\">Tools</option>\n"
    "<option value=\"A&amp;B &lt;&quot;menu&quot;&gt; 'q'\">A&amp;B &lt;&quot;menu&quot;&gt; 'q'</option>\n"
    "<option value=\"Logout\">Log out anna</option></select><do type=\"accept\" label=\"Next\">\n"
    "<go href=\"/$(operation)/\"/></do>\n"
    "</p></card></wml>";

// The same bytes as kLoginWithCookie, a redirect to the root address with no session in it and no
// Set-Cookie line.
inline constexpr const char* kLogout =
    "HTTP/1.0 302 Redirect\r\n"
    "Content-Type: text/vnd.wap.wml\r\n"
    NO_CACHE
    "Location: http://pc/\r\n"
    "Content-Length: 466\r\n"
    "\r\n"
    PROLOGUE
    "<meta http-equiv=\"Cache-Control\" content=\"must-revalidate\" forua=\"true\"/></head>\n"
    "<card title=\"Redirect\"><onevent type=\"onenterforward\"><go href=\"http://pc/\"/></onevent><onevent type=\"onenterbackward\"><go href=\"http://pc/\"/></onevent><p>Redirecting</p></card></wml>";

inline constexpr const char* kImage =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: image/png\r\n"
    "Content-length: 9\r\n"
    "\r\n"
    "PNG bytes";

inline constexpr const char* kImageForWap =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: image/vnd.wap.wbmp\r\n"
    "Content-length: 10\r\n"
    "\r\n"
    "WBMP bytes";

// The page for browsers without WML, as a browser on the phones' port gets
// it without an HTTPS listener and with one on port 8443.
#define NO_WML_START \
    "HTTP/1.0 200 OK\r\n" \
    "Content-Type: text/html\r\n" \
    "\r\n" \
    "<html><head><title>Corvane</title><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><link rel=\"stylesheet\" href=\"http://www.corvane.example/style.css\" type=\"text/css\"></head><h1>A WML 1.1 compliant device is required to use this website.</h1>"
#define NO_WML_END "<p>Generated by <a href=\"http://www.corvane.example/\">Corvane Beta 2</a></p></html>"

inline constexpr const char* kNoWmlHttpsOff =
    NO_WML_START
    "<p>Today's browsers can use Corvane over HTTPS, which is turned off. To turn it on at the PC, open Corvane's Options, Phones page and check \"Serve today's phone browsers (HTTPS)\" (the \"HTTPS port\" preference).</p>"
    NO_WML_END;

inline constexpr const char* kNoWmlToHttps =
    NO_WML_START
    "<p>This browser can use Corvane over HTTPS instead: <a href=\"https://pc:8443/\">https://pc:8443/</a></p>"
    NO_WML_END;

inline constexpr const char* kUserAgentTooLong =
    "HTTP/1.0 400 Bad Request\r\n"
    "Connection: close\r\n"
    "Content-type: text/plain\r\n"
    "Content-length: 21\r\n"
    "\r\n"
    "User-Agent too long\r\n";

inline constexpr const char* kGatewayLoginDeck =
    "HTTP/1.0 200 OK\r\n"
    "Connection: close\r\n"
    "Content-type: text/vnd.wap.wml; charset=UTF-8\r\n"
    "Content-length: 622\r\n"
    NO_CACHE
    "\r\n"
    PROLOGUE
    "</head>\n"
    "<card id=\"InputUsername\">\n"
    "<do type=\"accept\" label=\"Ok\">\n"
    "<go href=\"#InputPassword\"/></do><p>Enter Username:<input name=\"Username\" format=\"x*M\"/></p></card><card id=\"InputPassword\"><do type=\"accept\"><go href=\"/Login/\"><postfield name=\"Username\" value=\"$(Username)\"/><postfield name=\"Password\" value=\"$(Password)\"/></go></do><p>Enter Password:<input name=\"Password\" type=\"password\" emptyok=\"true\"/></p></card></wml>";

#undef NO_WML_END
#undef NO_WML_START
#undef PROLOGUE
#undef NO_CACHE
