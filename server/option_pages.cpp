/*
 * Turns one level of a menu into a page in two stages: first the content is decided, then it is
 * written as WML. Deciding checks access, filters the records, expands lists into their items and
 * cuts out the requested page. Writing reads only that content and the request, so it needs
 * neither the menu nor the plug-in. Top pages use a temporary MenuPage, while submenu pages
 * refresh the one kept with their option; both then pass through optionPageContent.
 */
#include "server/option_pages.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "menu/menu_plugin.h"
#include "server/url_coding.h"
#include "server/wml.h"
#include "settings/atoi32.h"

namespace corvane {

namespace {

constexpr std::string_view kAccessDenied = "<card><p>You don't have access to this page.</p></card></wml>";

// Used for card ids, which may not contain spaces in WML: "My Music" becomes "MyMusic".
std::string withoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

// Replaces spaces and nothing else; escaping for the deck is a separate step that has to follow.
std::string spacesEscaped(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c == ' ') {
            result += "%20";
        } else {
            result += c;
        }
    }
    return result;
}

// GetPhoneText of a List record answers with a null-ended array of record
// addresses instead of a text.
OptionRecord* const* listItemsOf(const char* phoneText) {
    return reinterpret_cast<OptionRecord* const*>(phoneText);
}

// Null when the page has no owner or the plug-in has no text, and callers then leave the record
// out. For a List record the pointer is not text, so PhoneKind must be checked before it is read.
const char* phoneTextOf(const MenuPage& page, OptionRecord* record) {
    return page.Owner != nullptr ? page.Owner->phoneText(record) : nullptr;
}

// A record without any submenu gives false, so ordinary options are not mistaken for empty ones.
bool hasEmptySubmenu(const OptionRecord& record) {
    const MenuPage* submenu = pageOf(record);
    return submenu != nullptr && submenu->Entries.empty();
}

// The records to show, in order: usable, active, non-empty and with a phone
// text; a List record gives way to its items.
std::vector<OptionRecord*> visibleRecords(const MenuPage& page, const OptionList& entries, int32_t userLevel) {
    std::vector<OptionRecord*> visible;
    for (const auto& entry : entries) {
        OptionRecord* record = entry.get();
        if (!mayUse(record->SecurityRequired, userLevel)) continue;
        if (hasEmptySubmenu(*record)) continue;
        if (!record->Active) continue;
        // The plug-in is asked last, so it is not called for records the tests above have already
        // excluded.
        const char* text = phoneTextOf(page, record);
        if (text == nullptr) continue;
        if (record->PhoneKind != PhoneKind::List) {
            visible.push_back(record);
            continue;
        }
        const std::string listId = textOf(record->ID);
        for (OptionRecord* const* item = listItemsOf(text); *item != nullptr; ++item) {
            // With list ID "Songs" and item name "Intro" the item's ID becomes "[Songs]Intro",
            // which tells the items of different lists apart. The plug-in's own record is changed,
            // not a copy.
            setText((*item)->ID, "[" + listId + "]" + textOf((*item)->Name));
            visible.push_back(*item);
        }
    }
    return visible;
}

// A half-open range of indexes into the visible records: First is included, Last is not, and equal
// values mean an empty page.
struct PageWindow {
    std::size_t First = 0;
    std::size_t Last = 0;
};

// Wide arithmetic: a page number from the phone must not overflow into a
// negative start.
PageWindow windowOf(std::size_t count, int32_t maxItems, int32_t page) {
    // Without paging everything is shown, whatever page number was sent.
    if (maxItems <= 0) return {0, count};
    const int64_t first = int64_t{maxItems} * page;
    // With 25 records and 10 per page, page 2 covers 20 to 25, while page 3 would start at 30 and
    // becomes the empty range 25 to 25.
    if (first >= static_cast<int64_t>(count)) return {count, count};
    const int64_t last = std::min<int64_t>(first + maxItems, static_cast<int64_t>(count));
    return {static_cast<std::size_t>(first), static_cast<std::size_t>(last)};
}

