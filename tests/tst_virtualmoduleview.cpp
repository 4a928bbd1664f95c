// SPDX-License-Identifier: MIT
// The window "Virtuelles Modul": it follows the simulated modules through a session on the
// panel, and it goes away with the panel.

#include "panelsteps.h"
#include "testsupport.h"

#include "app/panelstartup.h"
#include "moduleview/linelamp.h"
#include "moduleview/readmodule.h"
#include "moduleview/viewplacement.h"
#include "moduleview/virtualmodulepanel.h"
#include "moduleview/virtualmoduleview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

PanelOptions simulatedModules(int modules) {
    PanelOptions options;
    options.driver = findBackend(u"simulated");
    options.modules = modules;
    return options;
}

// The panel on simulated modules with the view shown beside it, started as the program starts
// it.
struct ViewFixture {
    explicit ViewFixture(int modules = 1)
        : startup(simulatedModules(modules))
        , form(startup.window())
        , driver(*startup.simulatedDriver())
        , view(startup.moduleView()) {
        startup.show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }

    PanelStartup startup;
    TFRM_Main *form;
    SimulatedDriver &driver;
    VirtualModuleView *view;
};

QString lineName(int line) {
    return QStringLiteral("D%1").arg(line);
}

// One step of a session: something done at the panel, or to the module under it.
using SessionStep = std::function<void(ViewFixture &)>;
using Session = QList<SessionStep>;

SessionStep operate(PanelOperation operation) {
    return [operation](ViewFixture &f) { perform(*f.form, operation); };
}

// Chooses the rate from the baud rate list.
SessionStep rate(const QString &entry) {
    return [entry](ViewFixture &f) { perform(*f.form, PanelOperation::Rate, entry); };
}

// Chooses the directions (D7 first, as chooseDirections() takes them), then programs them.
SessionStep program(const QString &directions) {
    return [directions](ViewFixture &f) {
        chooseDirections(*f.form, directions);
        perform(*f.form, PanelOperation::Mode);
    };
}

// Chooses the lines that are to be 1 (D7 first, as chooseOutputs() takes them), then sets
// the outputs.
SessionStep setOutputs(const QString &lines) {
    return [lines](ViewFixture &f) {
        chooseOutputs(*f.form, lines);
        perform(*f.form, PanelOperation::SetOutputs);
    };
}

// Makes the next call of the function fail.
SessionStep fail(DriverFunction function) {
    return [function](ViewFixture &f) { f.driver.injectFault(function, FT_IO_ERROR); };
}

SessionStep unplug() {
    return [](ViewFixture &f) { f.driver.unplug(0); };
}

SessionStep replug() {
    return [](ViewFixture &f) { f.driver.replug(0); };
}

QString labelText(VirtualModulePanel *panel, const QString &name) {
    auto *label = panel->findChild<QLabel *>(name);
    return label ? label->text() : u"<no label %1>"_s.arg(name);
}

// Directions as the view shows them, D7 first: 'O' "Ausgang", 'I' "Eingang", '-' none.
QString shownDirections(VirtualModulePanel *panel) {
    QString shown;
    for (int line = 7; line >= 0; --line) {
        const QString text = labelText(panel, u"direction_"_s + lineName(line));
        shown += text == u"Ausgang" ? u'O' : text == u"Eingang" ? u'I' : u'-';
    }
    return shown;
}

// Lamps D7 first: '1' lit, '0' dark, '-' greyed out.
QString shownLamps(VirtualModulePanel *panel) {
    QString shown;
    for (int line = 7; line >= 0; --line) {
        auto *lamp = panel->findChild<LineLamp *>(u"lamp_"_s + lineName(line));
        if (!lamp)
            return u"<no lamp D%1>"_s.arg(line);
        shown += !lamp->isEnabled() ? u'-' : lamp->isLit() ? u'1' : u'0';
    }
    return shown;
}

} // namespace

Q_DECLARE_METATYPE(Session)

