#pragma once
// A bitmap slot the host hands a graphics plug-in: the plug-in stores the
// bitmap it rendered there, the host owns it from then on and deletes it
// when the slot is emptied.

#include "graphics_plugin_abi.h"

namespace corvane {

class BitmapSlot {
public:
    BitmapSlot() = default;
    BitmapSlot(const BitmapSlot&) = delete;
    BitmapSlot& operator=(const BitmapSlot&) = delete;
    ~BitmapSlot() { reset(); }

    // Where the plug-in writes its bitmap.
    CvHandle* slot() { return &bitmap_; }
    CvHandle bitmap() const { return bitmap_; }
    bool empty() const { return bitmap_ == 0; }
    // Deletes the bitmap held, if any.
    void reset();

private:
    CvHandle bitmap_ = 0;
};

}  // namespace corvane
