// SPDX-License-Identifier: MIT
#include "linelamp.h"

#include <QPainter>
#include <QRadialGradient>

namespace {

// Paints a lamp from two flags: setLit() stores the level and schedules a repaint, and
// paintEvent() picks the colours from that level and the widget's enabled state.
constexpr int Diameter = 14;

} // namespace

LineLamp::LineLamp(QWidget *parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Matches m_lit's initial false: setLit(false) on a new lamp returns early and would set no
    // tip.
    setToolTip(QStringLiteral("Pegel 0"));
}

void LineLamp::setLit(bool lit) {
    if (lit == m_lit)
        return;
    m_lit = lit;
    setToolTip(lit ? QStringLiteral("Pegel 1") : QStringLiteral("Pegel 0"));
    update();
}

QSize LineLamp::sizeHint() const {
    return {Diameter + 2, Diameter + 2};
}

void LineLamp::paintEvent(QPaintEvent * /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves a pixel on each side for the outline: a 16 by 16 widget gets a 14-pixel bulb at (1,
    // 1).
    const int side = qMin(width(), height()) - 2;
    const QRectF bulb((width() - side) / 2.0, (height() - side) / 2.0, side, side);

    QColor centre;
    QColor rim;
    // Tested before the level, so a disabled lamp is grey even if lit.
    if (!isEnabled()) {
        centre = QColor(0xc8, 0xc8, 0xc8);
        rim = QColor(0x90, 0x90, 0x90);
    } else if (m_lit) {
        centre = QColor(0xff, 0x9a, 0x8a);
        rim = QColor(0xe0, 0x10, 0x10);
    } else {
        centre = QColor(0x70, 0x28, 0x28);
        rim = QColor(0x40, 0x0c, 0x0c);
    }
    QRadialGradient glow(bulb.center() - QPointF(side / 6.0, side / 6.0), side / 1.6);
    glow.setColorAt(0.0, centre);
    glow.setColorAt(1.0, rim);
    painter.setBrush(glow);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.0));
    painter.drawEllipse(bulb);
}
