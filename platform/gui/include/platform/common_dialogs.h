#pragma once
// Message boxes and the file open and save dialogs, each with a test seam
// that answers it instead of showing it ("press Yes", "choose /tmp/a.m3u").

#include <functional>
#include <optional>
#include <string>

#include "platform/gui_types.h"

namespace platform {

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONSTOP = MB_ICONERROR;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;

struct MessageBoxRequest {
    Hwnd owner = 0;
    std::string text;
    std::string caption;
    UINT type = 0;
};
// Answers every message box with a button's result (IDOK, IDCANCEL, IDYES,
// IDNO) instead of showing it; an empty function shows them again.
using MessageBoxHook = std::function<int(const MessageBoxRequest& request)>;
void setMessageBoxHook(MessageBoxHook hook);

// MessageBox: a modal box owned by owner (disabled meanwhile) with the text,
// the caption (the application's name when empty), the buttons and icon of
// type; returns the button pressed: IDOK, IDCANCEL, IDYES or IDNO. Closing
// the box counts as Cancel where it has one (OK for MB_OK); a Yes/No box
// cannot be closed without an answer.
int messageBox(Hwnd owner, const std::string& text, const std::string& caption, UINT type);

// Whether a message box gets an answer: on a screen someone can see, or
// from the answering hook. Headless a box that asks would wait for nobody.
bool messageBoxesAnswered();

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct FileDialogRequest {
    bool save = false;
    Hwnd owner = 0;
    std::string initialFile;      // the name or path shown at the start
    std::string defaultExtension;  // without the dot; empty: none
    std::string filter;            // "Desc|*.x;*.y|Other|*.z||", empty: all files
    DWORD flags = 0;
};
// Answers every file dialog with the chosen path, or nothing for Cancel,
// instead of showing it; an empty function shows them again.
using FileDialogHook = std::function<std::optional<std::string>(const FileDialogRequest& request)>;
void setFileDialogHook(FileDialogHook hook);

// GetOpenFileName / GetSaveFileName: the chosen full path, nothing when
// cancelled. A chosen name without an extension gets the default extension,
// except in the open form when a file of exactly the chosen name exists.
// The save form asks before replacing a file only with OFN_OVERWRITEPROMPT;
// the open form insists on an existing file with OFN_FILEMUSTEXIST.
std::optional<std::string> runFileDialog(const FileDialogRequest& request);

// The filter of a file dialog in Qt's form ("Desc (*.x *.y);;Other (*.z)").
std::string qtFileFilter(const std::string& filter);
// The path with the default extension added when its name has none.
std::string withDefaultExtension(const std::string& path, const std::string& extension);

// CFileDialog: the framework's file dialog object over runFileDialog.
class FileDialog {
public:
    FileDialog(bool open, std::string defaultExtension, std::string fileName, DWORD flags, std::string filter,
               Hwnd owner = 0);
    // IDOK when a file was chosen, IDCANCEL otherwise.
    int doModal();
    const std::string& pathName() const { return path_; }  // GetPathName
    std::string fileName() const;                           // GetFileName: the name without its folder
    std::string fileTitle() const;                          // GetFileTitle: the name without its extension

private:
    FileDialogRequest request_;
    std::string path_;
};

}  // namespace platform