// The second look at a shown record, as the page is laid out: the plug-in is
// asked for its text once more, and only the five kinds have a form on the
// phone.
void addEntry(std::vector<OptionPageEntry>& entries, const MenuPage& page, OptionRecord& record) {
    // List items were collected without a test of their Active flag, so an inactive one is dropped
    // here. It has already been counted for paging, which can leave a page shorter than maxItems.
    if (!record.Active) return;
    if (!isValidPhoneKind(record.PhoneKind)) return;
    const char* text = phoneTextOf(page, &record);
    if (text == nullptr) return;

    // Lists were already replaced by their items, so this handles an item that is a list itself.
    // An item "Intro" of a list whose ID is "[Songs]Rock" gets the value "[[Songs]Rock]Intro". All
    // its items go on the current page, even beyond maxItems, and their records are left
    // unchanged.
    if (record.PhoneKind == PhoneKind::List) {
        const std::string listId = textOf(record.ID);
        for (OptionRecord* const* item = listItemsOf(text); *item != nullptr; ++item) {
            const std::string name = textOf((*item)->Name);
            entries.push_back({PhoneKind::List, "[" + listId + "]" + name, name, {}});
        }
        return;
    }
    OptionPageEntry entry{record.PhoneKind, phoneValue(record), text, {}};
    if (record.PhoneKind == PhoneKind::Input) entry.LastText = textOf(record.LastText);
    entries.push_back(std::move(entry));
}

// Writes one deck from finished content. It keeps references to the content and the request, so
// both must outlive it. The texts used in several places are escaped once in the constructor and
// must not be escaped again.
class OptionPageWriter {
public:
    OptionPageWriter(const OptionPageContent& content, const ParsedRequest& request)
        : content_(content),
          request_(request),
          cardId_(escapeWml(withoutSpaces(content.Title))),
          path_(escapeWml(spacesEscaped(content.Path))),
          backPath_(escapeWml(spacesEscaped(content.BackPath))) {}

    // The list card comes first because a phone opens the first card of a deck. The extra cards
    // follow only when an entry on this page jumps to them. The finished text is moved out, so a
    // writer serves for one call.
    std::string write() {
        deck_ = wmlPrologue();
        writeHeading();
        deck_ += "<p><select name=\"operation\" title=\"\">\n";
        for (const OptionPageEntry& entry : content_.Entries) writeOption(entry);
        deck_ += "</select>\n";
        writeKeys();
        deck_ += "</p>\n</card>";
        if (content_.hasEntryOf(PhoneKind::Input)) writeInputCard();
        if (content_.hasEntryOf(PhoneKind::Confirm)) writeConfirmationCard();
        deck_ += "</wml>";
        return std::move(deck_);
    }

private:
    void writeHeading() {
        // This id is also the target of the confirmation card's No key, so both places have to use
        // cardId_.
        deck_ += "<card id=\"" + cardId_ + "\" newcontext=\"true\" title=\"" + cardId_ + "\"><p align=\"center\">\n";
        deck_ += "<b>" + escapeWml(content_.Heading) + "</b></p>";
    }

    void writeOption(const OptionPageEntry& entry) {
        if (entry.Kind == PhoneKind::List) {
            const std::string name = escapeWml(entry.Text);
            deck_ += "\n<option value=\"" + escapeWml(entry.Value) + "\">" + name + "</option>";
            return;
        }

        // The value attribute is left open here; each case below closes it in its own way before
        // the label is added.
        deck_ += "<option value=\"" + escapeWml(entry.Value);
        switch (entry.Kind) {
            case PhoneKind::Input:
                // Picking the option copies its earlier text into LastText before the input card
                // opens, where it is offered for editing.
                deck_ += "\"><onevent type=\"onpick\"><go href=\"#InputText\"><setvar name=\"LastText\" value=\"";
                deck_ += escapeWml(entry.LastText);
                deck_ += "\"/></go></onevent>";
                break;
            case PhoneKind::Submenu:
                // The slash goes inside the value, so that picking a submenu requests a path
                // ending in "/".
                deck_ += "/\">";
                break;
            case PhoneKind::Confirm:
                // Picking only opens the question; the request is sent from the confirmation
                // card's Yes key.
                deck_ += "\"><onevent type=\"onpick\"><go href=\"#Verify\"></go></onevent>";
                break;
            default:  // Plain
                deck_ += "\">";
                break;
        }
        deck_ += escapeWml(entry.Text);
        deck_ += "</option>\n";
    }

    void writeKeys() {
        deck_ += "<do type=\"accept\" label=\"Ok\">\n";
        // With path "Music" and picked value "Play" the phone requests /Music/Play.
        appendGo(deck_, "/" + path_ + "/$(operation)", request_);
        deck_ += "</do>\n";
        deck_ += "<do type=\"cancel\" label=\"Back\">";
        appendGo(deck_, backPath_, request_);
        deck_ += "</do>";
        if (content_.PreviousPage) writePageKey("-Page", *content_.PreviousPage);
        if (content_.NextPage) writePageKey("+Page", *content_.NextPage);
    }

