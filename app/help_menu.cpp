/*
 * Shows the Help popup and turns a command chosen there into a web address or a local path.
 * trackHelpMenu() opens nothing itself: it returns the command, which helpTarget() resolves
 * against the program folder and the host that vendorHost() takes from the settings. Two of the
 * pages are looked for on disk before the host is used.
 */
#include "app/help_menu.h"

#include <filesystem>
#include <fstream>

#include "platform/menus.h"

namespace corvane {

using namespace platform;

namespace {

std::string vendorPage(const std::string& host, const std::string& path) { return "https://" + host + path; }

// The local page when it can be opened for reading, else the vendor's copy.
std::string localOrVendor(const std::string& programFolder, const char* file, const std::string& host,
                          const char* vendorPath) {
    const std::string local = programFolder + "/" + file;
    std::error_code ignored;
    // With the error code, a path that can't be examined counts as no file instead of throwing.
    // Opening it as well rules out a file that exists but can't be read.
    if (std::filesystem::is_regular_file(local, ignored) && std::ifstream(local).is_open()) return local;
    return vendorPage(host, vendorPath);
}

}  // namespace

std::string vendorHost(const PreferenceGroup& programGroup) {
    const Preference* setting = programGroup.find(kVendorHostPreference);
    // A preference of another type under this name is treated like a missing one.
    if (setting == nullptr || setting->Type != PreferenceType::Text || setting->Text.empty()) return kDefaultVendorHost;
    return setting->Text;
}

uint32_t trackHelpMenu(Hwnd owner, POINT at, const std::string& host) {
    const Hmenu menu = createPopupMenu();
    if (menu == 0) return 0;
    appendMenu(menu, MF_STRING, HelpCommand::SendMessage, "Send a question/comment/bug report");
    appendMenu(menu, MF_STRING, HelpCommand::VendorHome, "Go to " + host);
    appendMenu(menu, MF_SEPARATOR, 0, "");
    appendMenu(menu, MF_STRING, HelpCommand::UserGuide, "Download User Guide (pdf)");
    appendMenu(menu, MF_STRING, HelpCommand::DeveloperGuide, "Download Developer's Guide (pdf)");
    appendMenu(menu, MF_SEPARATOR, 0, "");
    appendMenu(menu, MF_STRING, HelpCommand::QuickStart, "View Quick Start Page");
    appendMenu(menu, MF_STRING, HelpCommand::WhatsNew, "View What's New");
    // TPM_RETURNCMD hands back the identifier instead of sending a command to the owner. 0 means
    // that nothing was chosen, so no item may use it as its identifier.
    const auto chosen = static_cast<uint32_t>(trackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, owner));
    destroyMenu(menu);
    return chosen;
}

std::string helpTarget(uint32_t command, const std::string& programFolder, const std::string& host) {
    switch (command) {
    case HelpCommand::VendorHome: return vendorPage(host, "/");
    case HelpCommand::UserGuide: return vendorPage(host, "/r.aspx?a=GuideMain");
    case HelpCommand::DeveloperGuide: return vendorPage(host, "/r.aspx?a=GuideDeveloper");
    case HelpCommand::QuickStart: return localOrVendor(programFolder, kQuickStartPage, host, "/r.aspx?a=QuickStart");
    case HelpCommand::WhatsNew: return localOrVendor(programFolder, kWhatsNewPage, host, "/r.aspx?a=WhatsNew");
    // The message sender and the 0 of a dismissed menu both end here.
    default: return {};
    }
}

}  // namespace corvane
