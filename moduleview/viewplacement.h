// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Where a window goes beside another on one screen, and how large it may be, so that it lies
// wholly within the screen's available area and covers the other window only where the screen
// has no room for both: to the right of the other window if the smallest useful size fits
// there, else to its left, else below it, else over it (the caller shows the other window in
// front). In the place chosen the window takes the size it wants, cut to the room there.
//
// All rectangles are frames (the window with its border and caption); frame is what the window
// system adds around a client area.
struct ViewPlacement {
    QRect frame;

    // available: the screen's available area. beside: the other window's frame. wanted: the
    // window's client size without scrolling; smallest: the smallest client size that is still
    // of use (one module whole).
    static ViewPlacement beside(const QRect &available, const QRect &beside, const QSize &wanted,
                                const QSize &smallest, const QMargins &frame, int gap);
};
