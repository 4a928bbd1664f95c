// SPDX-License-Identifier: MIT
// The include rules of tests/includerules.txt as tests/includerules.cmake (the check
// include_rules) holds a tree to them: each row a tree of a few files, made with FakeTree, in
// which one file includes one thing, and whether the check refuses it, naming the file and
// the include.

#include "faketree.h"
#include "toolrun.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_IncludeRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void oneInclude_data();
    void oneInclude();
    void unreadableRule();

private:
    ToolRun check(const FakeTree &tree, const QString &rules) const;

    QString m_source;
    QString m_cmake;
};

void tst_IncludeRules::initTestCase() {
    m_source = qEnvironmentVariable("ORVANT_SOURCE_DIR");
    m_cmake = qEnvironmentVariable("ORVANT_CMAKE_COMMAND");
    if (m_source.isEmpty() || m_cmake.isEmpty())
        QSKIP("ORVANT_SOURCE_DIR and ORVANT_CMAKE_COMMAND are not set: run through ctest");
}

ToolRun tst_IncludeRules::check(const FakeTree &tree, const QString &rules) const {
    return runTool(m_cmake,
                   {u"-DSOURCE_DIR="_s + tree.absolute(u"."_s), u"-DRULES="_s + rules,
                    u"-DMINIMUM_FILES=1"_s, u"-P"_s, m_source + u"/tests/includerules.cmake"_s});
}

void tst_IncludeRules::oneInclude_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("include");
    // Other files of the tree, which the include may name.
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<bool>("refused");

    const QStringList window{u"main/tfrm_main.h=#pragma once"_s};
    const QStringList sysfs{u"driver/libftdi/usbsysfs.h=#pragma once"_s};
    const QStringList simulated{u"driver/simulated/simulateddriver.h=#pragma once"_s};
    const QStringList support{u"tests/support/testsupport.h=#pragma once"_s};
    const QStringList chip{u"tests/fakes/emulatedft232r.h=#pragma once"_s};

    // The layers, and a backend that names another.
    QTest::newRow("driver/ includes the window")
        << u"driver/tracingdriver.cpp"_s << u"\"main/tfrm_main.h\""_s << window << true;
    QTest::newRow("the view includes the window")
        << u"moduleview/linelamp.cpp"_s << u"\"main/tfrm_main.h\""_s << window << true;
    QTest::newRow("the start-up includes the window")
        << u"app/panelstartup.cpp"_s << u"\"main/tfrm_main.h\""_s << window << false;
    QTest::newRow("a tool includes the window")
        << u"tools/screenshots.cpp"_s << u"\"main/tfrm_main.h\""_s << window << false;
    QTest::newRow("one backend includes another")
        << u"driver/simulated/simulateddriver.cpp"_s << u"\"driver/libftdi/usbsysfs.h\""_s << sysfs
        << true;
    // Found beside the including file: driver/simulated/simulateddriver.h.
    QTest::newRow("what the backends share includes a backend, from beside it")
        << u"driver/drivercall.cpp"_s << u"\"simulated/simulateddriver.h\""_s << simulated << true;
    QTest::newRow("a tool includes a backend")
        << u"tools/modulecheck/modulecheck.cpp"_s << u"\"driver/libftdi/usbsysfs.h\""_s << sysfs
        << false;

    // Libraries behind their backend.
    QTest::newRow("the Driver interface includes libftdi")
        << u"driver/driver.h"_s << u"<ftdi.h>"_s << QStringList{} << true;
    QTest::newRow("the Driver interface includes QLibrary")
        << u"driver/driver.h"_s << u"<QLibrary>"_s << QStringList{} << true;
    QTest::newRow("the libftdi backend's header includes libusb")
        << u"driver/libftdi/libftdidriver.h"_s << u"<libusb.h>"_s << QStringList{} << true;
    QTest::newRow("the libftdi backend's source includes libftdi")
        << u"driver/libftdi/libftdidriver.cpp"_s << u"<ftdi.h>"_s << QStringList{} << false;
    QTest::newRow("the start-up includes libusb")
        << u"app/backends.cpp"_s << u"<libusb-1.0/libusb.h>"_s << QStringList{} << true;
    QTest::newRow("the d2xx backend's header includes QLibrary")
        << u"driver/d2xx/d2xxdriver.h"_s << u"<QLibrary>"_s << QStringList{} << false;
    QTest::newRow("the simulated backend includes QLibrary")
        << u"driver/simulated/simulateddriver.cpp"_s << u"<QtCore/QLibrary>"_s << QStringList{}
        << true;
    QTest::newRow("the vendor's own header")
        << u"driver/d2xx/d2xxapi.h"_s << u"\"ftd2xx.h\""_s << QStringList{} << true;
    QTest::newRow("a test includes libftdi")
        << u"tests/tst_what.cpp"_s << u"<ftdi.h>"_s << QStringList{} << false;

    // The shipped programs and the tests; a header of the tests found by its name.
    QTest::newRow("the start-up includes a test helper, by its name")
        << u"app/panelstartup.cpp"_s << u"\"testsupport.h\""_s << support << true;
    QTest::newRow("a tool includes Qt Test")
        << u"tools/orvantio/iorun.cpp"_s << u"<QTest>"_s << QStringList{} << true;
    QTest::newRow("the window includes QSignalSpy")
        << u"main/tfrm_main.cpp"_s << u"<QSignalSpy>"_s << QStringList{} << true;
    QTest::newRow("a fake includes a test helper")
        << u"tests/fakes/ft232rchip.cpp"_s << u"\"testsupport.h\""_s << support << true;
    QTest::newRow("the shared helpers include the emulated chip")
        << u"tests/support/remotepanel.cpp"_s << u"\"emulatedft232r.h\""_s << chip << true;
    QTest::newRow("a test includes the emulated chip")
        << u"tests/tst_what.cpp"_s << u"\"emulatedft232r.h\""_s << chip << false;
    // Neither beside the file, nor from the top, nor one header of that name: as written.
    QTest::newRow("a name that two headers share")
        << u"app/panelstartup.cpp"_s << u"\"testsupport.h\""_s
        << support + QStringList{u"tools/testsupport.h=#pragma once"_s} << false;
}

void tst_IncludeRules::oneInclude() {
    QFETCH(QString, file);
    QFETCH(QString, include);
    QFETCH(QStringList, others);
    QFETCH(bool, refused);

    const FakeTree tree(others + QStringList{file + u"=#include "_s + include});
    QVERIFY(tree.isValid());
    const ToolRun run = check(tree, m_source + u"/tests/includerules.txt"_s);
    QVERIFY2(run.exitCode == (refused ? 1 : 0), qPrintable(run.report()));
    if (refused) {
        QVERIFY2(run.err.contains(file + u": #include "_s + include), qPrintable(run.report()));
    }
}

void tst_IncludeRules::unreadableRule() {
    // A line with files and includes but no reason is refused as a whole, not taken for a rule
    // that never applies.
    const FakeTree tree({u"rules.txt=^driver/ ^main"_s, u"driver/driver.h=#pragma once"_s});
    QVERIFY(tree.isValid());
    const ToolRun run = check(tree, tree.absolute(u"rules.txt"_s));
    QVERIFY2(run.exitCode == 1, qPrintable(run.report()));
    QVERIFY2(run.err.contains(u"not a rule"_s), qPrintable(run.report()));
}

QTEST_GUILESS_MAIN(tst_IncludeRules)
#include "tst_includerules.moc"
