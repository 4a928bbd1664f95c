// The window "Virtuelles Modul": it follows the simulated modules through a session on the
// panel, and it goes away with the panel.

#include "testsupport.h"

#include "app/linelamp.h"
#include "app/virtualmodulepanel.h"
#include "app/virtualmoduleview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <array>
#include <memory>

namespace {

// A panel on a simulated driver with the view shown beside it, as the program starts it.
struct ViewFixture {
    explicit ViewFixture(int modules = 1)
        : panel(modules)
        , view(std::make_unique<VirtualModuleView>(panel.driver)) {
        view->showBeside(*panel.form);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    PanelFixture panel;
    std::unique_ptr<VirtualModuleView> view;
};

// The upper row of the panel: element n is line Dn.
std::array<TRadioGroup *, 8> directionRow(TFRM_Main &f) {
    return {f.RG_D0, f.RG_D1, f.RG_D2, f.RG_D3, f.RG_D4, f.RG_D5, f.RG_D6, f.RG_D7};
}

std::array<TRadioGroup *, 8> outputRow(TFRM_Main &f) {
    return {f.RG2_D0, f.RG2_D1, f.RG2_D2, f.RG2_D3, f.RG2_D4, f.RG2_D5, f.RG2_D6, f.RG2_D7};
}

QString lineName(int line) {
    return QStringLiteral("D%1").arg(line);
}

// One step of a session, as a word:
//   open, close, search, mode, all1, all0, unplug, replug
//   rate:N          choose N from the baud rate list
//   dirs:XXXXXXXX   choose directions D7 first, 'E' output, 'A' input, then program them
//   set:XXXXXXXX    choose the lines D7 first that are to be 1, then set the outputs
//   fail:F          make the next call of F fail (Open, SetBaudRate, SetBitMode, Write, Close)
void perform(PanelFixture &f, const QString &step) {
    TFRM_Main &form = *f.form;
    const QString argument = step.section(u':', 1);
    if (step == u"open") {
        click(form.but_open);
    } else if (step == u"close") {
        click(form.BUT_discon);
    } else if (step == u"search") {
        click(form.but_search);
    } else if (step == u"mode") {
        click(form.BUT_BitMode);
    } else if (step == u"all1") {
        click(form.BUTT_ALL1);
    } else if (step == u"all0") {
        click(form.BUT_ALL0);
    } else if (step == u"unplug") {
        f.driver.unplug(0);
    } else if (step == u"replug") {
        f.driver.replug(0);
    } else if (step.startsWith(u"rate:")) {
        chooseFromList(form.CB_Baud, argument);
    } else if (step.startsWith(u"dirs:")) {
        const auto row = directionRow(form);
        for (int line = 0; line < 8; ++line)
            chooseItem(row[std::size_t(line)], argument.at(7 - line) == u'E' ? 0 : 1);
        click(form.BUT_BitMode);
    } else if (step.startsWith(u"set:")) {
        const auto row = outputRow(form);
        for (int line = 0; line < 8; ++line) {
            if (argument.at(7 - line) == u'1')
                chooseItem(row[std::size_t(line)], 0);
        }
        click(form.BUT_Setbit);
    } else if (step.startsWith(u"fail:")) {
        const std::map<QString, DriverFunction> functions = {
            {QStringLiteral("Open"), DriverFunction::Open},
            {QStringLiteral("SetBaudRate"), DriverFunction::SetBaudRate},
            {QStringLiteral("SetBitMode"), DriverFunction::SetBitMode},
            {QStringLiteral("Write"), DriverFunction::Write},
            {QStringLiteral("Close"), DriverFunction::Close},
        };
        QVERIFY2(functions.count(argument), qPrintable(step));
        f.driver.injectFault(functions.at(argument), FT_IO_ERROR);
    } else {
        QFAIL(qPrintable(u"unknown step "_qs + step));
    }
}

QString labelText(VirtualModulePanel *panel, const QString &name) {
    auto *label = panel->findChild<QLabel *>(name);
    return label ? label->text() : u"<no label %1>"_qs.arg(name);
}

// Directions as the view shows them, D7 first: 'O' "Ausgang", 'I' "Eingang", '-' none.
QString shownDirections(VirtualModulePanel *panel) {
    QString shown;
    for (int line = 7; line >= 0; --line) {
        const QString text = labelText(panel, u"direction_"_qs + lineName(line));
        shown += text == u"Ausgang" ? u'O' : text == u"Eingang" ? u'I' : u'-';
    }
    return shown;
}

// Lamps D7 first: '1' lit, '0' dark, '-' greyed out.
QString shownLamps(VirtualModulePanel *panel) {
    QString shown;
    for (int line = 7; line >= 0; --line) {
        auto *lamp = panel->findChild<LineLamp *>(u"lamp_"_qs + lineName(line));
        if (!lamp)
            return u"<no lamp D%1>"_qs.arg(line);
        shown += !lamp->isEnabled() ? u'-' : lamp->isLit() ? u'1' : u'0';
    }
    return shown;
}

} // namespace

class tst_VirtualModuleView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void followsSession_data();
    void followsSession();
    void linesInPanelOrder();
    void severalModules();
    void readOnly();
    void besideMainWindow();
    void closingMainWindowEndsProgram();
    void closingViewKeepsPanel();
};

