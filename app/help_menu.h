#pragma once
// The Help button's menu: the message sender, the vendor's web pages, and
// the quick start and what's new pages that lie beside the program (the
// vendor's copies when they do not).

#include <cstdint>
#include <string>

#include "platform/gui_types.h"
#include "settings/preferences.h"

namespace corvane {

namespace HelpCommand {
enum : uint32_t {
    VendorHome = 1000,
    SendMessage = 1001,
    UserGuide = 1002,
    DeveloperGuide = 1003,
    QuickStart = 1005,
    WhatsNew = 1006,
};
}

// The vendor's web host is a text preference of the program's group; a
// missing or empty one means the reserved example host, so that nothing is
// fetched from a host nobody chose.
inline constexpr const char* kVendorHostPreference = "Vendor host";
inline constexpr const char* kDefaultVendorHost = "www.example.com";
std::string vendorHost(const PreferenceGroup& programGroup);

// The local help pages, beside the executable.
inline constexpr const char* kQuickStartPage = "QuickStart.htm";
inline constexpr const char* kWhatsNewPage = "WhatsNew.htm";

// Shows the menu at the screen point, owned by owner; the chosen command, 0 for none.
uint32_t trackHelpMenu(platform::Hwnd owner, platform::POINT at, const std::string& host);

// What a command opens: a page on the vendor's host, or a local page of
// the program folder when it can be read. Empty for a command that opens
// nothing (the message sender is a dialog of the program).
std::string helpTarget(uint32_t command, const std::string& programFolder, const std::string& host);

}  // namespace corvane
