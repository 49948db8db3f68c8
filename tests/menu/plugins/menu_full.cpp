// A menu plug-in with a bit of everything the program takes over: plain,
// input, list and confirm options, two submenus (one owned by an option whose
// ID fills its whole field), a one-sided link (8 -> 7), an out-of-range link,
// a top-level template, and the exports the program's wrappers call.
#include <cstring>
#include <string>

#include "menu_plugin_abi.h"

namespace {

OptionRecord makeRecord(const char* id, int32_t phoneKind = CV_PHONE_PLAIN) {
    OptionRecord record;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.ID, id);
    std::strcpy(record.Name, id);
    record.PhoneKind = phoneKind;
    record.ValueKind = CV_VALUE_NONE;
    record.Index = -1;
    record.LinkedIndex = -1;
    record.SecurityRequired = 100;
    record.Active = 1;
    return record;
}

SubmenuDefinition makeDefinition(const char* name) {
    SubmenuDefinition definition;
    std::memset(&definition, 0, sizeof definition);
    definition.AddTemplate = makeRecord("");
    definition.FirstUserOption = -1;
    definition.SecurityRequired = -1;
    definition.Name = name;
    return definition;
}

const char kSitesFilter[] = "Pages (*.wml)|*.wml||";

OptionRecord options[11];
OptionRecord news, weather, longEntry;
OptionRecord* sitesEntries[2] = {&news, &weather};
OptionRecord* longEntries[1] = {&longEntry};
SubmenuDefinition sites, longMenu;
OptionRecord topTemplate;

ExecuteResult result{};
std::string resultText;
std::string menuText;

}  // namespace

CORVANE_EXPORT void Initialize(PluginInfo* info) {
    info->kind = CV_PLUGIN_KIND_MENU;
    info->name = "Full Menu";
    info->description = "Every kind of option";
}

CORVANE_EXPORT void RemoteInit(MenuDefinition* definition) {
    options[0] = makeRecord("Play");
    options[0].PluginCode = 40045;

    options[1] = makeRecord("Sites", CV_PHONE_SUBMENU);
    options[1].ValueKind = CV_VALUE_SUBMENU;
    sites = makeDefinition("Favourite sites");
    news = makeRecord("News");
    news.FileFilter = kSitesFilter;
    weather = makeRecord("Weather");
    weather.Index = 17;  // overwritten by the program with its position
    sites.Entries = sitesEntries;
    sites.EntryCount = 2;
    sites.CanAdd = 1;
    sites.FirstUserOption = 2;
    sites.AddTemplate = makeRecord("Site");
    sites.AddTemplate.AddCaption = "Add a site";
    sites.AddTemplate.SecurityRequired = 5;
    options[1].SubmenuList = &sites;

    options[2] = makeRecord("Volume", CV_PHONE_INPUT);
    std::strcpy(options[2].LastText, "50");
    options[3] = makeRecord("Tracks", CV_PHONE_LIST);
    options[4] = makeRecord("Stop", CV_PHONE_CONFIRM);
    options[5] = makeRecord("Next");
    options[6] = makeRecord("Previous");
    options[7] = makeRecord("Shuffle on");
    options[8] = makeRecord("Shuffle off");
    options[8].LinkedIndex = 7;  // declared on one side only
    options[9] = makeRecord("Stray link");
    options[9].LinkedIndex = 42;  // no such option

    // An owner whose ID fills all 256 bytes with no terminator.
    options[10] = makeRecord("");
    std::memset(options[10].ID, 'L', sizeof options[10].ID);
    longMenu = makeDefinition(nullptr);
    longEntry = makeRecord("Deep");
    longMenu.Entries = longEntries;
    longMenu.EntryCount = 1;
    options[10].SubmenuList = &longMenu;

    topTemplate = makeRecord("Bookmark");
    topTemplate.AddCaption = "Add a bookmark";

    definition->Options = options;
    definition->OptionCount = 11;
    definition->MenuName = "Full";
    definition->AddTemplate = &topTemplate;
    definition->CanAdd = 1;
    definition->FirstUserOption = 7;
}

CORVANE_EXPORT const char* GetPhoneText(OptionRecord* option) {
    // Hidden on the phone, still in the editors.
    if (std::strcmp(option->ID, "Previous") == 0) return nullptr;
    return option->Name;
}

CORVANE_EXPORT ExecuteResult* Execute(OptionRecord* option, PostedField* fields) {
    resultText = std::string("Ran ") + option->ID;
    for (PostedField* field = fields; field != nullptr && field->name != nullptr; ++field) {
        resultText += std::string(" ") + field->name + "=" + (field->value != nullptr ? field->value : "");
    }
    std::strcpy(option->LastText, "after");
    result = ExecuteResult{};
    result.Message = resultText.c_str();
    return &result;
}

CORVANE_EXPORT const char* GetMenuText(SubmenuDefinition* page) {
    menuText = std::string("Heading of ") + (page->Name != nullptr ? page->Name : "?");
    return menuText.c_str();
}