void tst_VirtualModuleView::initTestCase() {
    setUpTestApplication();
}

void tst_VirtualModuleView::followsSession_data() {
    QTest::addColumn<QStringList>("steps");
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
    const QString dirs = QStringLiteral("dirs:EAEAAAAE");
    const QStringList ready = {QStringLiteral("open"), QStringLiteral("rate:115200"), dirs};

    // Before bit-bang mode every line is an input held high by the pull-ups.
    QTest::newRow("power-on") << QStringList{} << closed << rate9600 << off << allIn
                              << u"11111111"_qs;
    QTest::newRow("counted") << QStringList{u"search"_qs} << closed << rate9600 << off << allIn
                             << u"11111111"_qs;
    QTest::newRow("opened") << QStringList{u"open"_qs} << open << rate9600 << off << allIn
                            << u"11111111"_qs;
    QTest::newRow("rate") << QStringList{u"open"_qs, u"rate:115200"_qs} << open << rate115200 << off
                          << allIn << u"11111111"_qs;
    // Outputs start from a latch of 0; inputs stay high.
    QTest::newRow("directions") << ready << open << rate115200 << bitBang << mixed
                                << u"01011110"_qs;
    QTest::newRow("all 1") << ready + QStringList{u"all1"_qs} << open << rate115200 << bitBang
                           << mixed << u"11111111"_qs;
    QTest::newRow("all 1, all 0") << ready + QStringList{u"all1"_qs, u"all0"_qs} << open
                                  << rate115200 << bitBang << mixed << u"01011110"_qs;
    QTest::newRow("pattern") << ready + QStringList{u"set:00100001"_qs} << open << rate115200
                             << bitBang << mixed << u"01111111"_qs;
    QTest::newRow("pattern on inputs only")
        << ready + QStringList{u"all1"_qs, u"set:01011110"_qs} << open << rate115200 << bitBang
        << mixed << u"01011110"_qs;
    QTest::newRow("directions changed")
        << ready + QStringList{u"all1"_qs, u"dirs:AAAAEEEE"_qs} << open << rate115200 << bitBang
        << u"IIIIOOOO"_qs << u"11111111"_qs;

    // A call that fails leaves the module as it was.
    QTest::newRow("failed open") << QStringList{u"fail:Open"_qs, u"open"_qs} << closed << rate9600
                                 << off << allIn << u"11111111"_qs;
    QTest::newRow("failed rate") << QStringList{u"open"_qs, u"fail:SetBaudRate"_qs,
                                                u"rate:115200"_qs}
                                 << open << rate9600 << off << allIn << u"11111111"_qs;
    QTest::newRow("failed bit mode") << QStringList{u"open"_qs, u"fail:SetBitMode"_qs, dirs} << open
                                     << rate9600 << off << allIn << u"11111111"_qs;
    QTest::newRow("failed write") << ready + QStringList{u"fail:Write"_qs, u"all1"_qs} << open
                                  << rate115200 << bitBang << mixed << u"01011110"_qs;
    QTest::newRow("before open") << QStringList{u"all0"_qs, u"dirs:EEEEEEEE"_qs} << closed
                                 << rate9600 << off << allIn << u"11111111"_qs;

    // Closing keeps what the chip holds.
    QTest::newRow("closed") << ready + QStringList{u"all1"_qs, u"close"_qs} << closed << rate115200
                            << bitBang << mixed << u"11111111"_qs;
    QTest::newRow("failed close") << ready + QStringList{u"fail:Close"_qs, u"close"_qs} << open
                                  << rate115200 << bitBang << mixed << u"01011110"_qs;

    QTest::newRow("unplugged") << ready + QStringList{u"unplug"_qs} << u"nicht angeschlossen"_qs
                               << u"Baudrate: –"_qs << u"Bit-Modus: –"_qs << u"--------"_qs
                               << u"--------"_qs;
    QTest::newRow("write after unplug")
        << ready + QStringList{u"unplug"_qs, u"all1"_qs} << u"nicht angeschlossen"_qs
        << u"Baudrate: –"_qs << u"Bit-Modus: –"_qs << u"--------"_qs << u"--------"_qs;
    // Plugged back in, the module is in its power-on state and closed.
    QTest::newRow("replugged") << ready + QStringList{u"all1"_qs, u"unplug"_qs, u"replug"_qs}
                               << closed << rate9600 << off << allIn << u"11111111"_qs;
    QTest::newRow("replugged, opened again")
        << ready + QStringList{u"unplug"_qs, u"replug"_qs, u"close"_qs, u"open"_qs, dirs} << open
        << rate9600 << bitBang << mixed << u"01011110"_qs;
}

