/*
 * The connection plug-in interface (kind 2000): the carrier of all HTTP
 * traffic. The plug-in owns its ConnectionRecords and tells the main window
 * about them with the window messages below; the program stores its own user
 * data in each record together with the function that releases it.
 */
#ifndef CORVANE_CONNECTION_PLUGIN_ABI_H
#define CORVANE_CONNECTION_PLUGIN_ABI_H

#include "corvane_abi.h"

/* Notifications to the main window. lParam is always the ConnectionRecord;
 * the handler answers 0. */
#define WM_CONN_DATA (CV_WM_APP + 0x80)     /* wParam: uint16 byte count then the bytes, valid during the call */
#define WM_CONN_FINISHED (CV_WM_APP + 0x81) /* the connection finished */
#define WM_CONN_OPENED (CV_WM_APP + 0x82)   /* an outgoing connection was established */
#define WM_CONN_ACCEPTED (CV_WM_APP + 0x84) /* an incoming connection was accepted */
#define WM_LISTEN_STATE (CV_WM_APP + 0x8B)  /* listening started (closed flag 0) or failed */
/* CV_WM_APP + 0x83, + 0x85 and + 0x86 may be sent; the program ignores them. */

/* Called by the plug-in, exactly once, with the user data when it discards the record. */
typedef void (*ConnectionReleaseProc)(void* userData);

/* One connection, owned by the plug-in: offsets 0/4/24/28/32/44/56 on 32-bit
 * builds. The reserved words are the plug-in's; the program never touches them. */
typedef struct ConnectionRecord {
    ConnectionReleaseProc release; /* written by the program */
    void* userData;                /* written by the program */
    void* pluginReserved[4];
    const char* peerAddress;       /* numeric address of the peer */
    const char* localAddress;      /* numeric local address */
    const char* peerHost;          /* the peer's host name, or its address */
    void* pluginReserved2[2];
    int32_t port;                  /* the connection's port */
    int32_t pluginReserved3[2];
    int32_t closed;                /* non-zero: closed or failed */
} ConnectionRecord;

CORVANE_ABI_OFFSET(ConnectionRecord, release, 0, 0);
CORVANE_ABI_OFFSET(ConnectionRecord, userData, 4, 8);
CORVANE_ABI_OFFSET(ConnectionRecord, peerAddress, 24, 48);
CORVANE_ABI_OFFSET(ConnectionRecord, localAddress, 28, 56);
CORVANE_ABI_OFFSET(ConnectionRecord, peerHost, 32, 64);
CORVANE_ABI_OFFSET(ConnectionRecord, port, 44, 88);
CORVANE_ABI_OFFSET(ConnectionRecord, closed, 56, 100);
CORVANE_ABI_SIZE(ConnectionRecord, 60, 104);

/* A listening handle as Listen returns it; 0 when listening could not start. */
typedef uintptr_t CvListenHandle;

/* Exports of a connection plug-in; a call whose export is missing is skipped. */

/* Listen: whenever the server is switched on, with the main window and the
 * port. Reports the outcome with WM_LISTEN_STATE. */
typedef CvListenHandle (*ListenProc)(CvHandle mainWindow, int32_t port);

/* ListenSecure: optional; whenever the server is switched on with an HTTPS
 * port set, after Listen, with the main window, that port and the paths of
 * the PEM certificate (its chain may follow it) and its key. Connections it
 * accepts come like those of Listen, their records' port being this port,
 * and carry the decrypted bytes; Send encrypts. Reports with
 * WM_LISTEN_STATE; GetErrorMessage then says why it could not start. Missing:
 * the plug-in has no secure listener. */
typedef CvListenHandle (*ListenSecureProc)(CvHandle mainWindow, int32_t port, const char* certificateFile,
                                           const char* keyFile);

/* Disconnect: when the server is switched off, with the address of the kept
 * handle (of either listener). */
typedef void (*DisconnectProc)(CvListenHandle* listener);

/* Connect: for an outgoing request (the self-update download); the last
 * argument is always 1. Returns the new record. */
typedef ConnectionRecord* (*ConnectProc)(const char* host, int32_t port, CvHandle mainWindow, int32_t flag);

/* Send: bytes to a connection. closeAfter CV_SEND_CLOSE (1): an answer to a
 * phone, the connection ends once everything is written; CV_SEND_REQUEST (0):
 * a request on an outgoing one. CV_SEND_KEEP (2), a value of this plug-in's
 * own for the secure listener: an answer after which the connection stays
 * open for the browser's next request, which comes as WM_CONN_DATA like the
 * first; on a connection CanKeep does not keep, it ends as with 1. */
#define CV_SEND_REQUEST 0
#define CV_SEND_CLOSE 1
#define CV_SEND_KEEP 2
typedef void (*SendProc)(ConnectionRecord* connection, const char* bytes, int32_t count, int32_t closeAfter);

/* CanKeep: optional; non-zero when an answer sent now with CV_SEND_KEEP
 * would leave the connection open: a connection of the secure listener below
 * its cap of requests, while there is room for kept connections. The program
 * asks before it writes the answer's header, which then says whether the
 * connection stays. Missing: every answer ends its connection. */
typedef int32_t (*CanKeepProc)(ConnectionRecord* connection);

/* Delete: once at shut-down, before the library is unloaded. */
typedef void (*DeleteProc)(void);

/* GetErrorMessage: after a Listen reported as failed, why it failed.
 * SetPreference: before each Listen, once per connection setting of the
 * program's group (its limits and "Trusted gateways"), the value as text. */
typedef const char* (*GetErrorMessageProc)(void);
typedef void (*SetPreferenceProc)(const char* name, const char* value);

#endif