    // The target is 64 bits wide because the page after 2147483647 no longer fits in 32.
    void writePageKey(std::string_view label, int64_t targetPage) {
        deck_ += "<do type=\"accept\" label=\"";
        deck_ += label;
        deck_ += "\"><go href=\"/" + path_ + "/\">";
        appendPostfield(deck_, "Page", std::to_string(targetPage));
        appendSessionPostfield();
        deck_ += "</go></do>";
    }

    void appendSessionPostfield() {
        // The session travels in the deck only for phones recognised by that field; without it
        // their next request would arrive without its key.
        if (request_.KeySource == KeySource::SessionField) appendPostfield(deck_, "Session", request_.SessionValue);
    }

    // The operation variable still holds the option picked on the list card, so the typed text is
    // sent to that option's path as the Input field.
    void writeInputCard() {
        deck_ += "<card id=\"InputText\">\n<p><do type=\"accept\" label=\"Ok\">\n";
        deck_ += "<go href=\"/" + path_ + "/$(operation)\"><postfield name=\"Input\" value=\"$(Text)\"/>";
        appendSessionPostfield();
        deck_ += "</go>\n</do>Enter info:\n<input name=\"Text\" value=\"$LastText\"/></p>\n</card>";
    }

    void writeConfirmationCard() {
        deck_ += "<card id=\"Verify\">\n<p><do type=\"accept\" label=\"Yes\">\n";
        deck_ += "<go href=\"/" + path_ + "/$(operation)\"";
        // The go element needs a body only when there is a session field to carry; otherwise it is
        // closed at once.
        if (request_.KeySource == KeySource::SessionField) {
            deck_ += ">";
            appendSessionPostfield();
            deck_ += "</go>";
        } else {
            deck_ += "/>";
        }
        deck_ += "\n</do><do type=\"cancel\" label=\"No\">\n<go href=\"#" + cardId_ + "\"/></do>Are you sure?\n</p>\n</card>";
    }

    const OptionPageContent& content_;
    const ParsedRequest& request_;
    const std::string cardId_;
    const std::string path_;      // spaces as %20, then escaped for the deck
    const std::string backPath_;  // likewise
    std::string deck_;
};

// The submenu definition part of a page with the defaults of a fresh record.
SubmenuDefinition defaultDefinition() {
    SubmenuDefinition definition;
    // Clears every field first, so this has to stay ahead of the assignments below.
    std::memset(&definition, 0, sizeof definition);
    definition.AddTemplate = makeOptionRecord();
    definition.FirstUserOption = -1;
    definition.SecurityRequired = -1;
    definition.Name = "";
    return definition;
}

// Readers must test Denied before anything else, as the other fields keep their empty defaults.
OptionPageContent deniedContent() {
    OptionPageContent content;
    content.Denied = true;
    return content;
}

