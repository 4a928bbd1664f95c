// SPDX-License-Identifier: MIT
#include "virtualmoduleview.h"

#include "simulatedmodules.h"
#include "viewplacement.h"
#include "virtualmodulepanel.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Modules per column where the screen has room; more modules start a new column.
constexpr int ModulesPerColumn = 4;
// Space between the window the view is shown beside and the view.
constexpr int Gap = 8;
// The frame of a window, while the window system has not reported it: the border and a
// caption above.
constexpr QMargins AssumedFrame(4, 23, 4, 4);
// Room beyond what the modules want, for the rounding of a scale that is not whole.
constexpr int RoundingSlack = 2;

int ceilDiv(int value, int divisor) {
    return (value + divisor - 1) / divisor;
}

} // namespace

VirtualModuleView::VirtualModuleView(SimulatedDriver &driver, QWidget *parent)
    : VirtualModuleView(nullptr, std::make_unique<SimulatedModules>(driver),
                        QStringLiteral("Virtuelles Modul"), parent) {}

VirtualModuleView::VirtualModuleView(ModuleSource &source, const QString &title, QWidget *parent)
    : VirtualModuleView(&source, nullptr, title, parent) {}

VirtualModuleView::VirtualModuleView(ModuleSource *source, std::unique_ptr<ModuleSource> owned,
                                     const QString &title, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_owned(std::move(owned))
    , m_driver(source ? *source : *m_owned)
    , m_scrollArea(new QScrollArea(this))
    , m_modules(new QWidget) {
    setObjectName(QStringLiteral("VirtualModuleView"));
    setWindowTitle(title);
    // Only the panel's main window decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);

    // Many modules, or a small screen, scroll rather than run off its edge.
    m_grid = new QGridLayout(m_modules);
    for (int index = 0; index < m_driver.moduleCount(); ++index) {
        auto *panel = new VirtualModulePanel(index, m_modules);
        m_panels.append(panel);
    }
    if (m_panels.isEmpty())
        m_grid->addWidget(new QLabel(QStringLiteral("Keine virtuellen Module"), m_modules), 0, 0);
    arrange(ceilDiv(int(m_panels.size()), ModulesPerColumn));
    m_scrollArea->setObjectName(QStringLiteral("modules"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidget(m_modules);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins());
    layout->addWidget(m_scrollArea);

    refresh();
    m_driver.setObserver([this] { refresh(); });
}

VirtualModuleView::~VirtualModuleView() {
    m_driver.setObserver({});
}

void VirtualModuleView::arrange(int columns) {
    columns = std::max(1, columns);
    m_columns = columns;
    const int rows = std::max(1, ceilDiv(int(m_panels.size()), columns));
    // Down the first column, then the next, as the modules are counted.
    for (int index = 0; index < m_panels.size(); ++index)
        m_grid->addWidget(m_panels.at(index), index % rows, index / rows);
    m_modules->adjustSize();
}

QSize VirtualModuleView::modulesSize() const {
    return m_grid->totalSizeHint();
}

QSize VirtualModuleView::sizeHint() const {
    // Every module, unscrolled: the window that holds the view gives it the room it has.
    return modulesSize();
}

void VirtualModuleView::showBeside(QWidget &window) {
    if (m_companion)
        m_companion->removeEventFilter(this);
    m_companion = &window;
    window.installEventFilter(this);
    setFont(window.font());
    fitTo(window);
    show();
}

void VirtualModuleView::fitTo(QWidget &window) {
    QRect beside = window.frameGeometry();
    if (beside == window.geometry())
        beside = beside.marginsAdded(AssumedFrame);
    const QScreen *screen = window.screen();
    if (!screen) {
        resize(modulesSize());
        return;
    }
    const QRect available = screen->availableGeometry();
    // Measured as the panels will be drawn: in the window's font, with the texts they show. A
    // layout inside a window not yet shown keeps the size it measured when it was made.
    ensurePolished();
    for (QLayout *layout : findChildren<QLayout *>())
        layout->invalidate();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);

    // As many columns as the screen has room for, no more than the modules fill.
    const QSize panel = m_panels.isEmpty() ? modulesSize() : m_panels.first()->sizeHint();
    const int spacing = std::max(0, m_grid->horizontalSpacing());
    const QMargins margins = m_grid->contentsMargins();
    // Inside another window (the main window's own on Wayland), beside the main window there.
    const int besideWidth = isWindow() ? 0 : window.width() + 3 * Gap;
    const int usableWidth = available.width() - AssumedFrame.left() - AssumedFrame.right() -
                            margins.left() - margins.right() - scrollBar - besideWidth;
    const int fitting = std::max(1, (usableWidth + spacing) / (panel.width() + spacing));
    const int usableHeight = available.height() - AssumedFrame.top() - AssumedFrame.bottom() -
                             margins.top() - margins.bottom();
    const int rowsFitting = std::max(1, (usableHeight + spacing) / (panel.height() + spacing));
    const int modules = std::max(1, int(m_panels.size()));
    int columns = std::max(ceilDiv(modules, ModulesPerColumn), ceilDiv(modules, rowsFitting));
    columns = std::min({columns, fitting, modules});
    arrange(columns);
    // There the window that holds the view sizes it, and scrolls it.
    if (!isWindow()) {
        adjustSize();
        return;
    }

    QSize wanted = modulesSize();
    const QSize smallest = QSize(panel.width(), panel.height())
                               .grownBy(margins)
                               .boundedTo(wanted)
                               .grownBy(QMargins(0, 0, scrollBar, 0));
    ViewPlacement placed =
        ViewPlacement::beside(available, beside, wanted, smallest, AssumedFrame, Gap);
    // Where the place has less room than the columns want, the modules wrap into the columns
    // it has room for, and scroll down.
    const int roomWidth = placed.frame.width() - AssumedFrame.left() - AssumedFrame.right();
    const int roomColumns =
        std::max(1, (roomWidth - margins.left() - margins.right() - scrollBar + spacing) /
                        (panel.width() + spacing));
    if (wanted.width() > roomWidth && roomColumns < columns) {
        arrange(roomColumns);
        wanted = modulesSize();
        placed = ViewPlacement::beside(available, beside, wanted, smallest, AssumedFrame, Gap);
    }
    QSize client = placed.frame.marginsRemoved(AssumedFrame).size();
    // A scale that is not whole may round the view a pixel below what it asked for, which
    // would bring up the bars for a pixel.
    if (client == wanted)
        client += QSize(RoundingSlack, RoundingSlack);
    // Cut in one direction, the view scrolls in it and needs room for the other's bar.
    if (client.height() < wanted.height())
        client.setWidth(std::min(client.width() + scrollBar,
                                 available.width() - AssumedFrame.left() - AssumedFrame.right()));
    if (client.width() < wanted.width())
        client.setHeight(std::min(client.height() + scrollBar,
                                  available.height() - AssumedFrame.top() - AssumedFrame.bottom()));
    resize(client);
    QPoint topLeft = placed.frame.topLeft();
    // The bars' room must not push the view past the screen's edge.
    topLeft.setX(std::min(topLeft.x(), available.right() + 1 - client.width() -
                                           AssumedFrame.left() - AssumedFrame.right()));
    topLeft.setY(std::min(topLeft.y(), available.bottom() + 1 - client.height() -
                                           AssumedFrame.top() - AssumedFrame.bottom()));
    move(topLeft);
}

bool VirtualModuleView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_companion && event->type() == QEvent::Close)
        close();
    return QWidget::eventFilter(watched, event);
}

void VirtualModuleView::refresh() {
    for (int index = 0; index < m_panels.size(); ++index)
        m_panels.at(index)->display(m_driver.shownModule(index));
}
