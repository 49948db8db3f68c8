#pragma once
// The seam between windows and the drawing API: every window paints into a
// backing image, and the window layer hands out contexts that draw onto it
// (BeginPaint, GetDC). Internal to the platform library: it lives with the
// drawing API, which implements it, and the GUI half's painting includes it
// as "drawing/src/device_context.h"; the drawing tests draw through it too.

#include <QImage>

#include "platform/drawing.h"

namespace platform::detail {

// A device context drawing onto target, which must outlive it. It starts
// with the stock black pen, white brush and system font selected, opaque
// background mode, white background and black text, like a window's context.
// 0 when target is null or empty.
Hdc createImageDc(QImage* target);

// Releases a context made by createImageDc (ReleaseDC / EndPaint); the target
// image stays. Objects selected into it are simply no longer selected.
void destroyImageDc(Hdc dc);

}  // namespace platform::detail
