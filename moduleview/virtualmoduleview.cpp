// SPDX-License-Identifier: MIT
#include "virtualmoduleview.h"

#include "driver/simulated/simulateddriver.h"
#include "virtualmodulepanel.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>

namespace {

// Modules per column; more modules start a new column.
constexpr int ModulesPerColumn = 4;
// Space between the window the view is shown beside and the view.
constexpr int Gap = 8;
// The frame of the window beside the view, while the window system has not reported it.
constexpr int AssumedFrameWidth = 4;

} // namespace

VirtualModuleView::VirtualModuleView(SimulatedDriver &driver, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_driver(driver) {
    setObjectName(QStringLiteral("VirtualModuleView"));
    setWindowTitle(QStringLiteral("Virtuelles Modul"));
    // Only the panel's main window decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto *layout = new QGridLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (int index = 0; index < m_driver.moduleCount(); ++index) {
        auto *panel = new VirtualModulePanel(index, this);
        layout->addWidget(panel, index % ModulesPerColumn, index / ModulesPerColumn);
        m_panels.append(panel);
    }
    if (m_panels.isEmpty())
        layout->addWidget(new QLabel(QStringLiteral("Keine virtuellen Module"), this), 0, 0);

    refresh();
    m_driver.setObserver([this] { refresh(); });
}

VirtualModuleView::~VirtualModuleView() {
    m_driver.setObserver({});
}

void VirtualModuleView::showBeside(QWidget &window) {
    if (m_companion)
        m_companion->removeEventFilter(this);
    m_companion = &window;
    window.installEventFilter(this);
    setFont(window.font());

    const QRect frame = window.frameGeometry();
    int right = frame.x() + frame.width();
    if (frame == window.geometry())
        right += 2 * AssumedFrameWidth;
    move(right + Gap, frame.y());
    show();
}

bool VirtualModuleView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_companion && event->type() == QEvent::Close)
        close();
    return QWidget::eventFilter(watched, event);
}

void VirtualModuleView::refresh() {
    for (int index = 0; index < m_panels.size(); ++index)
        m_panels.at(index)->display(m_driver.module(index));
}
