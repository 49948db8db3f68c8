/*
 * The menu plug-in interface: the option record every option is described by,
 * the submenu record an option may point to, and the records and exports the
 * program uses to take a plug-in's menu over and to carry its options out.
 *
 * Every export except Initialize is optional; a missing one is skipped or
 * behaves as if it returned nothing.
 */
#ifndef CORVANE_MENU_PLUGIN_ABI_H
#define CORVANE_MENU_PLUGIN_ABI_H

#include <string.h>

#include "corvane_abi.h"

#define CV_TEXT_FIELD 256 /* width of every text field: 255 characters and the NUL */

/* How an option is offered on the phone (OptionRecord.PhoneKind). */
#define CV_PHONE_INPUT 2     /* a text-input card first; the text is posted as "Input" */
#define CV_PHONE_PLAIN 16    /* carried out at once */
#define CV_PHONE_SUBMENU 64  /* opens its submenu page */
#define CV_PHONE_LIST 128    /* replaced by the items GetPhoneText returns */
#define CV_PHONE_CONFIRM 256 /* a "Are you sure?" card first */

/* How Value is edited on the PC (OptionRecord.ValueKind). */
#define CV_VALUE_NUMBER 1
#define CV_VALUE_TEXT 2
#define CV_VALUE_NONE 16
#define CV_VALUE_FILE 32
#define CV_VALUE_SUBMENU 64

/* One option of a menu: 1324 bytes on 32-bit builds. */
typedef struct OptionRecord {
    char ID[CV_TEXT_FIELD];      /* identifier within its list; phone value, URL segment */
    char Value[CV_TEXT_FIELD];   /* the option's setting, edited as ValueKind says */
    char Name[CV_TEXT_FIELD];    /* display name */
    char Submenu[CV_TEXT_FIELD]; /* for a submenu entry: ID of the owning option */
    const char* FileFilter;      /* file-open filter "Desc|*.x|...||", null: the default */
    const char* AddCaption;      /* template records only: caption of the add command */
    void* SubmenuList;           /* plug-in: SubmenuDefinition*; program copy: its MenuPage */
    int32_t PluginCode;          /* the plug-in's own; the program never reads it */
    char LastText[CV_TEXT_FIELD]; /* default text of the phone's input card */
    int32_t PhoneKind;           /* CV_PHONE_*; default 16 */
    int32_t ValueKind;           /* CV_VALUE_*; default 16 */
    int32_t Index;               /* position in its list; default -1 */
    int32_t LinkedIndex;         /* partner switched together with it; -1 none */
    int32_t SecurityRequired;    /* negative: everyone; default 100 */
    uint8_t Active;              /* 0/1, default 1 */
    uint8_t AddOption;           /* 0/1: created by the user from a template */
    uint8_t Padding[2];
    int32_t Reserved;
} OptionRecord;

CORVANE_ABI_OFFSET(OptionRecord, ID, 0, 0);
CORVANE_ABI_OFFSET(OptionRecord, Value, 256, 256);
CORVANE_ABI_OFFSET(OptionRecord, Name, 512, 512);
CORVANE_ABI_OFFSET(OptionRecord, Submenu, 768, 768);
CORVANE_ABI_OFFSET(OptionRecord, FileFilter, 1024, 1024);
CORVANE_ABI_OFFSET(OptionRecord, AddCaption, 1028, 1032);
CORVANE_ABI_OFFSET(OptionRecord, SubmenuList, 1032, 1040);
CORVANE_ABI_OFFSET(OptionRecord, PluginCode, 1036, 1048);
CORVANE_ABI_OFFSET(OptionRecord, LastText, 1040, 1052);
CORVANE_ABI_OFFSET(OptionRecord, PhoneKind, 1296, 1308);
CORVANE_ABI_OFFSET(OptionRecord, ValueKind, 1300, 1312);
CORVANE_ABI_OFFSET(OptionRecord, Index, 1304, 1316);
CORVANE_ABI_OFFSET(OptionRecord, LinkedIndex, 1308, 1320);
CORVANE_ABI_OFFSET(OptionRecord, SecurityRequired, 1312, 1324);
CORVANE_ABI_OFFSET(OptionRecord, Active, 1316, 1328);
CORVANE_ABI_OFFSET(OptionRecord, AddOption, 1317, 1329);
CORVANE_ABI_OFFSET(OptionRecord, Reserved, 1320, 1332);
CORVANE_ABI_SIZE(OptionRecord, 1324, 1336);

/* Gives a record the values a freshly constructed one holds: empty texts,
 * null pointers, PhoneKind and ValueKind 16, Index and LinkedIndex -1,
 * SecurityRequired 100, Active. */
static inline void cvResetOptionRecord(OptionRecord* record) {
    memset(record, 0, sizeof *record);
    record->PhoneKind = CV_PHONE_PLAIN;
    record->ValueKind = CV_VALUE_NONE;
    record->Index = -1;
    record->LinkedIndex = -1;
    record->SecurityRequired = 100;
    record->Active = 1;
}

/* Copies text into a record's text field, cut to 255 characters and always ended. */
static inline void cvSetTextField(char* field, const char* text) {
    strncpy(field, text, CV_TEXT_FIELD - 1);
    field[CV_TEXT_FIELD - 1] = '\0';
}

