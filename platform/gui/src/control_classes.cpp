// CreateWindowEx by class name: the standard controls made and owned by the layer.

#include <cctype>

#include "platform/controls.h"
#include "platform/gui.h"

namespace platform {

namespace {

// A control object that belongs to its window: it goes with WM_NCDESTROY.
template <typename Control>
class LayerOwned final : public Control {
public:
    // gotMessages points at a local variable of makeOwned(), and is set by the first message to
    // arrive.
    explicit LayerOwned(bool* gotMessages) : gotMessages_(gotMessages) {}
    // Must run before makeOwned() returns, or later messages would write through a dangling
    // pointer.
    void forgetFlag() { gotMessages_ = nullptr; }
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (gotMessages_ != nullptr) *gotMessages_ = true;
        const LRESULT result = Control::handleMessage(message, wParam, lParam);
        // Comes last, as no member may be touched afterwards; result is a local and outlives the
        // object.
        if (message == WM_NCDESTROY) delete this;
        return result;
    }

private:
    bool* gotMessages_;
};

// Creates the control on the heap and hands it over to its window. If creation fails, the flag
// tells whether the object still has to be deleted here.
template <typename Control>
Hwnd makeOwned(const WindowSpec& params, void (*prepare)(Control&) = nullptr) {
    bool gotMessages = false;
    auto* control = new LayerOwned<Control>(&gotMessages);
    // Runs before create(), so the settings already hold for messages sent during creation.
    if (prepare != nullptr) prepare(*control);
    const Hwnd hwnd = control->create(params);
    if (hwnd != 0) {
        control->forgetFlag();
    } else if (!gotMessages) {
        delete control;  // never became a window; a window that failed later deleted itself
    }
    return hwnd;
}

// Compares without regard to case. Both strings must end together, so "EDITX" does not match
// "EDIT".
bool sameName(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        // The casts matter because std::tolower is undefined for negative char values.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

}  // namespace

Hwnd createWindow(DWORD exStyle, const std::string& className, const std::string& text, DWORD style, int x, int y,
                  int width, int height, Hwnd parent, int id) {
    WindowSpec params;
    params.exStyle = exStyle;
    params.text = text;
    params.style = style;
    params.x = x;
    params.y = y;
    params.width = width;
    params.height = height;
    params.parent = parent;
    params.id = id;
    if (sameName(className, "BUTTON")) return makeOwned<Button>(params);
    if (sameName(className, "STATIC")) return makeOwned<StaticLabel>(params);
    if (sameName(className, "RichEdit20A") || sameName(className, "RICHEDIT")) return makeOwned<Edit>(params);
    if (sameName(className, "LISTBOX")) return makeOwned<ListBox>(params);
    if (sameName(className, "COMBOBOX")) return makeOwned<ComboBox>(params);
    if (sameName(className, "SCROLLBAR")) return makeOwned<ScrollBar>(params);
    if (sameName(className, "EDIT")) return makeOwned<Edit>(params, [](Edit& edit) { edit.notifyChangesAlways(); });
    // An unknown class name creates nothing.
    return 0;
}

}  // namespace platform
