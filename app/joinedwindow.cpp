// SPDX-License-Identifier: MIT
#include "joinedwindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Space between the main window's area and the view, and around both.
constexpr int Gap = 8;

} // namespace

JoinedWindow::JoinedWindow(QWidget &mainWindow, QWidget &view)
    : m_mainWindow(mainWindow)
    , m_view(view) {
    setObjectName(QStringLiteral("JoinedWindow"));
    setWindowTitle(mainWindow.windowTitle());
    setWindowIcon(mainWindow.windowIcon());
    setFont(mainWindow.font());

    // The main window keeps the size its controls are laid out in.
    mainWindow.setFixedSize(mainWindow.size());
    m_viewArea = new QScrollArea(this);
    m_viewArea->setObjectName(QStringLiteral("ViewArea"));
    m_viewArea->setFrameShape(QFrame::NoFrame);
    // The view shows and takes nothing from the keyboard: the tab order stays the main window's.
    m_viewArea->setFocusPolicy(Qt::NoFocus);
    m_viewArea->setWidget(&view);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, Gap, 0);
    layout->setSpacing(Gap);
    layout->addWidget(&mainWindow, 0, Qt::AlignTop);
    layout->addWidget(m_viewArea, 0, Qt::AlignTop);

    mainWindow.installEventFilter(this);
    view.installEventFilter(this);
}

void JoinedWindow::showActive() {
    // As much of the view as the screen leaves room for beside the main window; the rest
    // scrolls.
    m_view.adjustSize();
    const QSize wanted = m_view.size();
    QSize room = wanted;
    if (const QScreen *shown = screen()) {
        // The compositor's frame and title around the window take some of the screen.
        const QSize available = shown->availableSize() - QSize(4 * Gap, 8 * Gap);
        room = QSize(available.width() - m_mainWindow.width() - 2 * Gap, available.height());
    }
    const int scrollBar = m_viewArea->verticalScrollBar()->sizeHint().width();
    QSize area = wanted;
    if (area.width() > room.width())
        area = QSize(room.width(), qMin(wanted.height() + scrollBar, room.height()));
    if (area.height() > room.height())
        area = QSize(qMin(area.width() + scrollBar, room.width()), room.height());
    m_viewArea->setFixedSize(area.expandedTo(QSize(0, 0)));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    show();
    activateWindow();
}

bool JoinedWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &m_mainWindow && event->type() == QEvent::Close)
        close();
    else if (watched == &m_view && event->type() == QEvent::Hide && m_view.isHidden())
        m_viewArea->hide();
    return QWidget::eventFilter(watched, event);
}