class tst_VirtualModuleView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void followsSession_data();
    void followsSession();
    void linesInPanelOrder();
    void severalModules();
    void readOnly();
    void besideMainWindow_data();
    void besideMainWindow();
    void placement_data();
    void placement();
    void closingMainWindowEndsProgram();
    void closingViewKeepsPanel();
    void realModuleAsThePanelSetIt();
    void realModuleReadOnlyWhileOpen();
    void realModuleThatStopsAnswering();
};

void tst_VirtualModuleView::initTestCase() {
    setUpTestApplication();
}

void tst_VirtualModuleView::followsSession_data() {
    QTest::addColumn<Session>("steps");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("baudRate");
    QTest::addColumn<QString>("bitMode");
    QTest::addColumn<QString>("directions");
    QTest::addColumn<QString>("lamps");

    const QString closed = QStringLiteral("geschlossen");
    const QString open = QStringLiteral("geöffnet");
    const QString off = QStringLiteral("Bit-Modus: aus");
    const QString bitBang = QStringLiteral("Bit-Modus: asynchrones Bit-Bang");
    const QString rate9600 = QStringLiteral("Baudrate: 9600");
    const QString rate115200 = QStringLiteral("Baudrate: 115200");
    const QString allIn = QStringLiteral("IIIIIIII");
    const QString mixed = QStringLiteral("OIOIIIIO");
    const SessionStep dirs = program(u"EAEAAAAE"_s);
    const Session ready = {operate(PanelOperation::Open), rate(u"115200"_s), dirs};
    const SessionStep all1 = operate(PanelOperation::AllHigh);
    const SessionStep all0 = operate(PanelOperation::AllLow);
    const SessionStep close = operate(PanelOperation::Close);

    // Before bit-bang mode every line is an input held high by the pull-ups.
    QTest::newRow("power-on") << Session{} << closed << rate9600 << off << allIn << u"11111111"_s;
    QTest::newRow("counted") << Session{operate(PanelOperation::Search)} << closed << rate9600
                             << off << allIn << u"11111111"_s;
    QTest::newRow("opened") << Session{operate(PanelOperation::Open)} << open << rate9600 << off
                            << allIn << u"11111111"_s;
    QTest::newRow("rate") << Session{operate(PanelOperation::Open), rate(u"115200"_s)} << open
                          << rate115200 << off << allIn << u"11111111"_s;
    // Outputs start from a latch of 0; inputs stay high.
    QTest::newRow("directions") << ready << open << rate115200 << bitBang << mixed << u"01011110"_s;
    QTest::newRow("all 1") << ready + Session{all1} << open << rate115200 << bitBang << mixed
                           << u"11111111"_s;
    QTest::newRow("all 1, all 0") << ready + Session{all1, all0} << open << rate115200 << bitBang
                                  << mixed << u"01011110"_s;
    QTest::newRow("pattern") << ready + Session{setOutputs(u"00100001"_s)} << open << rate115200
                             << bitBang << mixed << u"01111111"_s;
    QTest::newRow("pattern on inputs only")
        << ready + Session{all1, setOutputs(u"01011110"_s)} << open << rate115200 << bitBang
        << mixed << u"01011110"_s;
    QTest::newRow("directions changed") << ready + Session{all1, program(u"AAAAEEEE"_s)} << open
                                        << rate115200 << bitBang << u"IIIIOOOO"_s << u"11111111"_s;

    // A call that fails leaves the module as it was.
    QTest::newRow("failed open") << Session{fail(DriverFunction::Open),
                                            operate(PanelOperation::Open)}
                                 << closed << rate9600 << off << allIn << u"11111111"_s;
    QTest::newRow("failed rate") << Session{operate(PanelOperation::Open),
                                            fail(DriverFunction::SetBaudRate), rate(u"115200"_s)}
                                 << open << rate9600 << off << allIn << u"11111111"_s;
    QTest::newRow("failed bit mode")
        << Session{operate(PanelOperation::Open), fail(DriverFunction::SetBitMode), dirs} << open
        << rate9600 << off << allIn << u"11111111"_s;
    QTest::newRow("failed write") << ready + Session{fail(DriverFunction::Write), all1} << open
                                  << rate115200 << bitBang << mixed << u"01011110"_s;
    QTest::newRow("before open") << Session{all0, program(u"EEEEEEEE"_s)} << closed << rate9600
                                 << off << allIn << u"11111111"_s;

    // Closing keeps what the chip holds.
    QTest::newRow("closed") << ready + Session{all1, close} << closed << rate115200 << bitBang
                            << mixed << u"11111111"_s;
    QTest::newRow("failed close") << ready + Session{fail(DriverFunction::Close), close} << open
                                  << rate115200 << bitBang << mixed << u"01011110"_s;

    QTest::newRow("unplugged") << ready + Session{unplug()} << u"nicht angeschlossen"_s
                               << u"Baudrate: –"_s << u"Bit-Modus: –"_s << u"--------"_s
                               << u"--------"_s;
    QTest::newRow("write after unplug")
        << ready + Session{unplug(), all1} << u"nicht angeschlossen"_s << u"Baudrate: –"_s
        << u"Bit-Modus: –"_s << u"--------"_s << u"--------"_s;
    // Plugged back in, the module is in its power-on state and closed.
    QTest::newRow("replugged") << ready + Session{all1, unplug(), replug()} << closed << rate9600
                               << off << allIn << u"11111111"_s;
    QTest::newRow("replugged, opened again")
        << ready + Session{unplug(), replug(), close, operate(PanelOperation::Open), dirs} << open
        << rate9600 << bitBang << mixed << u"01011110"_s;
}