/* A submenu, supplied by a plug-in through OptionRecord.SubmenuList: 1352 bytes on 32-bit builds. */
typedef struct SubmenuDefinition {
    OptionRecord** Entries;   /* EntryCount addresses of entry records */
    OptionRecord AddTemplate; /* template for entries the user adds */
    int32_t EntryCount;
    int32_t CanAdd;           /* non-zero: the menu editor offers the add command */
    int32_t FirstUserOption;  /* entries from here on are user-added; -1 none */
    int32_t SecurityRequired; /* overwritten with the owner's level on every view */
    const char* Name;         /* becomes the page title */
    uint8_t Active;           /* overwritten with the owner's Active on every view */
    uint8_t Padding[3];
} SubmenuDefinition;

CORVANE_ABI_OFFSET(SubmenuDefinition, Entries, 0, 0);
CORVANE_ABI_OFFSET(SubmenuDefinition, AddTemplate, 4, 8);
CORVANE_ABI_OFFSET(SubmenuDefinition, EntryCount, 1328, 1344);
CORVANE_ABI_OFFSET(SubmenuDefinition, CanAdd, 1332, 1348);
CORVANE_ABI_OFFSET(SubmenuDefinition, FirstUserOption, 1336, 1352);
CORVANE_ABI_OFFSET(SubmenuDefinition, SecurityRequired, 1340, 1356);
CORVANE_ABI_OFFSET(SubmenuDefinition, Name, 1344, 1360);
CORVANE_ABI_OFFSET(SubmenuDefinition, Active, 1348, 1368);
CORVANE_ABI_SIZE(SubmenuDefinition, 1352, 1376);

/* Filled by RemoteInit: 24 bytes on 32-bit builds. */
typedef struct MenuDefinition {
    OptionRecord* Options;     /* OptionCount contiguous records; null before the call */
    int32_t OptionCount;       /* 0 before the call */
    const char* MenuName;      /* null before the call; null is taken as empty */
    OptionRecord* AddTemplate; /* null: the user cannot add options at the top */
    int32_t CanAdd;            /* 9 before the call; used only with an AddTemplate */
    int32_t FirstUserOption;   /* -1 before the call */
} MenuDefinition;

CORVANE_ABI_OFFSET(MenuDefinition, Options, 0, 0);
CORVANE_ABI_OFFSET(MenuDefinition, OptionCount, 4, 8);
CORVANE_ABI_OFFSET(MenuDefinition, MenuName, 8, 16);
CORVANE_ABI_OFFSET(MenuDefinition, AddTemplate, 12, 24);
CORVANE_ABI_OFFSET(MenuDefinition, CanAdd, 16, 32);
CORVANE_ABI_OFFSET(MenuDefinition, FirstUserOption, 20, 36);
CORVANE_ABI_SIZE(MenuDefinition, 24, 40);

/* One posted form field; the program passes an array ended by a pair of nulls. */
typedef struct PostedField {
    const char* name;
    const char* value;
} PostedField;

CORVANE_ABI_OFFSET(PostedField, name, 0, 0);
CORVANE_ABI_OFFSET(PostedField, value, 4, 8);
CORVANE_ABI_SIZE(PostedField, 8, 16);

/* What Execute asks the program to answer; each field null or empty when unused. */
typedef struct ExecuteResult {
    const char* RedirectUrl; /* HTTP redirect to this absolute URL */
    const char* MenuPath;    /* redirect within the server: "/..." absolute, else relative */
    const char* Message;     /* a message card with a Back link */
    const char* Document;    /* a complete WML deck sent as the body */
    const char* Header;      /* with Document: the whole header block; empty = standard */
} ExecuteResult;

CORVANE_ABI_OFFSET(ExecuteResult, RedirectUrl, 0, 0);
CORVANE_ABI_OFFSET(ExecuteResult, MenuPath, 4, 8);
CORVANE_ABI_OFFSET(ExecuteResult, Message, 8, 16);
CORVANE_ABI_OFFSET(ExecuteResult, Document, 12, 24);
CORVANE_ABI_OFFSET(ExecuteResult, Header, 16, 32);
CORVANE_ABI_SIZE(ExecuteResult, 20, 40);

/* Exports of a menu plug-in (kind 3). Records and texts a plug-in returns stay
 * valid until the next call into that plug-in. */

/* RemoteInit: called once while the menu is bound; absent: the menu has no options. */
typedef void (*RemoteInitProc)(MenuDefinition* definition);

/* GetPhoneText: called twice per shown option and page view. Returns the
 * option's phone text, null to hide it; for a List option the address of a
 * null-ended array of OptionRecord addresses instead. Absent: nothing shown. */
typedef const char* (*GetPhoneTextProc)(OptionRecord* option);

/* Execute: called when a phone picks an option, with the posted fields.
 * Returns null or a result owned by the plug-in. Absent: picking does nothing. */
typedef ExecuteResult* (*ExecuteProc)(OptionRecord* option, PostedField* fields);

/* GetMenuText: called once per option page view with the page's submenu part.
 * Returns the page heading; null or empty: the page title. */
typedef const char* (*GetMenuTextProc)(SubmenuDefinition* page);

/* SetPreferences: called once after the settings file was read, only when the
 * menu's settings group has entries; the argument is the program's own
 * storage, opaque to the plug-in. */
typedef void (*SetPreferencesProc)(void* firstEntry);

/* GetPreferences: called once per save of the settings file, before any
 * option is added to the group being written; the argument is opaque. */
typedef void (*GetPreferencesProc)(void* groupStorage);

/* SubMenu: looked up, never called. */
typedef void (*SubMenuProc)(void);

#endif
