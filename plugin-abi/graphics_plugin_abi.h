/*
 * The graphics plug-in interface (kind 2): the plug-in draws every frame,
 * title bar and push button of the program and places its controls.
 *
 * Where a framework object crossed this boundary once, a plain handle or a
 * plain {data, count} array with the same fields and meanings stands here:
 * a device context, bitmap or icon is a CvHandle of the platform layer, a
 * caption is a const char*, a colour list and a rectangle list are arrays.
 * Colours are 0x00BBGGRR values.
 */
#ifndef CORVANE_GRAPHICS_PLUGIN_ABI_H
#define CORVANE_GRAPHICS_PLUGIN_ABI_H

#include "corvane_abi.h"

/* left, top, right, bottom */
typedef struct CvRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} CvRect;

CORVANE_ABI_SIZE(CvRect, 16, 16);

/* A button's background colours: one solid, two a gradient, more a chain. */
typedef struct ColourList {
    uint32_t* data; /* the plug-in may overwrite element 0 */
    int32_t count;
} ColourList;

/* The rectangles LayoutDialog rewrites in place; it never resizes the list. */
typedef struct LayoutRectList {
    CvRect* rects;
    int32_t count;
} LayoutRectList;

/* The host's horizontal gradient fill: from-colour at the left edge towards
 * to-colour at the right edge, in solid vertical bands, into a device context. */
typedef void (*GradientFillProc)(uint32_t fromColour, uint32_t toColour, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom, CvHandle dc);

/* Passed to InitializeGraphics; the plug-in copies both words (8 bytes on 32-bit builds). */
typedef struct GraphicsHostInfo {
    void* owner;               /* the host's binding object; opaque to the plug-in */
    GradientFillProc gradient; /* the host's gradient fill */
} GraphicsHostInfo;

CORVANE_ABI_OFFSET(GraphicsHostInfo, owner, 0, 0);
CORVANE_ABI_OFFSET(GraphicsHostInfo, gradient, 4, 8);
CORVANE_ABI_SIZE(GraphicsHostInfo, 8, 16);

/* The plug-in's frame metrics (48 bytes on 32-bit builds), returned by address. */
typedef struct FrameBorderInfo {
    uint8_t resizable;     /* the plug-in supplies 1; the host clears it before skinning */
    uint8_t Padding[3];
    int32_t reserved[4];   /* 0 */
    int32_t left;          /* border widths and heights in pixels */
    int32_t right;
    int32_t top;
    int32_t bottom;
    int32_t cornerExtension; /* how far a corner piece reaches along its edges */
    int32_t captionButtons;  /* non-zero: skinned dialogs get system-menu and minimize styles */
    void* owner;             /* written by the host before every use; not read by the plug-in */
} FrameBorderInfo;

CORVANE_ABI_OFFSET(FrameBorderInfo, resizable, 0, 0);
CORVANE_ABI_OFFSET(FrameBorderInfo, reserved, 4, 4);
CORVANE_ABI_OFFSET(FrameBorderInfo, left, 20, 20);
CORVANE_ABI_OFFSET(FrameBorderInfo, right, 24, 24);
CORVANE_ABI_OFFSET(FrameBorderInfo, top, 28, 28);
CORVANE_ABI_OFFSET(FrameBorderInfo, bottom, 32, 32);
CORVANE_ABI_OFFSET(FrameBorderInfo, cornerExtension, 36, 36);
CORVANE_ABI_OFFSET(FrameBorderInfo, captionButtons, 40, 40);
CORVANE_ABI_OFFSET(FrameBorderInfo, owner, 44, 48);
CORVANE_ABI_SIZE(FrameBorderInfo, 48, 56);

/* Button styles (ButtonDrawInfo.style). */
#define CV_BUTTON_TEXT_PLAIN 1 /* text button, drawn as 2 */
#define CV_BUTTON_TEXT 2       /* caption centred, disabled text embossed */
#define CV_BUTTON_ICON 3       /* the record's icon, 16 x 16, centred */
#define CV_BUTTON_CLOSE 4      /* close glyph */
#define CV_BUTTON_ON 5         /* "on" state icon */
#define CV_BUTTON_OFF 6        /* "off" state icon; hot selects a second variant */
#define CV_BUTTON_ADD 7        /* caption with an "add" icon in front */
#define CV_BUTTON_REMOVE 8     /* "remove" icon */
#define CV_BUTTON_FOLDER 9     /* the shell's small folder icon */
#define CV_BUTTON_MINIMIZE 10  /* minimize glyph */

