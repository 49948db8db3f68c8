// Message boxes and file dialogs: Qt's own modal dialogs on the desktop,
// or the test hooks' answers.

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "gui_state.h"
#include "platform/common_dialogs.h"
#include "platform/gui.h"
#include "platform/modal_loops.h"

namespace platform {

namespace {

// Asks the user a question or for a file name. messageBox() and runFileDialog() take the same
// path: an installed hook answers first; otherwise, if a GUI is available, the mouse capture is
// released, the owner is disabled and a Qt dialog runs. A file name from either source may then
// gain the default extension, and FileDialog wraps the result as IDOK or IDCANCEL plus a stored
// path. The two hooks are shared by the whole program and never freed, so they stay usable while
// static objects are being destroyed.
MessageBoxHook& messageBoxHook() {
    static auto* hook = new MessageBoxHook;
    return *hook;
}

FileDialogHook& fileDialogHook() {
    static auto* hook = new FileDialogHook;
    return *hook;
}

// Dialogs hang on the top-level window, even when the owner given is a child. Without widget state
// the result is null and the dialog has no parent.
QWidget* widgetOf(Hwnd hwnd) {
    detail::WidgetState* state = detail::widgetState(getTopLevel(hwnd));
    return state != nullptr ? static_cast<QWidget*>(state->widget.data()) : nullptr;
}

// The owner is disabled while its modal box is open, as on Windows.
class OwnerDisabled {
public:
    explicit OwnerDisabled(Hwnd owner) : owner_(getTopLevel(owner)), disabled_(owner_ != 0 && isWindowEnabled(owner_)) {
        if (disabled_) enableWindow(owner_, false);
    }
    ~OwnerDisabled() {
        if (disabled_ && isWindow(owner_)) {
            enableWindow(owner_, true);
            // The box was Qt's, not one of our windows: the owner still
            // counts as active here, and the desktop must be asked to give
            // it the focus back, or the focus stays with nobody.
            setForegroundWindow(owner_);
        }
    }
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;

private:
    // Has to stay declared before disabled_, whose initialiser reads it; members are initialised
    // in declaration order.
    Hwnd owner_;
    bool disabled_;
};

// A Qt dialog's modal loop, ended as its Escape would end it.
class QtDialogLoop final : public detail::ModalLoop {
public:
    explicit QtDialogLoop(QDialog& dialog) : dialog_(dialog) {}
    void end() override {
        ended_ = true;
        dialog_.reject();
    }
    bool ended() const { return ended_; }

private:
    QDialog& dialog_;
    bool ended_ = false;
};

// Modal to its owner alone: the program's other windows, the notification
// icon among them, go on taking input, as they do beside a box on Windows.
void makeModalTo(QDialog& dialog, Hwnd owner) {
    if (widgetOf(owner) != nullptr) dialog.setWindowModality(Qt::WindowModal);
}

int showQtMessageBox(Hwnd owner, const std::string& text, const std::string& caption, UINT type) {
    QMessageBox box(widgetOf(owner));
    makeModalTo(box, owner);
    // What a box says is text, whoever wrote it: markup from elsewhere (an
    // update host's list of changes) is shown as the characters it is.
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(QString::fromStdString(caption.empty() ? QCoreApplication::applicationName().toStdString() : caption));
    box.setText(QString::fromStdString(text));
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    std::vector<std::pair<QPushButton*, int>> buttons;
    const auto add = [&](const char* label, QMessageBox::ButtonRole role, int result) {
        buttons.emplace_back(box.addButton(QString::fromLatin1(label), role), result);
    };
    int escape = IDOK;
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        add("OK", QMessageBox::AcceptRole, IDOK);
        add("Cancel", QMessageBox::RejectRole, IDCANCEL);
        escape = IDCANCEL;
        break;
    case MB_YESNOCANCEL:
        add("&Yes", QMessageBox::YesRole, IDYES);
        add("&No", QMessageBox::NoRole, IDNO);
        add("Cancel", QMessageBox::RejectRole, IDCANCEL);
        escape = IDCANCEL;
        break;
    case MB_YESNO:
        add("&Yes", QMessageBox::YesRole, IDYES);
        add("&No", QMessageBox::NoRole, IDNO);
        escape = 0;  // no answer without a button
        break;
    default:
        add("OK", QMessageBox::AcceptRole, IDOK);
        break;
    }
    const std::size_t defaultIndex = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    box.setDefaultButton(buttons[std::min(defaultIndex, buttons.size() - 1)].first);
    for (const auto& [button, result] : buttons) {
        if (result == escape) box.setEscapeButton(button);
    }
    QtDialogLoop running(box);
    for (;;) {
        box.exec();
        for (const auto& [button, result] : buttons) {
            if (box.clickedButton() == button) return result;
        }
        if (escape != 0) return escape;
        // Ended by the program's end: no button was pressed.
        if (running.ended()) return 0;
    }
}

std::optional<std::string> showQtFileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(widgetOf(request.owner));
    makeModalTo(dialog, request.owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile
                                    : (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                          : QFileDialog::AnyFile);
    if (request.save && !(request.flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const std::string filter = qtFileFilter(request.filter);
    if (!filter.empty()) dialog.setNameFilter(QString::fromStdString(filter));
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.initialFile.empty()) dialog.selectFile(QString::fromStdString(request.initialFile));
    QtDialogLoop running(dialog);
    if (dialog.exec() != QDialog::Accepted || running.ended() || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace

// Installing an empty hook brings the Qt dialogs back.
void setMessageBoxHook(MessageBoxHook hook) { messageBoxHook() = std::move(hook); }

int messageBox(Hwnd owner, const std::string& text, const std::string& caption, UINT type) {
    if (messageBoxHook()) return messageBoxHook()(MessageBoxRequest{owner, text, caption, type});
    if (!guiAvailable() || modalLoopsEnding()) return 0;
    if (getCapture() != 0) releaseCapture();
    OwnerDisabled disabled(owner);
    return showQtMessageBox(owner, text, caption, type);
}

bool messageBoxesAnswered() { return static_cast<bool>(messageBoxHook()) || onScreen(); }

void setFileDialogHook(FileDialogHook hook) { fileDialogHook() = std::move(hook); }

// Turns "Text|*.txt;*.log|All|*||" into "Text (*.txt *.log);;All (*)", the form Qt expects.
std::string qtFileFilter(const std::string& filter) {
    // "Desc|*.x;*.y|Other|*.z||": pairs of description and patterns.
    std::vector<std::string> parts;
    std::string current;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // Keeps a last piece that has no closing bar.
    if (!current.empty()) parts.push_back(current);
    std::string result;
    // Works in pairs and drops a description without patterns. Adding to i, not subtracting from
    // the size, keeps an empty list from wrapping.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) break;
        std::string patterns = parts[i + 1];
        std::replace(patterns.begin(), patterns.end(), ';', ' ');
        if (!result.empty()) result += ";;";
        result += parts[i] + " (" + patterns + ")";
    }
    return result;
}

std::string withDefaultExtension(const std::string& path, const std::string& extension) {
    if (extension.empty() || path.empty()) return path;
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Any dot in the name counts as an extension, even a leading one, while dots in directories do
    // not: "/a.b/notes" with "txt" becomes "/a.b/notes.txt".
    if (name.find('.') != std::string::npos) return path;
    return path + "." + extension;
}

std::optional<std::string> runFileDialog(const FileDialogRequest& request) {
    std::optional<std::string> chosen;
    if (fileDialogHook()) {
        chosen = fileDialogHook()(request);
    } else {
        if (!guiAvailable() || modalLoopsEnding()) return std::nullopt;
        if (getCapture() != 0) releaseCapture();
        OwnerDisabled disabled(request.owner);
        chosen = showQtFileDialog(request);
    }
    if (!chosen || chosen->empty()) return std::nullopt;
    // A file opened as it was chosen: programs and many documents here have
    // no extension, and the default one would name a file that is not there.
    std::error_code unreadable;  // a name the system refuses is no file that is there
    if (!request.save && std::filesystem::is_regular_file(*chosen, unreadable)) return chosen;
    return withDefaultExtension(*chosen, request.defaultExtension);
}

FileDialog::FileDialog(bool open, std::string defaultExtension, std::string fileName, DWORD flags, std::string filter,
                       Hwnd owner) {
    request_.save = !open;
    request_.defaultExtension = std::move(defaultExtension);
    request_.initialFile = std::move(fileName);
    request_.flags = flags;
    request_.filter = std::move(filter);
    request_.owner = owner;
}

int FileDialog::doModal() {
    const std::optional<std::string> chosen = runFileDialog(request_);
    // A cancelled run leaves path_ as it was, so an earlier choice is still reported.
    if (!chosen) return IDCANCEL;
    path_ = *chosen;
    return IDOK;
}

std::string FileDialog::fileName() const {
    const std::size_t slash = path_.find_last_of('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

std::string FileDialog::fileTitle() const {
    const std::string name = fileName();
    const std::size_t dot = name.find_last_of('.');
    // Only the last extension goes: "a.tar.gz" gives "a.tar". A name such as ".profile", whose
    // only dot comes first, is kept whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace platform
