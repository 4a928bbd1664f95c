// SPDX-License-Identifier: MIT
// The main window and the view in one window, as the panel shows them on Wayland: neither
// covers the other, the main window keeps its size and its tab order, the view scrolls where
// the screen is too small for it, and closing either does what closing it does elsewhere.

#include "testsupport.h"

#include "app/joinedwindow.h"
#include "driver/simulated/simulateddriver.h"
#include "moduleview/virtualmoduleview.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

struct JoinedFixture {
    explicit JoinedFixture(int modules)
        : panel(modules)
        , view(std::make_unique<VirtualModuleView>(panel.driver))
        , form(panel.form.get())
        , joined(std::make_unique<JoinedWindow>(*form, *view)) {
        view->showBeside(*form);
        joined->showActive();
    }
    ~JoinedFixture() {
        // The widgets before the window that holds them, as the panel's start-up does.
        view.reset();
        panel.form.reset();
    }

    PanelFixture panel;
    std::unique_ptr<VirtualModuleView> view;
    TFRM_Main *form;
    std::unique_ptr<JoinedWindow> joined;
};

QScrollArea *viewArea(JoinedWindow &joined) {
    return joined.findChild<QScrollArea *>(QStringLiteral("ViewArea"));
}

} // namespace

class tst_JoinedWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sideBySideWithinScreen_data();
    void sideBySideWithinScreen();
    void tabOrderStaysTheMainWindows();
    void closingMainWindowClosesIt();
    void closingViewLeavesMainWindow();
};

void tst_JoinedWindow::initTestCase() {
    setUpTestApplication();
}

void tst_JoinedWindow::sideBySideWithinScreen_data() {
    QTest::addColumn<int>("modules");
    QTest::addColumn<bool>("mustScroll");
    QTest::newRow("one module") << 1 << false;
    QTest::newRow("sixteen modules") << 16 << true;
}

void tst_JoinedWindow::sideBySideWithinScreen() {
    QFETCH(int, modules);
    QFETCH(bool, mustScroll);
    const QSize formSize = PanelFixture().form->size();
    JoinedFixture f(modules);
    QVERIFY(QTest::qWaitForWindowExposed(f.joined.get()));
    QCOMPARE(f.joined->windowTitle(), f.form->windowTitle());
    QCOMPARE(f.form->size(), formSize);
    QCOMPARE(f.form->pos(), QPoint(0, 0));
    QScrollArea *area = viewArea(*f.joined);
    QVERIFY(area);
    QVERIFY2(area->geometry().left() > f.form->geometry().right(),
             qPrintable(QDebug::toString(area->geometry())));
    QVERIFY(f.view->isVisible());
    const QSize available = f.joined->screen()->availableSize();
    QVERIFY2(f.joined->width() <= available.width() && f.joined->height() <= available.height(),
             qPrintable(QDebug::toString(f.joined->size())));
    // All of the view is in sight, or what is not can be scrolled to.
    const bool scrollable =
        area->horizontalScrollBar()->maximum() > 0 || area->verticalScrollBar()->maximum() > 0;
    if (mustScroll)
        QVERIFY(scrollable);
    if (!scrollable)
        QCOMPARE(area->viewport()->size(), f.view->size());
}

void tst_JoinedWindow::tabOrderStaysTheMainWindows() {
    JoinedFixture f(1);
    QVERIFY(QTest::qWaitForWindowExposed(f.joined.get()));
    QTRY_COMPARE(QApplication::focusWidget(), f.form->but_search);
    // Tab once round the main window's stops and back to the first, never into the view.
    for (int step = 0; step < 100; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *stop = QApplication::focusWidget();
        QVERIFY(stop);
        QVERIFY2(f.form->isAncestorOf(stop), qPrintable(stop->objectName()));
        if (stop == f.form->but_search)
            return;
    }
    QFAIL("the tab order does not come back to the first control");
}

void tst_JoinedWindow::closingMainWindowClosesIt() {
    JoinedFixture f(1);
    QVERIFY(QTest::qWaitForWindowExposed(f.joined.get()));
    f.form->close();
    QVERIFY(!f.joined->isVisible());
}

void tst_JoinedWindow::closingViewLeavesMainWindow() {
    JoinedFixture f(1);
    QVERIFY(QTest::qWaitForWindowExposed(f.joined.get()));
    const int joinedWidth = f.joined->width();
    f.view->close();
    QVERIFY(f.joined->isVisible());
    QVERIFY(f.form->isVisible());
    QVERIFY(!viewArea(*f.joined)->isVisible());
    // The window gives the view's room back.
    QTRY_VERIFY(f.joined->width() < joinedWidth);
}

QTEST_MAIN(tst_JoinedWindow)
#include "tst_joinedwindow.moc"
