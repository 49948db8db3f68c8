/*
 * Zeroing the handle after deletion keeps a second reset from deleting twice.
 */
#include "app/skin/bitmap_slot.h"

#include "platform/drawing.h"

namespace corvane {

void BitmapSlot::reset() {
    if (bitmap_ != 0) platform::deleteObject(bitmap_);
    bitmap_ = 0;
}

}  // namespace corvane