// Removes one slash at most: "/Music/" becomes "/Music", and an empty path stays empty.
std::string withoutTrailingSlash(std::string path) {
    if (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

// Looks at the entries of the current page alone, so an input option on another page does not
// bring its card along.
bool OptionPageContent::hasEntryOf(int32_t kind) const {
    return std::any_of(Entries.begin(), Entries.end(), [kind](const OptionPageEntry& entry) { return entry.Kind == kind; });
}

OptionPageContent optionPageContent(MenuPage& page, const OptionList& entries, const ParsedRequest& request,
                                    int32_t maxItems) {
    // No user means no level to test against: such a request sees nothing.
    const bool mayView = request.User != nullptr && page.Definition.Active &&
                         mayUse(page.Definition.SecurityRequired, request.User->Security);
    if (!mayView) return deniedContent();

    // A negative page number is treated as the first page.
    const int32_t pageNumber = std::max(atoi32(request.Page), 0);
    const std::vector<OptionRecord*> visible = visibleRecords(page, entries, request.User->Security);
    const PageWindow window = windowOf(visible.size(), maxItems, pageNumber);

    OptionPageContent content;
    content.Title = page.Title;
    const char* menuText = page.Owner != nullptr ? page.Owner->menuText(&page.Definition) : nullptr;
    // The title stands in when the plug-in gives no menu text or an empty one.
    content.Heading = (menuText != nullptr && menuText[0] != '\0') ? menuText : page.Title;
    content.Path = page.Path;
    content.BackPath = page.BackPath;
    content.PageNumber = pageNumber;
    for (std::size_t i = window.First; i < window.Last; ++i) addEntry(content.Entries, page, *visible[i]);
    // With 25 records and 10 per page, page 0 has only a next page, page 1 has both and page 2
    // only a previous one. A number past the end gives an empty page without a next one, but still
    // with a way back.
    if (pageNumber > 0 && maxItems > 0) content.PreviousPage = int64_t{pageNumber} - 1;
    if (maxItems > 0 && window.Last != visible.size()) content.NextPage = int64_t{pageNumber} + 1;
    return content;
}

std::string optionPageDeck(const OptionPageContent& content, const ParsedRequest& request) {
    if (content.Denied) return wmlPrologue() + std::string(kAccessDenied);
    return OptionPageWriter(content, request).write();
}

std::string renderOptionPage(MenuPage& page, const OptionList& entries, const ParsedRequest& request,
                             int32_t maxItems) {
    return optionPageDeck(optionPageContent(page, entries, request, maxItems), request);
}

// The page lives only for this call; the content keeps its own copies of title and paths. Back
// leads to "/", as there is no menu level above this one.
OptionPageContent menuTopPageContent(MenuPlugin& menu, const ParsedRequest& request, int32_t maxItems) {
    MenuPage page;
    page.Definition = defaultDefinition();
    page.Definition.Active = menu.Active ? 1 : 0;
    page.Definition.SecurityRequired = menu.SecurityRequired;
    page.Title = menu.MenuName;
    page.Path = menu.MenuName;
    page.BackPath = "/";
    page.Owner = &menu;
    return optionPageContent(page, menu.Options, request, maxItems);
}

std::string menuTopPage(MenuPlugin& menu, const ParsedRequest& request, int32_t maxItems) {
    return optionPageDeck(menuTopPageContent(menu, request, maxItems), request);
}

std::optional<OptionPageContent> submenuPageContent(MenuPlugin& menu, const std::string& optionId,
                                                    const ParsedRequest& request, int32_t maxItems) {
    OptionRecord* owner = nullptr;
    for (const auto& option : menu.Options) {
        // The loop runs on after a match, which lets a later option with the same ID replace an
        // earlier one.
        if (option->SubmenuList != nullptr && textOf(option->ID) == optionId) owner = option.get();
    }
    // No such submenu is reported as no content at all, distinct from a submenu that exists but is
    // denied.
    if (owner == nullptr) return std::nullopt;
    // A submenu belongs to its menu: a closed menu, or one above the user's
    // level, shows nothing of it. The owning option's own access is the
    // page's, tested with the page's content.
    if (request.User == nullptr || !menuIsOpen(menu, request.User->Security)) return deniedContent();

    // This page is kept with the option and shared by requests, so the fields below must be set
    // anew before optionPageContent reads them. Access settings are taken from the option at each
    // request, so a change to them takes effect at once.
    MenuPage& page = *pageOf(*owner);
    page.Owner = &menu;
    page.Definition.SecurityRequired = owner->SecurityRequired;
    page.Definition.Active = owner->Active;
    page.Title = optionId;
    // For "/Music/My%20Songs/" the decoded path is "/Music/My Songs", giving Path "Music/My Songs"
    // and BackPath "/Music/". Decoding comes first because the writer encodes spaces again.
    const std::string path = withoutTrailingSlash(urlDecode(request.Path));
    page.Path = (!path.empty() && path.front() == '/') ? path.substr(1) : path;
    const std::size_t cut = path.find_last_of("/\\");
    // Cutting at the last separator gives the parent level; a path without any separator is kept
    // whole.
    page.BackPath = (cut == std::string::npos ? path : path.substr(0, cut)) + "/";
    return optionPageContent(page, page.Entries, request, maxItems);
}

std::string submenuPage(MenuPlugin& menu, const std::string& optionId, const ParsedRequest& request,
                        int32_t maxItems) {
    const std::optional<OptionPageContent> content = submenuPageContent(menu, optionId, request, maxItems);
    // The empty string means there is no such submenu; a denied one still yields a deck.
    return content ? optionPageDeck(*content, request) : std::string();
}

}  // namespace corvane
