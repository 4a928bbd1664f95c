// SPDX-License-Identifier: MIT
// The program started where no display answers (a terminal without a desktop session, a
// variable that names a display that has gone): one line on stderr says so and the program
// ends with exit code 1, before Qt would abort with a core dump.

#include "toolrun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The path is read from the environment at run time, so an unset variable gives an empty string,
// which initTestCase turns into a skip.
QString program() {
    return qEnvironmentVariable("ORVANT_PANEL_BINARY");
}

// An X display number with no server behind it on this machine.
QString freeDisplay() {
    // A number counts as free only when both its socket and its lock file are absent: with a
    // socket for 97 and nothing for 98, the result is ":98".
    for (int number = 97; number < 200; ++number) {
        if (!QFileInfo::exists(u"/tmp/.X11-unix/X%1"_s.arg(number)) &&
            !QFileInfo::exists(u"/tmp/.X%1-lock"_s.arg(number)))
            return u":%1"_s.arg(number);
    }
    return u":199"_s;
}

} // namespace

// Each run gets an environment built for it, so the display variables of the session that runs the
// tests do not decide the outcome.
class tst_NoDisplay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void oneLineAndExitCode1_data();
    void oneLineAndExitCode1();
    void helpNeedsNoDisplay();

private:
    // Serves as XDG_RUNTIME_DIR, where a Wayland client looks up a relative display name, so
    // "wayland-gone" finds no socket there.
    QTemporaryDir m_runtime;
};

// Qt Test calls this before the first test, and a skip or failure here keeps the others from
// running.
void tst_NoDisplay::initTestCase() {
    if (program().isEmpty())
        QSKIP("ORVANT_PANEL_BINARY is not set: run through ctest");
    QVERIFY(m_runtime.isValid());
}

void tst_NoDisplay::oneLineAndExitCode1_data() {
    // The environment's display variables ("-" unset, "runtime" the test's empty runtime
    // folder), the platform asked for, and what the line says.
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platformVariable");
    QTest::addColumn<QString>("says");
    const QString display = freeDisplay();
    QTest::newRow("neither set") << u"-"_s << u"-"_s << QStringList() << u"-"_s
                                 << u"DISPLAY is not set and WAYLAND_DISPLAY is not set"_s;
    QTest::newRow("Wayland display names nothing, no X")
        << u"-"_s << u"wayland-gone"_s << QStringList() << u"-"_s
        << u"DISPLAY is not set and no Wayland compositor answers on wayland-gone"_s;
    QTest::newRow("X display gone") << display << u"-"_s << QStringList() << u"-"_s
                                    << u"no X server answers on display %1 and WAYLAND_DISPLAY "
                                       "is not set"_s.arg(display);
    // The X display is gone here too, but the platform is named, so the line speaks of Wayland
    // alone.
    QTest::newRow("-platform wayland, compositor gone")
        << display << u"wayland-gone"_s << QStringList{u"-platform"_s, u"wayland"_s} << u"-"_s
        << u"no Wayland compositor answers on wayland-gone"_s;
    QTest::newRow("QT_QPA_PLATFORM=xcb, no X")
        << u"-"_s << u"-"_s << QStringList() << u"xcb"_s << u"DISPLAY is not set"_s;
    // DISPLAY is unset, so the display number in the message can only come from the -display
    // argument.
    QTest::newRow("-display of a server gone")
        << u"-"_s << u"-"_s << QStringList{u"-platform"_s, u"xcb"_s, u"-display"_s, display}
        << u"-"_s << u"no X server answers on display %1"_s.arg(display);
}

void tst_NoDisplay::oneLineAndExitCode1() {
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QStringList, arguments);
    QFETCH(QString, platformVariable);
    QFETCH(QString, says);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
    const std::pair<QString, QString> variables[] = {{u"DISPLAY"_s, display},
                                                     {u"WAYLAND_DISPLAY"_s, waylandDisplay},
                                                     {u"QT_QPA_PLATFORM"_s, platformVariable}};
    for (const auto &[name, value] : variables) {
        // A removed variable differs from one set to an empty text, and the rows marked "-" need
        // it to be absent.
        if (value == u"-")
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    // A Wayland client prefers an inherited connection in WAYLAND_SOCKET to WAYLAND_DISPLAY, which
    // would bypass the name under test.
    environment.remove(u"WAYLAND_SOCKET"_s);
    const ToolRun run = runTool(program(), arguments, 30000, environment);
    QCOMPARE(run.exitCode, 1);
    // The whole of stderr is compared, so an extra line from Qt's platform loading would fail the
    // test as well.
    QCOMPARE(run.err, u"orvant-panel: no display to show the window on: %1; start the panel in a "
                      "desktop session.\n"_s.arg(says));
    QCOMPARE(run.out, QString());
}

void tst_NoDisplay::helpNeedsNoDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    // The run asks for the version: it must end with 0 although all three variables that could
    // name a display or platform are gone.
    const ToolRun run = runTool(program(), {u"--version"_s}, 30000, environment);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith(u"orvant-panel "_s), qPrintable(run.report()));
}

// The test runs on a QCoreApplication, so it needs no display itself.
QTEST_GUILESS_MAIN(tst_NoDisplay)
#include "tst_nodisplay.moc"
