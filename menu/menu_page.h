#pragma once
// MenuPage: the program's side of a submenu, built from a plug-in's
// SubmenuDefinition; an option's program copy points to it via SubmenuList.

#include <string>

#include "menu/option_record.h"

namespace corvane {

struct MenuPlugin;

struct MenuPage {
    // A copy of the plug-in's definition. Its Entries and Name point into the
    // plug-in; SecurityRequired and Active are overwritten from the owning
    // option on every view. The program reads the entry count from Entries below.
    SubmenuDefinition Definition;
    OptionList Entries;      // program-owned entry copies, plug-in entries then user-added ones
    std::string Title;       // card title and id source; initially the definition's Name
    std::string Path;        // URL path of the page without the leading "/"
    std::string BackPath;    // where the page's Back key leads, ending in "/"
    MenuPlugin* Owner = nullptr;
};

// The page an option's program copy points to, or nullptr.
inline MenuPage* pageOf(const OptionRecord& record) { return static_cast<MenuPage*>(record.SubmenuList); }

}  // namespace corvane
