#pragma once
// Option pages: the deck listing one level of a menu (its top or an option's
// submenu) as a selection list, with paging and the input and confirmation
// cards some options need.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "menu/menu_tree.h"
#include "server/parsed_request.h"

namespace corvane {

// One entry of an option page, as every rendering of the page shows it.
struct OptionPageEntry {
    // Input, Plain, Submenu or Confirm; List for one item of a List record
    // that is itself shown among the entries.
    int32_t Kind = PhoneKind::Plain;
    std::string Value;     // what the phone sends back after the page's path (a Submenu's without its "/")
    std::string Text;      // what the user reads
    std::string LastText;  // Input: the text offered for editing
};

// What an option page shows, decided once for whichever rendering: access,
// the records a user may see in their order, the page of them the request
// asked for, and the neighbouring pages. The plug-in's GetPhoneText and
// GetMenuText are asked while it is built, and not again when it is rendered.
struct OptionPageContent {
    bool Denied = false;     // the user may not see the page; nothing else is set
    std::string Title;       // the page's title (the card id without its spaces)
    std::string Heading;
    std::string Path;        // the page's URL path without the leading "/", not encoded
    std::string BackPath;    // where Back leads, ending in "/"
    int64_t PageNumber = 0;
    std::vector<OptionPageEntry> Entries;  // those of this page only
    std::optional<int64_t> PreviousPage;   // set when there is a page before this one
    std::optional<int64_t> NextPage;       // set when more entries follow

    bool hasEntryOf(int32_t kind) const;
};

// The content of a page whose options are entries: denied when the page is
// inactive or the user may not see it. Records of PhoneKind List are replaced
// by the items their plug-in returns; those items' IDs are overwritten with
// "[" list ID "]" item name.
OptionPageContent optionPageContent(MenuPage& page, const OptionList& entries, const ParsedRequest& request,
                                    int32_t maxItems);

// The content of a menu's top page, and of an option's submenu page (none
// when there is no such option), as menuTopPage and submenuPage below take it.
OptionPageContent menuTopPageContent(MenuPlugin& menu, const ParsedRequest& request, int32_t maxItems);
std::optional<OptionPageContent> submenuPageContent(MenuPlugin& menu, const std::string& optionId,
                                                    const ParsedRequest& request, int32_t maxItems);

// The WML deck of a page's content: the access-denied deck, or the list card
// with its keys and, when needed, the input and confirmation cards.
std::string optionPageDeck(const OptionPageContent& content, const ParsedRequest& request);

// The top page of a menu, built afresh: it refers to the menu's options
// without copying them. maxItems is the page size, 0 or less for no paging.
std::string menuTopPage(MenuPlugin& menu, const ParsedRequest& request, int32_t maxItems);

// The submenu page of the last option (in list order) whose ID is optionId and
// that has a submenu; empty when there is none. The option's persistent page
// takes its owner, access settings, title, path and back path from this request.
std::string submenuPage(MenuPlugin& menu, const std::string& optionId, const ParsedRequest& request,
                        int32_t maxItems);

// The deck of a page whose options are entries (optionPageContent, then optionPageDeck).
std::string renderOptionPage(MenuPage& page, const OptionList& entries, const ParsedRequest& request,
                             int32_t maxItems);

}  // namespace corvane
