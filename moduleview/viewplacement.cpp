// SPDX-License-Identifier: MIT
#include "viewplacement.h"

#include <array>

ViewPlacement ViewPlacement::beside(const QRect &available, const QRect &beside,
                                    const QSize &wanted, const QSize &smallest,
                                    const QMargins &frame, int gap) {
    const QSize wantedFrame = wanted.grownBy(frame);
    const QSize smallestFrame = smallest.grownBy(frame).boundedTo(available.size());
    // The room on each side of the other window, within the available area.
    const std::array<QRect, 3> rooms = {
        QRect(QPoint(beside.right() + 1 + gap, available.top()), available.bottomRight()),
        QRect(available.topLeft(), QPoint(beside.left() - 1 - gap, available.bottom())),
        QRect(QPoint(available.left(), beside.bottom() + 1 + gap), available.bottomRight()),
    };
    QRect room = available;
    for (const QRect &side : rooms) {
        if (side.width() >= smallestFrame.width() && side.height() >= smallestFrame.height()) {
            room = side;
            break;
        }
    }
    const QSize size = wantedFrame.boundedTo(room.size());
    // Level with the other window's top where there is room for that, else as high as needed.
    QPoint topLeft = room.topLeft();
    if (room.left() > beside.right() || room.right() < beside.left()) {
        topLeft.setY(qBound(room.top(), beside.top(), room.bottom() + 1 - size.height()));
        if (room.right() < beside.left())
            topLeft.setX(room.right() + 1 - size.width());
    } else if (room != available) {
        topLeft.setX(qBound(room.left(), beside.left(), room.right() + 1 - size.width()));
    } else {
        topLeft = QPoint(available.right() + 1 - size.width(), available.top());
    }
    return {QRect(topLeft, size)};
}