/* One owner-drawn button paint (48 bytes on 32-bit builds). */
typedef struct ButtonDrawInfo {
    uint8_t pressed;
    uint8_t hot;
    uint8_t focused;
    uint8_t disabled;
    CvRect rect;                 /* in the button's own coordinates */
    CvHandle dc;                 /* device context to draw into */
    ColourList* colours;         /* background colours, at least one */
    uint32_t textColour;         /* enabled: text; disabled: the embossed shadow */
    uint32_t disabledTextColour; /* text colour of a disabled button */
    const char* caption;
    int32_t style;               /* CV_BUTTON_* */
    CvHandle icon;               /* style 3 only, else 0 */
} ButtonDrawInfo;

CORVANE_ABI_OFFSET(ButtonDrawInfo, pressed, 0, 0);
CORVANE_ABI_OFFSET(ButtonDrawInfo, hot, 1, 1);
CORVANE_ABI_OFFSET(ButtonDrawInfo, focused, 2, 2);
CORVANE_ABI_OFFSET(ButtonDrawInfo, disabled, 3, 3);
CORVANE_ABI_OFFSET(ButtonDrawInfo, rect, 4, 4);
CORVANE_ABI_OFFSET(ButtonDrawInfo, dc, 20, 24);
CORVANE_ABI_OFFSET(ButtonDrawInfo, colours, 24, 32);
CORVANE_ABI_OFFSET(ButtonDrawInfo, textColour, 28, 40);
CORVANE_ABI_OFFSET(ButtonDrawInfo, disabledTextColour, 32, 44);
CORVANE_ABI_OFFSET(ButtonDrawInfo, caption, 36, 48);
CORVANE_ABI_OFFSET(ButtonDrawInfo, style, 40, 56);
CORVANE_ABI_OFFSET(ButtonDrawInfo, icon, 44, 64);
CORVANE_ABI_SIZE(ButtonDrawInfo, 48, 72);

/* A title bar bitmap to render (40 bytes on 32-bit builds). */
typedef struct TitleBarDrawInfo {
    CvHandle* bitmap;  /* the host's bitmap slot; the plug-in stores what it renders here */
    CvHandle dc;       /* the title bar window's context, for compatible bitmaps */
    CvRect rect;       /* title bar rectangle; the plug-in may rewrite it */
    const char* title;
    int32_t three;     /* always 3 */
    int32_t active;    /* non-zero while the owning dialog is active */
    uint8_t hot;       /* the mouse is over the bar itself */
    uint8_t Padding[3];
} TitleBarDrawInfo;

CORVANE_ABI_OFFSET(TitleBarDrawInfo, bitmap, 0, 0);
CORVANE_ABI_OFFSET(TitleBarDrawInfo, dc, 4, 8);
CORVANE_ABI_OFFSET(TitleBarDrawInfo, rect, 8, 16);
CORVANE_ABI_OFFSET(TitleBarDrawInfo, title, 24, 32);
CORVANE_ABI_OFFSET(TitleBarDrawInfo, three, 28, 40);
CORVANE_ABI_OFFSET(TitleBarDrawInfo, active, 32, 44);
CORVANE_ABI_OFFSET(TitleBarDrawInfo, hot, 36, 48);
CORVANE_ABI_SIZE(TitleBarDrawInfo, 40, 56);

/* A system-menu button paint (36 bytes on 32-bit builds). */
typedef struct SystemMenuDrawInfo {
    CvHandle* bitmap; /* the button's bitmap slot; while filled, not asked again until resized */
    CvHandle dc;
    CvRect rect;
    int32_t three;    /* always 3 */
    uint8_t hidden;   /* non-zero: draw nothing (the host passes 0) */
    uint8_t Padding[3];
    CvHandle icon;    /* the dialog's small icon, or the program's main icon */
} SystemMenuDrawInfo;

CORVANE_ABI_OFFSET(SystemMenuDrawInfo, bitmap, 0, 0);
CORVANE_ABI_OFFSET(SystemMenuDrawInfo, dc, 4, 8);
CORVANE_ABI_OFFSET(SystemMenuDrawInfo, rect, 8, 16);
CORVANE_ABI_OFFSET(SystemMenuDrawInfo, three, 24, 32);
CORVANE_ABI_OFFSET(SystemMenuDrawInfo, hidden, 28, 36);
CORVANE_ABI_OFFSET(SystemMenuDrawInfo, icon, 32, 40);
CORVANE_ABI_SIZE(SystemMenuDrawInfo, 36, 48);

/* A border window paint (28 bytes on 32-bit builds). */
typedef struct FrameDrawInfo {
    int32_t piece;  /* 1 to 8 */
    int32_t corner; /* for a corner's arm windows the corner's type, else its own */
    CvHandle dc;
    CvRect rect;    /* the border window's client rectangle */
} FrameDrawInfo;

