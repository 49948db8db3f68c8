/*
 * Puts a recording layer between a caller and a real graphics binding. Each replacement function
 * adds the call's data to one shared record, then forwards the same info pointer to the real
 * export. recordingPlugin sets the pointer they forward through, so it has to run before a
 * replacement is called.
 */
#include "tests/skin/recording_plugin.h"

namespace corvane::skin_test {

namespace {

// Holds the address of the caller's binding, not a copy, so that binding must outlive the use of
// the recording one.
const GraphicsPlugin* realPlugin = nullptr;

uint8_t recordTitleBar(TitleBarDrawInfo* info) {
    drawRecord().titleBars.push_back(TitleBarCall{info->title != nullptr ? info->title : "", info->active, info->hot,
                                                  info->rect});
    return realPlugin->DrawTitleBar(info);
}

void recordButton(ButtonDrawInfo* info) {
    ButtonCall call;
    call.caption = info->caption != nullptr ? info->caption : "";
    call.style = info->style;
    call.pressed = info->pressed;
    call.hot = info->hot;
    call.focused = info->focused;
    call.disabled = info->disabled;
    // Copies count entries, so the record stays valid once the caller's array is gone; a null list
    // leaves colours empty.
    if (info->colours != nullptr) call.colours.assign(info->colours->data, info->colours->data + info->colours->count);
    call.textColour = info->textColour;
    call.disabledTextColour = info->disabledTextColour;
    call.rect = info->rect;
    drawRecord().buttons.push_back(call);
    realPlugin->DrawButton(info);
}

void recordFrame(FrameDrawInfo* info) {
    drawRecord().frames.push_back(FrameCall{info->piece, info->corner, info->rect});
    realPlugin->DrawFrame(info);
}

void recordSystemMenu(SystemMenuDrawInfo* info) {
    ++drawRecord().systemMenus;
    drawRecord().lastSystemMenuIcon = info->icon;
    realPlugin->DrawSystemMenu(info);
}

}  // namespace

DrawRecord& drawRecord() {
    static DrawRecord record;
    return record;
}

GraphicsPlugin recordingPlugin(const GraphicsPlugin& real) {
    realPlugin = &real;
    GraphicsPlugin copy = real;
    // Replacing a null export would make the recorder call through a null pointer.
    if (real.DrawTitleBar != nullptr) copy.DrawTitleBar = &recordTitleBar;
    if (real.DrawButton != nullptr) copy.DrawButton = &recordButton;
    if (real.DrawFrame != nullptr) copy.DrawFrame = &recordFrame;
    if (real.DrawSystemMenu != nullptr) copy.DrawSystemMenu = &recordSystemMenu;
    return copy;
}

}  // namespace corvane::skin_test