void tst_VirtualModuleView::followsSession() {
    QFETCH(QStringList, steps);
    ViewFixture f;
    for (const QString &step : steps) {
        perform(f.panel, step);
        if (QTest::currentTestFailed())
            return;
    }
    VirtualModulePanel *panel = f.view->modulePanel(0);
    QVERIFY(panel);
    QTEST(labelText(panel, u"state"_qs), "state");
    QTEST(labelText(panel, u"baudRate"_qs), "baudRate");
    QTEST(labelText(panel, u"bitMode"_qs), "bitMode");
    QTEST(shownDirections(panel), "directions");
    QTEST(shownLamps(panel), "lamps");
}

void tst_VirtualModuleView::linesInPanelOrder() {
    ViewFixture f;
    VirtualModulePanel *panel = f.view->modulePanel(0);
    QVERIFY(panel);
    const auto row = directionRow(*f.panel.form);
    // From D7 at the left to D0 at the right, in the view as in the panel.
    for (int line = 7; line > 0; --line) {
        const auto x = [&](const QString &prefix, int n) {
            QWidget *widget = panel->findChild<QWidget *>(prefix + lineName(n));
            return widget ? widget->mapTo(f.view.get(), QPoint(0, 0)).x() : -1;
        };
        QVERIFY(row[std::size_t(line)]->x() < row[std::size_t(line - 1)]->x());
        QVERIFY2(x(u"lamp_"_qs, line) < x(u"lamp_"_qs, line - 1), qPrintable(lineName(line)));
        QVERIFY2(x(u"direction_"_qs, line) < x(u"direction_"_qs, line - 1),
                 qPrintable(lineName(line)));
    }
}

void tst_VirtualModuleView::severalModules() {
    ViewFixture f(3);
    for (int index = 0; index < 3; ++index)
        QVERIFY(f.view->modulePanel(index));
    QVERIFY(!f.view->modulePanel(3));
    // With the first module pulled out, "öffnen" gets the second one.
    f.panel.driver.unplug(0);
    click(f.panel.form->but_open);
    QCOMPARE(labelText(f.view->modulePanel(0), u"state"_qs), u"nicht angeschlossen"_qs);
    QCOMPARE(labelText(f.view->modulePanel(1), u"state"_qs), u"geöffnet"_qs);
    QCOMPARE(labelText(f.view->modulePanel(2), u"state"_qs), u"geschlossen"_qs);
    perform(f.panel, u"dirs:EEEEEEEE"_qs);
    perform(f.panel, u"set:10000001"_qs);
    QCOMPARE(shownLamps(f.view->modulePanel(1)), u"10000001"_qs);
    QCOMPARE(shownLamps(f.view->modulePanel(2)), u"11111111"_qs);
    QCOMPARE(shownLamps(f.view->modulePanel(0)), u"--------"_qs);
    QCOMPARE(f.view->modulePanel(1)->title(), u"Modul 2"_qs);
}

void tst_VirtualModuleView::readOnly() {
    ViewFixture f;
    QCOMPARE(f.view->windowTitle(), u"Virtuelles Modul"_qs);
    QVERIFY(f.view->findChildren<QAbstractButton *>().isEmpty());
    for (QWidget *child : f.view->findChildren<QWidget *>())
        QVERIFY2(child->focusPolicy() == Qt::NoFocus, qPrintable(child->objectName()));
    // Clicking a lamp changes nothing.
    auto *lamp = f.view->modulePanel(0)->findChild<LineLamp *>(u"lamp_D0"_qs);
    QVERIFY(lamp);
    QTest::mouseClick(lamp, Qt::LeftButton);
    QVERIFY(lamp->isLit());
    QVERIFY(f.panel.driver.calls().empty());
}

void tst_VirtualModuleView::besideMainWindow() {
    ViewFixture f;
    const QRect main = f.panel.form->frameGeometry();
    const QRect view = f.view->frameGeometry();
    QVERIFY2(view.left() > main.right(),
             qPrintable(u"%1 vs %2"_qs.arg(view.left()).arg(main.right())));
    QCOMPARE(view.top(), main.top());
    QVERIFY(!f.view->testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(f.view->font(), f.panel.form->font());
}

void tst_VirtualModuleView::closingMainWindowEndsProgram() {
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    ViewFixture f;
    // The loop ends with 0 when the program quits by itself, with 1 when the guard runs out.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    QTimer::singleShot(0, f.panel.form.get(), [&f] { f.panel.form->close(); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!f.panel.form->isVisible());
    QVERIFY(!f.view->isVisible());
}

void tst_VirtualModuleView::closingViewKeepsPanel() {
    ViewFixture f;
    bool panelStillThere = false;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    QTimer::singleShot(0, f.view.get(), [&f] { f.view->close(); });
    // Well after the view has gone, the panel is still open; closing it then ends the loop.
    QTimer::singleShot(300, f.panel.form.get(), [&f, &panelStillThere] {
        panelStillThere = f.panel.form->isVisible();
        f.panel.form->close();
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(panelStillThere);
    QVERIFY(!f.view->isVisible());
}

QTEST_MAIN(tst_VirtualModuleView)
#include "tst_virtualmoduleview.moc"
