// Bookmarks: a menu plug-in that sends the phone to WAP sites. One fixed
// option asks for an address; the options the PC user adds from the template
// each hold one stored address.

#include <cstring>
#include <string>

#include "menu_plugin_abi.h"

namespace {

constexpr const char* kPluginName = "Bookmarks";
constexpr const char* kDescription = "Allows WAP sites to be stored as bookmarks.";
constexpr const char* kFixedOption = "Go to URL";

// Marks a stored bookmark in PluginCode; the fixed option has 0.
constexpr int32_t kStoredBookmark = -1;

// Everything the plug-in hands the program lives here, so that it stays
// valid until the next call, as the interface requires.
OptionRecord fixedOption;
OptionRecord bookmarkTemplate;
ExecuteResult result;
// The redirect address; longer addresses are cut to fit with their NUL.
constexpr std::size_t kAddressBuffer = 2000;
char address[kAddressBuffer];

// A field's text; a field a careless caller filled to the brim still ends at 256 bytes.
std::string fieldText(const char (&field)[CV_TEXT_FIELD]) { return std::string(field, strnlen(field, CV_TEXT_FIELD)); }

void fillFixedOption() {
    cvResetOptionRecord(&fixedOption);
    cvSetTextField(fixedOption.ID, kFixedOption);
    cvSetTextField(fixedOption.Value, kFixedOption);
    cvSetTextField(fixedOption.Name, kFixedOption);
    fixedOption.PhoneKind = CV_PHONE_INPUT;
    fixedOption.ValueKind = CV_VALUE_NONE;
    fixedOption.Index = 0;
    fixedOption.PluginCode = 0;
}

void fillTemplate() {
    cvResetOptionRecord(&bookmarkTemplate);
    cvSetTextField(bookmarkTemplate.ID, "Bookmark");
    cvSetTextField(bookmarkTemplate.Value, "Site URL");
    cvSetTextField(bookmarkTemplate.Name, "Site name");
    bookmarkTemplate.AddCaption = "Add a bookmark";
    bookmarkTemplate.PluginCode = kStoredBookmark;
    bookmarkTemplate.PhoneKind = CV_PHONE_PLAIN;
    bookmarkTemplate.ValueKind = CV_VALUE_TEXT;
    bookmarkTemplate.Index = 1;
}

// What the phone user typed: the first posted field (the input card posts it as "Input").
const char* typedText(const PostedField* fields) {
    if (fields == nullptr || fields[0].value == nullptr || fields[0].value[0] == '\0') return nullptr;
    return fields[0].value;
}

// A bare word is taken for a site's name, a dotted host for a host; both get
// a scheme. An address with a scheme is used as it is.
std::string completeAddress(std::string text) {
    if (text.find("://") != std::string::npos) return text;
    if (text.find('.') == std::string::npos) text = "www." + text + ".com";
    return "http://" + text;
}

}  // namespace

CORVANE_EXPORT void Initialize(PluginInfo* info) {
    if (info == nullptr) return;
    info->kind = CV_PLUGIN_KIND_MENU;
    info->name = kPluginName;
    info->description = kDescription;
}

CORVANE_EXPORT void RemoteInit(MenuDefinition* definition) {
    fillFixedOption();
    fillTemplate();
    if (definition == nullptr) return;
    definition->Options = &fixedOption;
    definition->OptionCount = 1;
    definition->MenuName = kPluginName;
    definition->AddTemplate = &bookmarkTemplate;
    definition->FirstUserOption = 1;
    // CanAdd stays as the program set it, which allows adding bookmarks.
}

CORVANE_EXPORT const char* GetPhoneText(OptionRecord* option) {
    return option != nullptr ? option->Name : nullptr;
}

CORVANE_EXPORT ExecuteResult* Execute(OptionRecord* option, PostedField* fields) {
    if (option == nullptr) return nullptr;
    std::string text;
    if (option->PluginCode != 0) {
        text = fieldText(option->Value);
    } else if (const char* typed = typedText(fields)) {
        text = typed;
        // Offered again by the input card next time; cut to what the field holds.
        cvSetTextField(option->LastText, typed);
    }
    const std::string target = completeAddress(std::move(text));
    // An address that does not fit is cut rather than refused: the phone
    // still gets an answer, and a real WAP address is far shorter.
    std::strncpy(address, target.c_str(), kAddressBuffer - 1);
    address[kAddressBuffer - 1] = '\0';
    result = ExecuteResult{};
    result.RedirectUrl = address;
    return &result;
}
