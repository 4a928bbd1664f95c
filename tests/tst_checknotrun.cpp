// SPDX-License-Identifier: MIT
// scripts/check-not-run.sh, which fails a leg of scripts/test.sh that left a test out for want
// of a tool its own parts of scripts/packages.txt provide: which messages of the configure
// step and of CTest's log it takes for a test not run, and which package it reads from them.

#include "toolrun.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Feeds the script made-up logs and compares the tests it names with those expected.
// initTestCase() finds the script and bash once, each row of check_data() gives a leg's parts, a
// log and the expected names, and check() runs the script on them through runTool(). The same log
// appears under different parts, which shows that the parts decide whether a skipped test counts.
class tst_CheckNotRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void check_data();
    void check();

private:
    QString m_script;
    QString m_bash;
};

// Without ORVANT_SOURCE_DIR the path would begin at /scripts, and the existence test normally
// fails. A missing script is a failure, but a missing bash only skips, and a skip here leaves out
// the whole suite.
void tst_CheckNotRun::initTestCase() {
    m_script = qEnvironmentVariable("ORVANT_SOURCE_DIR") + u"/scripts/check-not-run.sh"_s;
    QVERIFY2(QFile::exists(m_script), qPrintable(m_script));
    m_bash = findTool(u"bash"_s);
    if (m_bash.isEmpty())
        QSKIP("the check is a bash script");
}

void tst_CheckNotRun::check_data() {
    // The leg's parts, what it printed and CTest logged, and the tests the check names as not
    // run (the leg fails when there is one).
    QTest::addColumn<QString>("parts");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QStringList>("notRun");

    // Shared by three rows: it counts for a leg with the windows part and not for "run linux".
    const QString msi = u"-- windows_msi: not run (needs wixl, wixl-heat and msiinfo: Debian "
                        "packages wixl, msitools)\n"_s;
    QTest::newRow("configure: not run, the leg's package")
        << u"run windows"_s << msi << QStringList{u"windows_msi"_s};
    QTest::newRow("configure: not run, another leg's package")
        << u"run linux"_s << msi << QStringList();
    // No Debian package is named in this message, so there is nothing to hold against the leg.
    QTest::newRow("configure: not built for a target of the build")
        << u"run linux"_s << u"-- tst_x: not built (needs orvant_y, not in this build)\n"_s
        << QStringList();
    // gdb belongs to no part, as a later row has it, so only the second package can make this test
    // count. Reading just the first would miss it.
    QTest::newRow("configure: the second of two packages")
        << u"run linux"_s
        << u"-- tst_x: not built (needs a and b: Debian packages gdb, libumockdev-dev)\n"_s
        << QStringList{u"tst_x"_s};
    // The same with "and" in place of the comma: xdotool has to be split off from gdb to be
    // recognised.
    QTest::newRow("configure: packages joined by and")
        << u"windows"_s
        << u"-- windows_window: not run (needs Xvfb and xdotool: Debian packages gdb and "
           "xdotool)\n"_s
        << QStringList{u"windows_window"_s};

    // The test's name and the skipped function stand on different lines of CTest's log, and the
    // expected name joins them: "tst_desktopentry (tst_DesktopEntry::validate)".
    const QString desktopEntry =
        u"12/50 Test: tst_desktopentry\nCommand: \"tst_desktopentry\"\nOutput:\n"
        "SKIP   : tst_DesktopEntry::validate() desktop-file-validate is not installed (Debian "
        "package desktop-file-utils)\n   Loc: [tst_desktopentry.cpp(28)]\n"_s;
    QTest::newRow("test: skipped, the leg's package")
        << u"run linux"_s << desktopEntry
        << QStringList{u"tst_desktopentry (tst_DesktopEntry::validate)"_s};
    QTest::newRow("test: skipped, another leg's package")
        << u"run windows"_s << desktopEntry << QStringList();
    QTest::newRow("test: skipped, a package of no part")
        << u"run linux"_s
        << u"3/50 Test: tst_backtrace\nSKIP   : tst_Backtrace::inDebugger() gdb is not installed "
           "(Debian package gdb)\n"_s
        << QStringList();
    QTest::newRow("test: skipped, the leg's manual reader")
        << u"run linux"_s
        << u"3/50 Test: tst_manpage\nSKIP   : tst_ManPage::render() man is not installed "
           "(Debian package man-db)\n"_s
        << QStringList{u"tst_manpage (tst_ManPage::render)"_s};
    // The reason names no package, so this skip is not counted.
    QTest::newRow("test: skipped where it does not apply")
        << u"run linux wayland"_s
        << u"7/50 Test: tst_startup\nSKIP   : tst_Startup::windowsNamedAfterDesktopEntry() the "
           "app id is Wayland's\n"_s
        << QStringList();
    // A script has no test function, so its name stands alone. The package is also worded
    // differently here, as "Debian 12's package".
    QTest::newRow("CTest's skip of a script, a release's package")
        << u"run linux"_s
        << u"9/50 Test: code_format\nSkipped: the format check needs clang-format 14, which is "
           "not installed (Debian 12's package clang-format).\n"_s
        << QStringList{u"code_format"_s};
    // The log has windows_msi first and the desktop entry twice, while the expected list has the
    // desktop entry first and once. The order matters, because check() compares the lists item by
    // item.
    QTest::newRow("two tests, each named once")
        << u"run linux windows"_s << msi + desktopEntry + desktopEntry
        << QStringList{u"tst_desktopentry (tst_DesktopEntry::validate)"_s, u"windows_msi"_s};
    QTest::newRow("nothing left out")
        << u"run linux"_s << u"1/1 Test: tst_window\n"_s << QStringList();
}

void tst_CheckNotRun::check() {
    QFETCH(QString, parts);
    QFETCH(QString, log);
    QFETCH(QStringList, notRun);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    QFile file(directory.filePath(u"leg.log"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(log.toUtf8());
    file.close();
    // A log that is not there (a leg that stopped before its tests) is no error.
    const ToolRun run =
        runTool(m_bash, {m_script, parts, file.fileName(), directory.filePath(u"LastTest.log"_s)});
    // Exactly 0 or 1 is accepted, so a script that broke off with another code, or the -1 of a
    // failed run, shows up here with its output.
    QVERIFY2(run.exitCode == (notRun.isEmpty() ? 0 : 1), qPrintable(run.report()));
    QStringList named;
    static const QRegularExpression line(u"^check-not-run.sh: (.+) was not run, although "_s);
    for (const QString &text : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(text);
        // Each non-empty line on stdout must be such a message; any other text fails the row
        // instead of being passed over.
        QVERIFY2(match.hasMatch(), qPrintable(text));
        named.append(match.captured(1));
    }
    QCOMPARE(named, notRun);
}

QTEST_GUILESS_MAIN(tst_CheckNotRun)
#include "tst_checknotrun.moc"
