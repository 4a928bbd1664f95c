// SPDX-License-Identifier: MIT
// The module check program on the simulated backend, as someone without hardware runs it: the
// verdicts on the faults --fault gives the simulated module, a module that stops answering,
// and the errors of --driver and --fault.

#include "toolrun.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The check run to its end, its lines ending in a line feed on every system (Windows ends
// the console's lines in CR LF).
ToolRun check(const QStringList &arguments) {
    ToolRun run = runTool(QString::fromUtf8(ORVANT_MODULE_CHECK),
                          QStringList{u"--driver"_s, u"simulated"_s} + arguments, 60000);
    run.out.remove(u'\r');
    run.err.remove(u'\r');
    return run;
}

} // namespace

class tst_ModuleCheckSimulated : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void soundModule();
    void faults_data();
    void faults();
    void moduleStopsAnswering();
    void badFault_data();
    void badFault();
};

void tst_ModuleCheckSimulated::soundModule() {
    const ToolRun run = check({});
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    QCOMPARE(run.err, QString());
    QVERIFY2(run.out.contains(u"Module check of orvant-panel " ORVANT_PANEL_VERSION
                              " on its simulated backend"_s),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(
                 QRegularExpression(u"^  0 +- +SIM00001 +ORVANT virtual module +<- checked$"_s,
                                    QRegularExpression::MultilineOption)),
             qPrintable(run.out));
    QVERIFY(run.out.endsWith(u"Result: PASS, every row holds.\n"_s));
}

void tst_ModuleCheckSimulated::faults_data() {
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("D3 stuck at 0") << QStringList{u"D3=0"_s} << QStringList{u"D3 stuck at 0"_s};
    QTest::newRow("D0 stuck at 1") << QStringList{u"d0=1"_s} << QStringList{u"D0 stuck at 1"_s};
    QTest::newRow("D1 and D6 shorted")
        << QStringList{u"D1+D6"_s} << QStringList{u"D6 shorted to D1"_s, u"D1 shorted to D6"_s};
    QTest::newRow("two faults at once")
        << QStringList{u"D7=1"_s, u"D2+D4"_s}
        << QStringList{u"D7 stuck at 1"_s, u"D4 shorted to D2"_s, u"D2 shorted to D4"_s};
}

void tst_ModuleCheckSimulated::faults() {
    QFETCH(QStringList, faults);
    QFETCH(QStringList, named);
    QStringList arguments;
    for (const QString &fault : faults)
        arguments << u"--fault"_s << fault;
    const ToolRun run = check(arguments);
    QVERIFY2(run.exitCode == 1, qPrintable(run.report()));
    QCOMPARE(faultsNamed(run.out), named);
    // The module is still left as freshly plugged.
    QVERIFY2(run.out.contains(
                 QRegularExpression(u"^  mode reset +ok$"_s, QRegularExpression::MultilineOption)),
             qPrintable(run.out));
}

void tst_ModuleCheckSimulated::moduleStopsAnswering() {
    // The first call on the open module waits its 0.9 s in vain: one verdict says so, no
    // other row is tried (each would wait as long); one leaving request finds the module still
    // silent, and the module is only closed.
    const ToolRun run = check({u"--fault"_s, u"stops"_s});
    QVERIFY2(run.exitCode == 1, qPrintable(run.report()));
    const QStringList named = faultsNamed(run.out);
    QCOMPARE(named.size(), 1);
    QVERIFY2(named.constFirst().startsWith(u"300 baud: FT_IO_ERROR (4)"_s), qPrintable(run.out));
    QVERIFY2(named.constFirst().endsWith(
                 u"no answer in 0.9 s, the module has stopped answering; the check ends here"_s),
             qPrintable(run.out));
    for (const QString &left :
         {u"600 baud"_s, u"All eight lines outputs"_s, u"All eight lines inputs"_s})
        QVERIFY2(!run.out.contains(left), qPrintable(run.out));
    for (const QString &row : {u"outputs left at 0"_s, u"mode reset"_s})
        QVERIFY2(run.out.contains(QRegularExpression(
                     u"^  "_s + row + u" +not done: the module has stopped answering$"_s,
                     QRegularExpression::MultilineOption)),
                 qPrintable(run.out));
    QVERIFY2(run.out.contains(
                 QRegularExpression(u"^  close +ok$"_s, QRegularExpression::MultilineOption)),
             qPrintable(run.out));
}

void tst_ModuleCheckSimulated::badFault_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    const QString wanted = u": give Dn=0, Dn=1, Dn+Dm (two lines) or stops."_s;
    QTest::newRow("line D8") << QStringList{u"--fault"_s, u"D8=0"_s}
                             << u"Bad value 'D8=0' for --fault"_s + wanted;
    QTest::newRow("a line shorted to itself")
        << QStringList{u"--fault"_s, u"D2+D2"_s} << u"Bad value 'D2+D2' for --fault"_s + wanted;
    QTest::newRow("unknown driver")
        << QStringList{u"--driver"_s, u"usb"_s}
        << u"Unknown driver 'usb': choose simulated, libftdi or d2xx."_s;
    QTest::newRow("fault on another driver")
        << QStringList{u"--driver"_s, u"libftdi"_s, u"--fault"_s, u"D1=0"_s}
        << u"--fault applies to --driver simulated only."_s;
}

void tst_ModuleCheckSimulated::badFault() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const ToolRun run = check(arguments);
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err,
             u"orvant-module-check: "_s + error + u"\nTry 'orvant-module-check --help'.\n"_s);
}

QTEST_GUILESS_MAIN(tst_ModuleCheckSimulated)
#include "tst_modulechecksimulated.moc"