void tst_VirtualModuleView::followsSession() {
    QFETCH(Session, steps);
    ViewFixture f;
    for (const SessionStep &step : steps) {
        step(f);
        if (QTest::currentTestFailed())
            return;
    }
    VirtualModulePanel *panel = f.view->modulePanel(0);
    QVERIFY(panel);
    QTEST(labelText(panel, u"state"_s), "state");
    QTEST(labelText(panel, u"baudRate"_s), "baudRate");
    QTEST(labelText(panel, u"bitMode"_s), "bitMode");
    QTEST(shownDirections(panel), "directions");
    QTEST(shownLamps(panel), "lamps");
}

void tst_VirtualModuleView::linesInPanelOrder() {
    ViewFixture f;
    VirtualModulePanel *panel = f.view->modulePanel(0);
    QVERIFY(panel);
    const TFRM_Main &form = *f.form;
    // From D7 at the left to D0 at the right, in the view as in the panel.
    for (int line = 7; line > 0; --line) {
        const auto x = [&](const QString &prefix, int n) {
            QWidget *widget = panel->findChild<QWidget *>(prefix + lineName(n));
            return widget ? widget->mapTo(f.view, QPoint(0, 0)).x() : -1;
        };
        QVERIFY(form.directionGroup(line)->x() < form.directionGroup(line - 1)->x());
        QVERIFY2(x(u"lamp_"_s, line) < x(u"lamp_"_s, line - 1), qPrintable(lineName(line)));
        QVERIFY2(x(u"direction_"_s, line) < x(u"direction_"_s, line - 1),
                 qPrintable(lineName(line)));
    }
}

void tst_VirtualModuleView::severalModules() {
    ViewFixture f(3);
    for (int index = 0; index < 3; ++index)
        QVERIFY(f.view->modulePanel(index));
    QVERIFY(!f.view->modulePanel(3));
    // With the first module pulled out, "öffnen" gets the second one.
    f.driver.unplug(0);
    click(f.form->but_open);
    QCOMPARE(labelText(f.view->modulePanel(0), u"state"_s), u"nicht angeschlossen"_s);
    QCOMPARE(labelText(f.view->modulePanel(1), u"state"_s), u"geöffnet"_s);
    QCOMPARE(labelText(f.view->modulePanel(2), u"state"_s), u"geschlossen"_s);
    program(u"EEEEEEEE"_s)(f);
    setOutputs(u"10000001"_s)(f);
    QCOMPARE(shownLamps(f.view->modulePanel(1)), u"10000001"_s);
    QCOMPARE(shownLamps(f.view->modulePanel(2)), u"11111111"_s);
    QCOMPARE(shownLamps(f.view->modulePanel(0)), u"--------"_s);
    QCOMPARE(f.view->modulePanel(1)->title(), u"Modul 2"_s);
}

