#pragma once
// The modal loops of the main thread: every modal dialog, message box, file
// dialog and popup menu runs its nested loop through here, so that ending
// the program can end them all first. A program asked to close while a
// dialog is open would otherwise wait for ever inside that dialog's loop,
// its windows gone and its single-instance lock still held.

#include "platform/gui_types.h"

namespace platform {

// Whether a modal loop is running (or still unwinding) on the main thread.
bool modalLoopRunning();

// Ends every modal loop, the innermost first, each as its Cancel (or
// Escape) would, and refuses new ones until the last has returned; then
// posts message to hwnd, so that what the caller wanted to do runs at the
// outermost level. False (and nothing posted) when no loop was running.
bool endModalLoops(Hwnd hwnd, UINT message);

// Whether modal loops are being ended: a modal thing asked for now returns
// at once as cancelled, without showing.
bool modalLoopsEnding();

namespace detail {

// One running modal loop, from its start to its return; end() makes it
// return soon, as cancelled.
class ModalLoop {
public:
    ModalLoop();
    virtual ~ModalLoop();
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

    virtual void end() = 0;
};

}  // namespace detail

}  // namespace platform
