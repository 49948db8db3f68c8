#pragma once
// Carrying out an option a phone picked: finding its record in the menu tree,
// checking the user's level, and calling the plug-in's Execute with the
// posted fields.

#include <cstdint>
#include <string>

#include "menu/form_field.h"
#include "menu/menu_plugin.h"

namespace corvane {

// The message a user gets for an option above their security level.
inline constexpr const char* kRefusalText = "You don't have the required security to access this option.";

// The level the menu editor tries options out with, so that every option runs.
inline constexpr int32_t kTryOutSecurity = 1342177279;

struct ExecuteOutcome {
    // The plug-in's result, the menu's refusal slot, or null when nothing was
    // carried out. Valid until the next call into the plug-in.
    ExecuteResult* Result = nullptr;
    // The ID of the option whose submenu holds the picked entry; empty for an
    // option at the top of the menu.
    std::string Folder;
    // Whether an option reached the plug-in's Execute. A refusal, an unknown
    // option or a closed menu carries out nothing, and neither does a menu
    // without an Execute export.
    bool CarriedOut = false;
};

// Carries out the option at optionPath, the URL-decoded path after the menu
// name and its "/": "ID", "ID(Index)", "Parent/ID", "Parent/ID(Index)" or
// "Parent/[ListEntry]Item". Nothing is carried out for an empty path, an
// unknown option, or an inactive or inaccessible menu, option or (for a
// submenu entry) parent option; an option or entry above userLevel gives the
// refusal message.
ExecuteOutcome executeOption(MenuPlugin& menu, const std::string& optionPath, const FormFields& fields,
                             int32_t userLevel);

}  // namespace corvane