void tst_VirtualModuleView::readOnly() {
    ViewFixture f;
    QCOMPARE(f.view->windowTitle(), u"Virtuelles Modul"_s);
    QVERIFY(f.view->findChildren<QAbstractButton *>().isEmpty());
    for (QWidget *child : f.view->findChildren<QWidget *>())
        QVERIFY2(child->focusPolicy() == Qt::NoFocus, qPrintable(child->objectName()));
    // Clicking a lamp changes nothing.
    auto *lamp = f.view->modulePanel(0)->findChild<LineLamp *>(u"lamp_D0"_s);
    QVERIFY(lamp);
    QTest::mouseClick(lamp, Qt::LeftButton);
    QVERIFY(lamp->isLit());
    QVERIFY(f.driver.calls().empty());
}

void tst_VirtualModuleView::besideMainWindow_data() {
    QTest::addColumn<int>("modules");
    QTest::newRow("one module") << 1;
    QTest::newRow("sixteen modules") << 16;
}

void tst_VirtualModuleView::besideMainWindow() {
    // The view lies on the screen, clear of the main window where the screen has room for
    // both; what does not fit scrolls, and every module can be scrolled to.
    QFETCH(int, modules);
    ViewFixture f(modules);
    QVERIFY(!f.view->testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(f.view->font(), f.form->font());
    const QRect available = f.form->screen()->availableGeometry();
    QScrollArea *area = f.view->scrollArea();
    // The modules wrap into the columns there is room for: nothing to scroll sideways.
    QVERIFY(f.view->columns() >= 1);
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    for (int index = 0; index < modules; ++index) {
        VirtualModulePanel *panel = f.view->modulePanel(index);
        area->ensureWidgetVisible(panel, 0, 0);
        const QRect seen(panel->mapTo(area->viewport(), QPoint()), panel->size());
        QVERIFY2(area->viewport()->rect().contains(seen),
                 qPrintable(u"module %1 at %2"_s.arg(index).arg(QDebug::toString(seen))));
    }
    // On Wayland the compositor places both windows, and the program does not learn where;
    // tst_startup looks at the screen there.
    if (QGuiApplication::platformName() == u"wayland"_s)
        QSKIP("Wayland leaves placing windows to the compositor");
    const QRect main = f.form->frameGeometry();
    const QRect view = f.view->frameGeometry();
    const QString where = u"view %1, main window %2, screen %3"_s.arg(
        QDebug::toString(view), QDebug::toString(main), QDebug::toString(available));
    QVERIFY2(available.contains(view), qPrintable(where));
    if (modules == 1)
        QVERIFY2(!view.intersects(main), qPrintable(where));
}

void tst_VirtualModuleView::placement_data() {
    // Screens in logical pixels: 1366 x 768 at scale 1 and 1.5, a full-HD screen, one too
    // small for both windows. The main window's frame stands where the panel puts it.
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QString>("side");
    const QRect laptop(0, 0, 1366, 740);
    const QRect scaled(0, 0, 911, 494);
    const QSize one(440, 162);
    const QSize sixteen(1760, 660);
    QTest::newRow("1366, one module, right") << laptop << one << u"right"_s;
    QTest::newRow("1366, sixteen modules, right and cut") << laptop << sixteen << u"right"_s;
    // Too narrow beside it, and too low below it: the view goes over it, the main window in
    // front.
    QTest::newRow("scale 1.5, one module, over") << scaled << one << u"over"_s;
    QTest::newRow("scale 1.5, sixteen modules, over and cut") << scaled << sixteen << u"over"_s;
    QTest::newRow("1024 x 900, below") << QRect(0, 0, 1024, 900) << sixteen << u"below"_s;
    QTest::newRow("full HD, sixteen modules, right")
        << QRect(0, 0, 1920, 1050) << sixteen << u"right"_s;
    QTest::newRow("second screen to the left, right")
        << QRect(-1280, 0, 1280 + 1366, 740) << one << u"right"_s;
}

void tst_VirtualModuleView::placement() {
    QFETCH(QRect, available);
    QFETCH(QSize, wanted);
    QFETCH(QString, side);
    const QRect main(188, 91, 418, 350);
    const QMargins frame(4, 23, 4, 4);
    const QSize smallest(440, 162);
    const QRect placed = ViewPlacement::beside(available, main, wanted, smallest, frame, 8).frame;
    const QString where = u"%1 beside %2 on %3"_s.arg(
        QDebug::toString(placed), QDebug::toString(main), QDebug::toString(available));
    QVERIFY2(available.contains(placed), qPrintable(where));
    // Never smaller than one module where the screen has room for that, never larger than
    // wanted.
    QVERIFY2(placed.width() >= qMin(smallest.width() + 8, available.width()), qPrintable(where));
    QVERIFY2(placed.width() <= wanted.width() + 8 && placed.height() <= wanted.height() + 27,
             qPrintable(where));
    if (side == u"right") {
        // Level with it, unless the view is taller than the room below its top.
        QVERIFY2(placed.left() > main.right(), qPrintable(where));
        if (placed.height() <= available.bottom() - main.top())
            QCOMPARE(placed.top(), main.top());
    } else if (side == u"below") {
        QVERIFY2(placed.top() > main.bottom(), qPrintable(where));
        if (placed.width() <= available.right() - main.left())
            QCOMPARE(placed.left(), main.left());
    } else {
        QVERIFY2(placed.intersects(main), qPrintable(where));
    }
}

void tst_VirtualModuleView::closingMainWindowEndsProgram() {
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    ViewFixture f;
    // The loop ends with 0 when the program quits by itself, with 1 when the guard runs out.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    QTimer::singleShot(0, f.form, [&f] { f.form->close(); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!f.form->isVisible());
    QVERIFY(!f.view->isVisible());
}

void tst_VirtualModuleView::closingViewKeepsPanel() {
    ViewFixture f;
    bool panelStillThere = false;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    QTimer::singleShot(0, f.view, [&f] { f.view->close(); });
    // Well after the view has gone, the panel is still open; closing it then ends the loop.
    QTimer::singleShot(300, f.form, [&f, &panelStillThere] {
        panelStillThere = f.form->isVisible();
        f.form->close();
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(panelStillThere);
    QVERIFY(!f.view->isVisible());
}

namespace {

// The view of a module on a backend for real ones (--view), here the simulated backend taken
// for one: the window on the reading layer, which reads every intervalMs.
struct RealModuleFixture {
    explicit RealModuleFixture(int intervalMs = ReadModule::ReadIntervalMs)
        : reading(driver, driver, intervalMs)
        , form(reading)
        , view(reading, u"Modul"_s) {
        view.showBeside(form);
        showWindow(form);
    }

    // The reads the layer made of the module.
    int reads() const {
        return int(
            std::count_if(driver.calls().begin(), driver.calls().end(), [](const DriverCall &call) {
                return call.function == DriverFunction::GetBitMode;
            }));
    }

    SimulatedDriver driver;
    ReadModule reading;
    TFRM_Main form;
    VirtualModuleView view;
};

} // namespace

void tst_VirtualModuleView::realModuleAsThePanelSetIt() {
    // What the panel set, as the calls that worked set it, and the lines as they read.
    RealModuleFixture f;
    VirtualModulePanel *panel = f.view.modulePanel(0);
    QVERIFY(panel);
    QVERIFY(!f.view.modulePanel(1));
    QCOMPARE(f.view.windowTitle(), u"Modul"_s);
    QCOMPARE(labelText(panel, u"state"_s), u"geschlossen"_s);
    QCOMPARE(labelText(panel, u"baudRate"_s), u"Baudrate: –"_s);
    QCOMPARE(shownLamps(panel), u"--------"_s);

    click(f.form.but_open);
    QCOMPARE(labelText(panel, u"state"_s), u"geöffnet"_s);
    // Nobody set the rate yet; the inputs read 1 through the pull-ups.
    QCOMPARE(labelText(panel, u"baudRate"_s), u"Baudrate: –"_s);
    QCOMPARE(shownLamps(panel), u"11111111"_s);
    chooseFromList(f.form.CB_Baud, u"19200"_s);
    QCOMPARE(labelText(panel, u"baudRate"_s), u"Baudrate: 19200"_s);
    chooseDirections(f.form, u"EEEEAAAA"_s);
    click(f.form.BUT_BitMode);
    QCOMPARE(labelText(panel, u"bitMode"_s), u"Bit-Modus: asynchrones Bit-Bang"_s);
    QCOMPARE(shownDirections(panel), u"OOOOIIII"_s);
    chooseOutputs(f.form, u"10100000"_s);
    click(f.form.BUT_Setbit);
    QCOMPARE(shownLamps(panel), u"10101111"_s);
    // A call that fails changes nothing shown.
    f.driver.injectFault(DriverFunction::SetBaudRate, FT_IO_ERROR);
    chooseFromList(f.form.CB_Baud, u"300"_s);
    QCOMPARE(labelText(panel, u"baudRate"_s), u"Baudrate: 19200"_s);

    click(f.form.BUT_discon);
    QCOMPARE(labelText(panel, u"state"_s), u"geschlossen"_s);
    QCOMPARE(shownLamps(panel), u"--------"_s);
}

void tst_VirtualModuleView::realModuleReadOnlyWhileOpen() {
    // Reads only while a module is open, again and again; none before, none after.
    RealModuleFixture f(10);
    click(f.form.but_search);
    QTest::qWait(100);
    QCOMPARE(f.reads(), 0);
    QVERIFY(!f.reading.isReading());
    click(f.form.but_open);
    const int atOpen = f.reads();
    QVERIFY(atOpen >= 1);
    QTRY_VERIFY(f.reads() >= atOpen + 3);
    click(f.form.BUT_discon);
    QVERIFY(!f.reading.isReading());
    const int atClose = f.reads();
    QTest::qWait(100);
    QCOMPARE(f.reads(), atClose);
}

void tst_VirtualModuleView::realModuleThatStopsAnswering() {
    // A read that fails greys the lamps, and the next one waits longer; once the module
    // answers again, they show its lines.
    RealModuleFixture f(10);
    VirtualModulePanel *panel = f.view.modulePanel(0);
    click(f.form.but_open);
    QCOMPARE(shownLamps(panel), u"11111111"_s);
    f.driver.injectFault(DriverFunction::GetBitMode, FT_IO_ERROR,
                         SimulatedDriver::Persistence::UntilCleared);
    QTRY_COMPARE(shownLamps(panel), u"--------"_s);
    const int afterFailure = f.reads();
    // Ten of the usual intervals bring no read while the longer wait runs.
    QTest::qWait(100);
    QVERIFY2(f.reads() <= afterFailure + 1, qPrintable(QString::number(f.reads() - afterFailure)));
    f.driver.clearFaults();
    QTRY_COMPARE_WITH_TIMEOUT(shownLamps(panel), u"11111111"_s, ReadModule::RetryMs * 3);
    QCOMPARE(labelText(panel, u"state"_s), u"geöffnet"_s);
}

QTEST_MAIN(tst_VirtualModuleView)
#include "tst_virtualmoduleview.moc"
