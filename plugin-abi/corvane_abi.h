/*
 * Basic types shared by the program and every plug-in library.
 *
 * The plug-in interfaces were first laid out for 32-bit builds: little-endian,
 * 4-byte pointers, 4-byte alignment. We keep the field order, the widths of
 * integers and texts and their meanings exactly; pointers stay native. On a
 * 32-bit build every offset and size is therefore the original one; on x86_64
 * each record has its natural C layout, which every header pins with static
 * assertions next to the 32-bit figures.
 *
 * Texts are NUL-terminated 8-bit strings. A char[256] field holds at most 255
 * characters.
 */
#ifndef CORVANE_ABI_H
#define CORVANE_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define CORVANE_EXTERN_C extern "C"
#define CORVANE_ABI_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define CORVANE_EXTERN_C
#define CORVANE_ABI_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Every export of a plug-in: an undecorated C symbol of default visibility. */
#define CORVANE_EXPORT CORVANE_EXTERN_C __attribute__((visibility("default")))

#if UINTPTR_MAX == 0xFFFFFFFFu
#define CORVANE_ABI_32 1
#else
#define CORVANE_ABI_32 0
#endif

/* Pins a field or size: the first figure holds on 32-bit builds, the second on x86_64. */
#if CORVANE_ABI_32
#define CORVANE_ABI_OFFSET(type, field, off32, off64) \
    CORVANE_ABI_ASSERT(offsetof(type, field) == (off32), #type "." #field " offset")
#define CORVANE_ABI_SIZE(type, size32, size64) \
    CORVANE_ABI_ASSERT(sizeof(type) == (size32), #type " size")
#else
#define CORVANE_ABI_OFFSET(type, field, off32, off64) \
    CORVANE_ABI_ASSERT(offsetof(type, field) == (off64), #type "." #field " offset")
#define CORVANE_ABI_SIZE(type, size32, size64) \
    CORVANE_ABI_ASSERT(sizeof(type) == (size64), #type " size")
#endif

/*
 * An opaque handle of the platform layer: a window, a device context, a
 * bitmap, an icon. Pointer-sized, so it fits where a window handle did.
 */
typedef uintptr_t CvHandle;

/* The first private window message number; the program's messages are CV_WM_APP + n. */
#define CV_WM_APP 0x8000u

/* Plug-in kinds, as reported in PluginInfo.kind. */
#define CV_PLUGIN_KIND_NONE (-1)
#define CV_PLUGIN_KIND_GRAPHICS 2
#define CV_PLUGIN_KIND_MENU 3
#define CV_PLUGIN_KIND_CONNECTION 2000

/* Filled by every plug-in's Initialize export (12 bytes on 32-bit builds). */
typedef struct PluginInfo {
    int32_t kind;            /* set to -1 by the program before the call */
    const char* name;        /* set to "" before the call; must stay valid while loaded */
    const char* description; /* set to "" before the call; must stay valid while loaded */
} PluginInfo;

CORVANE_ABI_OFFSET(PluginInfo, kind, 0, 0);
CORVANE_ABI_OFFSET(PluginInfo, name, 4, 8);
CORVANE_ABI_OFFSET(PluginInfo, description, 8, 16);
CORVANE_ABI_SIZE(PluginInfo, 12, 24);

/* Initialize: called by the loader once, right after the library is loaded, on
 * every kind. Without it a library is not a plug-in and is not used. */
typedef void (*InitializeProc)(PluginInfo* info);

#endif
