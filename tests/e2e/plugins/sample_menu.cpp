// A menu plug-in for the end-to-end tests: one option of every kind a phone
// can meet (plain, confirmed, text input, a submenu, one above every user's
// level) and enough of them to need paging.

#include <cstdio>
#include <cstring>

#include "menu_plugin_abi.h"

namespace {

// Fills a table of eight options and a three-entry submenu, hands out pointers to them, and
// answers a chosen option with a line of text. RemoteInit writes the tables and puts their
// addresses in the definition; GetPhoneText and Execute then work on the record they are passed.
// The tables and the reply live in static storage, so they outlast the call, but each Execute
// overwrites the reply of the one before.
OptionRecord options[8];
OptionRecord entries[3];
OptionRecord* entryList[3] = {&entries[0], &entries[1], &entries[2]};
SubmenuDefinition things;
ExecuteResult result;
char message[1024];

void fill(OptionRecord& record, const char* id, int32_t phoneKind, int32_t security) {
    // Clears the whole record, so whatever an option needs beyond these fields, such as LastText
    // or SubmenuList, must be set after fill.
    std::memset(&record, 0, sizeof record);
    std::snprintf(record.ID, sizeof record.ID, "%s", id);
    std::snprintf(record.Name, sizeof record.Name, "%s", id);
    record.PhoneKind = phoneKind;
    record.ValueKind = CV_VALUE_NONE;
    record.Index = -1;
    record.LinkedIndex = -1;
    record.SecurityRequired = security;
    record.Active = 1;
}

}  // namespace

CORVANE_EXPORT void Initialize(PluginInfo* info) {
    info->kind = CV_PLUGIN_KIND_MENU;
    info->name = "Sample";
    info->description = "Options of every kind, for trying the server out.";
}

CORVANE_EXPORT void RemoteInit(MenuDefinition* definition) {
    fill(options[0], "Hello", CV_PHONE_PLAIN, -1);
    fill(options[1], "Reboot", CV_PHONE_CONFIRM, 10);
    fill(options[2], "Echo", CV_PHONE_INPUT, 10);
    std::snprintf(options[2].LastText, sizeof options[2].LastText, "%s", "type here");
    fill(options[3], "Things", CV_PHONE_SUBMENU, 10);
    options[3].ValueKind = CV_VALUE_SUBMENU;
    options[3].SubmenuList = &things;
    fill(options[4], "Secret", CV_PHONE_PLAIN, 500);
    fill(options[5], "Extra one", CV_PHONE_PLAIN, 10);
    fill(options[6], "Extra two", CV_PHONE_PLAIN, 10);
    fill(options[7], "Extra three", CV_PHONE_PLAIN, 10);

    std::memset(&things, 0, sizeof things);
    fill(things.AddTemplate, "", CV_PHONE_PLAIN, 100);
    fill(entries[0], "One", CV_PHONE_PLAIN, 10);
    fill(entries[1], "Two", CV_PHONE_PLAIN, 10);
    fill(entries[2], "Three", CV_PHONE_PLAIN, 10);
    things.Entries = entryList;
    things.EntryCount = 3;
    things.FirstUserOption = -1;
    things.SecurityRequired = -1;
    things.Name = "Things";

    definition->Options = options;
    definition->OptionCount = 8;
    definition->MenuName = "Sample";
}

CORVANE_EXPORT const char* GetPhoneText(OptionRecord* option) { return option->Name; }

CORVANE_EXPORT ExecuteResult* Execute(OptionRecord* option, PostedField* fields) {
    std::memset(&result, 0, sizeof result);
    // Echo without a posted field falls through to the later branches and, with an empty Submenu,
    // answers "Done: Echo". With "hi" as the first value it answers "You typed hi", cut off at
    // 1023 characters.
    if (std::strcmp(option->ID, "Echo") == 0 && fields != nullptr && fields[0].name != nullptr) {
        std::snprintf(message, sizeof message, "You typed %s", fields[0].value);
    } else if (option->Submenu[0] != '\0') {
        // fill leaves Submenu empty, so this branch needs a caller that has written a submenu name
        // into the record.
        std::snprintf(message, sizeof message, "Picked %s in %s", option->ID, option->Submenu);
    } else {
        std::snprintf(message, sizeof message, "Done: %s", option->ID);
    }
    result.Message = message;
    return &result;
}