CORVANE_ABI_OFFSET(FrameDrawInfo, piece, 0, 0);
CORVANE_ABI_OFFSET(FrameDrawInfo, corner, 4, 4);
CORVANE_ABI_OFFSET(FrameDrawInfo, dc, 8, 8);
CORVANE_ABI_OFFSET(FrameDrawInfo, rect, 12, 16);
CORVANE_ABI_SIZE(FrameDrawInfo, 28, 32);

/* Extra record of layout type 5, the menu editor (20 bytes). */
typedef struct OptionListLayout {
    uint8_t header;            /* a header row above the option rows (rectangle 5) */
    uint8_t Padding1[3];
    int32_t firstThreePartRow; /* rows from this one on carry a third button */
    uint8_t hideBottomRow;     /* leave rectangles 1 to 3 alone, give their 30 pixels to the rows */
    uint8_t scrolling;         /* the rows scroll; rectangle 4 is the scroll bar */
    uint8_t Padding2[2];
    int32_t pageRows;          /* most rows shown at once while scrolling */
    int32_t firstVisibleRow;
} OptionListLayout;

CORVANE_ABI_OFFSET(OptionListLayout, header, 0, 0);
CORVANE_ABI_OFFSET(OptionListLayout, firstThreePartRow, 4, 4);
CORVANE_ABI_OFFSET(OptionListLayout, hideBottomRow, 8, 8);
CORVANE_ABI_OFFSET(OptionListLayout, scrolling, 9, 9);
CORVANE_ABI_OFFSET(OptionListLayout, pageRows, 12, 12);
CORVANE_ABI_OFFSET(OptionListLayout, firstVisibleRow, 16, 16);
CORVANE_ABI_SIZE(OptionListLayout, 20, 20);

/* Extra record of layout type 6, the option editor. */
typedef struct OptionEditLayout {
    int32_t valueKind;     /* CV_VALUE_* of the edited option */
    uint8_t hideBottomRow; /* omit the security row (rectangles 8 to 10) */
    uint8_t Padding[3];
} OptionEditLayout;

CORVANE_ABI_OFFSET(OptionEditLayout, valueKind, 0, 0);
CORVANE_ABI_OFFSET(OptionEditLayout, hideBottomRow, 4, 4);
CORVANE_ABI_SIZE(OptionEditLayout, 8, 8);

/* Layout types passed to LayoutDialog. */
#define CV_LAYOUT_TITLE_BAR 3
#define CV_LAYOUT_MAIN_WINDOW 4
#define CV_LAYOUT_MENU_EDITOR 5
#define CV_LAYOUT_OPTION_EDITOR 6
#define CV_LAYOUT_OPTIONS_DIALOG 7
#define CV_LAYOUT_MESSAGE_SENDER 8
#define CV_LAYOUT_USERS_PAGE 100
#define CV_LAYOUT_MAIN_PAGE 101
#define CV_LAYOUT_PHONES_PAGE 102

/* Exports of a graphics plug-in. All are optional; the host's neutral value
 * for a missing one is given with each. Every call comes from the UI thread. */

/* InitializeGraphics: once, right after the exports were looked up. Absent: not called. */
typedef void (*InitializeGraphicsProc)(GraphicsHostInfo* host);

/* GetFrameBorderInfo: when a dialog is skinned or a client rectangle adjusted.
 * Absent: the plug-in draws no skin. */
typedef FrameBorderInfo* (*GetFrameBorderInfoProc)(void);

/* GetTitleBarHeight: same occasions. Absent: 0. */
typedef int32_t (*GetTitleBarHeightProc)(void);

/* GetBorderHeight: main window start-up sizing (title bar plus twice the top border). Absent: 0. */
typedef int32_t (*GetBorderHeightProc)(void);

/* SetWindowFont: main window start-up, for the "&Help" button. Absent: nothing. */
typedef void (*SetWindowFontProc)(CvHandle window);

/* LayoutDialog: every layout of a skinned dialog or title bar. Absent: rectangles stay. */
typedef void (*LayoutDialogProc)(int32_t type, LayoutRectList* rects, void* extra);

/* DrawButton: every owner-draw paint of a push button. Absent: left unpainted. */
typedef void (*DrawButtonProc)(ButtonDrawInfo* info);

/* DrawTitleBar: when a title bar needs a bitmap it has not cached. Returns 0
 * after it rendered. Absent: the host wrapper yields 1 and no bitmap. */
typedef uint8_t (*DrawTitleBarProc)(TitleBarDrawInfo* info);

/* DrawSystemMenu: every paint of a system-menu button whose bitmap slot is empty. */
typedef void (*DrawSystemMenuProc)(SystemMenuDrawInfo* info);

/* DrawFrame: every paint of a border window. */
typedef void (*DrawFrameProc)(FrameDrawInfo* info);

#endif
