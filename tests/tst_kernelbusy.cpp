// SPDX-License-Identifier: MIT
// "öffnen" and the module check while the kernel holds the module, as it does while it probes
// its serial driver for another program's give-back: the emulated FT232R keeps every request
// to its node waiting. The window answers within its bound with one line and tool tip, the
// late open is undone, and once the kernel lets go the module opens (the test runs under
// umockdev-wrapper).

#include "driver/libftdi/libftdidriver.h"
#include "emulatedft232r.h"
#include "main/tfrm_main.h"
#include "modulecheck.h"
#include "testsupport.h"
#include "toldproblems.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextStream>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Longer than the bound of the step that it holds (UsbWaitMs) with a margin, shorter than the
// kernel's probe of a stopped chip (about 10 s).
constexpr std::chrono::milliseconds Hold = 6000ms;
// What the window may take at most: the bound of the step it is refused in and the work
// before it, with a margin for a busy machine that is a fraction of the hold.
constexpr qint64 BoundMs = LibftdiDriver::UsbWaitMs + 900;

const QString Line =
    u"the USB modules did not answer within 2.5 s: the kernel holds a module while it binds its "
    "serial driver (ftdi_sio) to it, perhaps for another program"_s;

} // namespace

class tst_KernelBusy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void openWhileHeld();
    void moduleCheckWhileHeld();

private:
    std::unique_ptr<EmulatedFt232r> m_device;
};

void tst_KernelBusy::initTestCase() {
    setUpTestApplication();
    ORVANT_SKIP_WITHOUT_EMULATED_FT232R();
}

void tst_KernelBusy::init() {
    ORVANT_PLUG_IN_EMULATED_FT232R(m_device);
}

void tst_KernelBusy::cleanup() {
    m_device.reset();
}

void tst_KernelBusy::openWhileHeld() {
    LibftdiDriver driver(m_device->serialPortRoots());
    ToldProblems told(driver);
    TFRM_Main window(told.driver);
    showWindow(window);
    m_device->holdInKernel(Hold);
    QElapsedTimer timer;
    timer.start();
    click(window.but_open);
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed < BoundMs, qPrintable(u"öffnen took %1 ms"_s.arg(elapsed)));
    QCOMPARE(window.ED_state->text(), u"geschlossen"_s);
    QCOMPARE(window.ED_state->toolTip(),
             u"Die USB-Module antworten gerade nicht: der Kernel hält ein Modul, während er ihm "
             "seinen seriellen Treiber (ftdi_sio) zuordnet, vielleicht für ein anderes "
             "Programm; in einigen Sekunden erneut „öffnen“ drücken."_s);
    QVERIFY2(
        told.toldOnce(QRegularExpression(u"^orvant-panel: "_s + QRegularExpression::escape(Line) +
                                         u"; press \"öffnen\" again in a few seconds\\.$"_s)),
        qPrintable(told.lines.join(u'\n')));
    // Pressed again while the kernel still holds it: refused at once, the late open still
    // waiting.
    timer.start();
    click(window.but_open);
    QVERIFY2(timer.elapsed() < BoundMs, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(window.ED_state->text(), u"geschlossen"_s);

    // Once the kernel has let go, the late open has been undone: the serial driver has the
    // interface, and "öffnen" takes it.
    QTRY_VERIFY_WITH_TIMEOUT(!driver.givingBack(0ms) && !m_device->isClaimed() &&
                                 m_device->boundDriver() == u"ftdi_sio"_s,
                             int(Hold.count()) + 5000);
    click(window.but_open);
    QVERIFY2(window.ED_state->text() == u"geöffnet"_s, qPrintable(window.ED_state->toolTip()));
    click(window.BUT_discon);
    QCOMPARE(m_device->boundDriver(), u"ftdi_sio"_s);
}

void tst_KernelBusy::moduleCheckWhileHeld() {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    ModuleCheck check(outStream, errStream, m_device->serialPortRoots());
    m_device->holdInKernel(Hold);
    QElapsedTimer timer;
    timer.start();
    const int exitCode = check.run(0);
    const qint64 elapsed = timer.elapsed();
    outStream.flush();
    QCOMPARE(exitCode, int(ModuleCheck::NoModule));
    QVERIFY2(elapsed < BoundMs, qPrintable(u"the check took %1 ms"_s.arg(elapsed)));
    QVERIFY2(err.contains(Line + u"; run the check again in a few seconds."_s), qPrintable(err));
}

QTEST_MAIN(tst_KernelBusy)
#include "tst_kernelbusy.moc"
