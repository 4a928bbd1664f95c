// SPDX-License-Identifier: MIT
// The panel as it comes up: the main window in front with the keyboard on its first control,
// with the window "Virtuelles Modul" or without it, and no control of the main window hidden
// by the view. Runs on whatever platform it is started on: offscreen in the suite, on an X
// server (with a window manager and without) and on Weston, Mutter and KWin through
// tests/desktopsession.sh.
//
// Where tests/desktopsession.sh names, in ORVANT_TEST_INPUT_DISPLAY, the X server whose input
// reaches the windows (Xvfb itself, or the one the compositor runs nested in), keys and clicks are
// real input there, sent with xdotool and delivered by the window system to whichever window
// it gives them to. Otherwise they go to the window that the platform says has the keyboard.

#include "testsupport.h"

#include "app/panelstartup.h"
#include "moduleview/virtualmoduleview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>
#include <QWindow>

#include <cstring>
#include <functional>
#include <numeric>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The panel on `modules` simulated modules, or, for -1, on the platform's default backend:
// real modules, no view. Starting either calls no driver function.
PanelOptions panelOptions(int modules) {
    PanelOptions options;
    if (modules >= 0) {
        options.driver = findBackend(u"simulated");
        options.modules = modules;
    }
    return options;
}

constexpr int Hardware = -1;

bool onWayland() {
    return QGuiApplication::platformName() == u"wayland"_s;
}

bool onOffscreen() {
    return QGuiApplication::platformName() == u"offscreen"_s;
}

// Keys and clicks as the window system delivers them.
class DesktopInput {
public:
    DesktopInput()
        : m_display(qEnvironmentVariable("ORVANT_TEST_INPUT_DISPLAY"))
        , m_xdotool(QStandardPaths::findExecutable(u"xdotool"_s)) {}

    // Real input from an X server, rather than events handed to the platform by the test.
    bool isReal() const { return !m_display.isEmpty() && !m_xdotool.isEmpty(); }

    QString run(const QStringList &arguments) const {
        QProcess xdotool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, m_display);
        xdotool.setProcessEnvironment(environment);
        xdotool.start(m_xdotool, arguments);
        if (!xdotool.waitForFinished(10000) || xdotool.exitCode() != 0)
            return u"xdotool %1: %2"_s.arg(arguments.join(u' '),
                                           QString::fromLocal8Bit(xdotool.readAllStandardError()));
        return {};
    }

    // key: an X key name ("Return", "Tab").
    QString press(const QString &key, Qt::Key qtKey) const {
        if (isReal())
            return run({u"key"_s, key});
        QWindow *focus = QGuiApplication::focusWindow();
        if (!focus)
            return u"no window has the keyboard"_s;
        QTest::keyClick(focus, qtKey);
        return {};
    }

    // A left click at `at` in `target` (its middle if not given), a control of a window whose
    // client area begins at `origin` on the screen. As a user does, the pointer comes to rest
    // on the control before the button goes down.
    QString click(QWidget *target, QPoint origin, std::optional<QPoint> at = {}) const {
        QWidget *window = target->window();
        const QPoint local = target->mapTo(window, at.value_or(target->rect().center()));
        if (!isReal()) {
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, local);
            return {};
        }
        // From outside the screen's windows: Weston, nested in X, takes the pointer's place
        // anew from X as it comes in, and follows it from there by its moves; it tells the
        // window under it with the next move, which a hand always makes.
        const QPoint global = origin + local;
        QString problem =
            run({u"mousemove"_s, u"1023"_s, u"799"_s, u"mousemove"_s, QString::number(global.x()),
                 QString::number(global.y()), u"mousemove_relative"_s, u"1"_s, u"0"_s,
                 u"mousemove_relative"_s, u"--"_s, u"-1"_s, u"0"_s});
        if (!problem.isEmpty())
            return problem;
        // A nested compositor on a busy machine may take its pointer's place from X only with
        // a later move: as a hand does when the control does not light up, the pointer is
        // nudged again, in place, until the window says it is on the control.
        for (int nudge = 0; !target->underMouse(); ++nudge) {
            if (QTest::qWaitFor([target] { return target->underMouse(); }, 1500))
                break;
            if (nudge == 10)
                return u"the pointer did not reach "_s + target->objectName();
            problem = run({u"mousemove_relative"_s, u"1"_s, u"0"_s, u"mousemove_relative"_s,
                           u"--"_s, u"-1"_s, u"0"_s});
            if (!problem.isEmpty())
                return problem;
        }
        return run({u"click"_s, u"1"_s});
    }

    // Moves the pointer where no window of the panel is, so that neither a cursor nor a hover
    // shows on them: out of the screen's windows at the bottom right of the X screen, below
    // Weston's output, and from there into the top right corner, on Weston's panel.
    QString movePointerAway() const {
        if (!isReal())
            return {};
        return run({u"mousemove"_s, u"1023"_s, u"799"_s, u"mousemove"_s, u"1023"_s, u"0"_s});
    }

private:
    QString m_display;
    QString m_xdotool;
};

// What the screen shows, where the platform can say: on Wayland from the X server that the
// compositor shows its output on (tests/desktopsession.sh), through screen_grab beside the
// test; on X11 from the root window. Null elsewhere.
QImage screenshot(QString *problem) {
    if (onWayland()) {
        const QString display = qEnvironmentVariable("ORVANT_TEST_INPUT_DISPLAY");
        if (display.isEmpty()) {
            *problem = u"no X server shows the compositor's output (ORVANT_TEST_INPUT_DISPLAY)"_s;
            return {};
        }
        const QString grabber = QCoreApplication::applicationDirPath() + u"/screen_grab"_s;
        QTemporaryDir folder;
        const QString file = folder.filePath(u"screen.png"_s);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, display);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        process.setProcessEnvironment(environment);
        process.start(grabber, {file});
        if (!process.waitForFinished(10000) || process.exitCode() != 0) {
            *problem = u"%1 failed: %2"_s.arg(
                grabber, QString::fromLocal8Bit(process.readAllStandardError()));
            return {};
        }
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }
    if (QGuiApplication::platformName() == u"xcb"_s)
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);
    *problem = u"no screenshot on platform "_s + QGuiApplication::platformName();
    return {};
}

// Where the whole of `picture` stands in `screen`, pixel for pixel; nullopt when no part of
// the screen shows it uncovered. Each place is tried first on the picture's busiest row, so
// that the plain background it shares with other windows matches nowhere for long.
std::optional<QPoint> findPicture(const QImage &screen, const QImage &picture) {
    const int width = picture.width();
    const int height = picture.height();
    const auto rowBytes = size_t(width) * 4;
    int anchor = 0;
    int mostChanges = -1;
    for (int row = 0; row < height; ++row) {
        const auto *pixels = reinterpret_cast<const QRgb *>(picture.constScanLine(row));
        const auto changes = std::inner_product(pixels, pixels + width - 1, pixels + 1, 0,
                                                std::plus<>(), std::not_equal_to<>());
        if (changes > mostChanges) {
            mostChanges = changes;
            anchor = row;
        }
    }
    const auto matches = [&](int left, int top, int row) {
        return std::memcmp(screen.constScanLine(top + row) + qsizetype(left) * 4,
                           picture.constScanLine(row), rowBytes) == 0;
    };
    for (int top = 0; top + height <= screen.height(); ++top) {
        for (int left = 0; left + width <= screen.width(); ++left) {
            if (!matches(left, top, anchor))
                continue;
            int row = 0;
            while (row < height && matches(left, top, row))
                ++row;
            if (row == height)
                return QPoint(left, top);
        }
    }
    return std::nullopt;
}

// A window's client area (or a control's area) as it paints itself, to look for on the screen.
QImage pictureOf(QWidget &window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Finds where the screen shows the whole client area of `window`, uncovered, once its last
// frame has reached the screen, and leaves it in *where. Returns what went wrong, or an empty
// string; a screen without the window is kept in the test's folder as tst_startup-screen.png.
QString locateOnScreen(QWidget &window, const DesktopInput &input, QPoint *where) {
    if (const QString moved = input.movePointerAway(); !moved.isEmpty())
        return moved;
    QImage screen;
    std::optional<QPoint> found;
    QString problem;
    QElapsedTimer timer;
    timer.start();
    do {
        screen = screenshot(&problem);
        if (screen.isNull())
            break;
        // The window as it paints itself now, to match what it last put on the screen.
        found = findPicture(screen, pictureOf(window));
        if (found) {
            *where = *found;
            return {};
        }
        QTest::qWait(100);
    } while (timer.elapsed() < 5000);
    if (screen.isNull())
        return problem;
    screen.save(u"tst_startup-screen.png"_s);
    return u"the main window is not on the screen whole (tst_startup-screen.png)"_s;
}

// Shows the panel as the program does and waits until the main window is on screen and active.
// Returns what went wrong, or an empty string. (Qt's wayland plugin does not say that it
// reports activation, so qWaitForWindowActive() would only wait for the window to be shown;
// the window system's word is waited for here.)
QString showPanel(PanelStartup &panel) {
    panel.show();
    if (!QTest::qWaitForWindowExposed(panel.window()))
        return u"the main window is not shown"_s;
    if (VirtualModuleView *view = panel.moduleView(); view && !QTest::qWaitForWindowExposed(view))
        return u"the view is not shown"_s;
    if (!QTest::qWaitFor(
            [&panel] { return QApplication::activeWindow() == panel.topLevelWindow(); }, 5000)) {
        QWidget *active = QApplication::activeWindow();
        return u"the active window is "_s + (active ? active->objectName() : u"none"_s);
    }
    return {};
}

} // namespace

class tst_Startup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void mainWindowActiveAtStart_data();
    void mainWindowActiveAtStart();
    void returnAtStartPressesSearch_data();
    void returnAtStartPressesSearch();
    void viewHidesNoControl_data();
    void viewHidesNoControl();
    void operationsByKeyboardAndPointer();
    void windowsNamedAfterDesktopEntry();
    void noEglForSoftwareDrawnWindows();
};

void tst_Startup::initTestCase() {
    setUpTestApplication();
    qInfo("platform %s, %s input", qPrintable(QGuiApplication::platformName()),
          DesktopInput().isReal() ? "real X" : "platform");
}

void tst_Startup::mainWindowActiveAtStart_data() {
    QTest::addColumn<int>("modules");
    QTest::addColumn<bool>("withView");
    QTest::newRow("simulated, one module") << 1 << true;
    QTest::newRow("simulated, no module") << 0 << true;
    QTest::newRow("simulated, sixteen modules") << 16 << true;
    QTest::newRow("hardware backend") << Hardware << false;
}

void tst_Startup::mainWindowActiveAtStart() {
    QFETCH(int, modules);
    QFETCH(bool, withView);
    PanelStartup panel(panelOptions(modules));
    QVERIFY2(panel.isValid(), qPrintable(panel.error()));
    QCOMPARE(panel.moduleView() != nullptr, withView);
    const QString shown = showPanel(panel);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QCOMPARE(QGuiApplication::focusWindow(), panel.topLevelWindow()->windowHandle());
    // The first control of the tab order has the focus.
    QCOMPARE(QApplication::focusWidget(), panel.window()->but_search);
}

void tst_Startup::returnAtStartPressesSearch_data() {
    QTest::addColumn<int>("modules");
    QTest::newRow("with the view") << 1;
    QTest::newRow("without the view") << Hardware;
}

void tst_Startup::returnAtStartPressesSearch() {
    QFETCH(int, modules);
    PanelStartup panel(panelOptions(modules));
    const QString shown = showPanel(panel);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    const DesktopInput input;
    const QString problem = input.press(u"Return"_s, Qt::Key_Return);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The count: "1" from the simulated module, whatever the machine has from the hardware.
    QTRY_VERIFY(panel.window()->ED_count->text() != u"Anzahl"_s);
    if (panel.simulatedDriver())
        QCOMPARE(panel.window()->ED_count->text(), u"1"_s);
}

void tst_Startup::viewHidesNoControl_data() {
    QTest::addColumn<int>("modules");
    QTest::newRow("one module") << 1;
    QTest::newRow("sixteen modules") << 16;
}

void tst_Startup::viewHidesNoControl() {
    QFETCH(int, modules);
    PanelStartup panel(panelOptions(modules));
    const QString shown = showPanel(panel);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    TFRM_Main &form = *panel.window();
    VirtualModuleView &view = *panel.moduleView();
    if (onOffscreen()) {
        // Nothing draws the windows on one screen here: their places must not overlap.
        QVERIFY2(
            !form.frameGeometry().intersects(view.frameGeometry()),
            qPrintable(u"main window %1, view %2"_s.arg(QDebug::toString(form.frameGeometry()),
                                                        QDebug::toString(view.frameGeometry()))));
        return;
    }
    QPoint found;
    const QString problem = locateOnScreen(form, DesktopInput(), &found);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    if (!onWayland())
        QCOMPARE(found, form.mapToGlobal(QPoint(0, 0)));
    // Where the view shares the main window's window (Wayland), that window is on the screen
    // whole: the view's states and lamps, as far as the screen leaves room, beside the controls.
    if (QWidget *shared = panel.topLevelWindow(); shared != &form) {
        const QString whole = locateOnScreen(*shared, DesktopInput(), &found);
        QVERIFY2(whole.isEmpty(), qPrintable(whole));
    }
}

void tst_Startup::operationsByKeyboardAndPointer() {
    PanelStartup panel(panelOptions(1));
    const QString shown = showPanel(panel);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    TFRM_Main &form = *panel.window();
    const DesktopInput input;
    // Where the main window's client area is on the screen: the platform knows it on X11, on
    // Wayland only the screen does.
    QPoint origin = form.mapToGlobal(QPoint(0, 0));
    if (onWayland() && input.isReal()) {
        const QString problem = locateOnScreen(form, input, &origin);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    QString problem = input.press(u"Return"_s, Qt::Key_Return);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_COMPARE(form.ED_count->text(), u"1"_s);
    problem = input.press(u"Tab"_s, Qt::Key_Tab);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_COMPARE(QApplication::focusWidget(), form.but_open);
    problem = input.press(u"Return"_s, Qt::Key_Return);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_COMPARE(form.ED_state->text(), u"geöffnet"_s);

    // A rate from the list: opened with the arrow, the entry found by its first digit.
    TComboBox *box = form.CB_Baud;
    problem = input.click(box, origin, QPoint(box->width() - 6, box->height() / 2));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_VERIFY(box->view()->isVisible());
    problem = input.press(u"9"_s, Qt::Key_9);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    problem = input.press(u"Return"_s, Qt::Key_Return);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_COMPARE(form.PAN_Baud->text(), u"9600"_s);

    // "Trennen" by the pointer closes the module.
    problem = input.click(form.BUT_discon, origin);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_VERIFY(!panel.simulatedDriver()->module(0).open);
}

void tst_Startup::windowsNamedAfterDesktopEntry() {
    // On X11 the class of WM_CLASS ties the windows to the entry (tst_installtree holds it to
    // the entry's StartupWMClass); on Wayland it is the app id that each window sends.
    if (!onWayland())
        QSKIP("the app id is Wayland's");
    const QString program = qEnvironmentVariable("ORVANT_PANEL_BINARY");
    if (program.isEmpty())
        QSKIP("ORVANT_PANEL_BINARY names the program to start");
    // The program itself, with libwayland printing every request it sends.
    QProcess panel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"WAYLAND_DEBUG"_s, u"client"_s);
    panel.setProcessEnvironment(environment);
    panel.start(program, {u"--driver"_s, u"simulated"_s, u"-platform"_s, u"wayland"_s});
    QVERIFY2(panel.waitForStarted(), qPrintable(panel.errorString()));
    // xdg_toplevel@25.set_app_id("...") from libwayland 1.21, xdg_toplevel#25... from 1.23.
    static const QRegularExpression setAppId(
        uR"re(xdg_toplevel[@#]\d+\.set_app_id\("([^"]*)"\))re"_s);
    QByteArray requests;
    QStringList appIds;
    // On Wayland the view shares the main window's window: one window, named once.
    const auto named = [&] {
        requests += panel.readAllStandardError();
        appIds.clear();
        for (const QRegularExpressionMatch &match :
             setAppId.globalMatch(QString::fromUtf8(requests)))
            appIds.append(match.captured(1));
        return !appIds.isEmpty();
    };
    QVERIFY2(QTest::qWaitFor(named, 10000), qPrintable(appIds.join(u", "_s)));
    // No second window follows.
    QTest::qWait(500);
    named();
    QCOMPARE(appIds, QStringList(1, u"com.tavril.OrvantPanel"_s));
    panel.terminate();
    QVERIFY(panel.waitForFinished(10000));
    QCOMPARE(panel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(panel.exitCode(), 0);
}

void tst_Startup::noEglForSoftwareDrawnWindows() {
    if (!onWayland())
        QSKIP("EGL for the windows is a question on Wayland");
    // Before Qt 6.8 Qt's Wayland platform draws title bars only with EGL: the panel does
    // without it only where the compositor draws them (KWin).
    if (QLibraryInfo::version() < QVersionNumber(6, 8) &&
        qEnvironmentVariable("ORVANT_TEST_COMPOSITOR") != u"kwin"_s)
        QSKIP("before Qt 6.8, EGL draws the title bars on a compositor that draws none");
    const QString program = qEnvironmentVariable("ORVANT_PANEL_BINARY");
    if (program.isEmpty())
        QSKIP("ORVANT_PANEL_BINARY names the program to start");
    QProcess panel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"_s);
    environment.insert(u"WAYLAND_DEBUG"_s, u"client"_s);
    panel.setProcessEnvironment(environment);
    panel.start(program, {u"--driver"_s, u"simulated"_s, u"-platform"_s, u"wayland"_s});
    QVERIFY2(panel.waitForStarted(), qPrintable(panel.errorString()));
    // Once the window has its first picture (a buffer attached to a surface), what the program
    // loaded for drawing is loaded.
    QByteArray requests;
    QVERIFY(QTest::qWaitFor(
        [&] {
            requests += panel.readAllStandardError();
            return requests.contains("wl_surface") && requests.contains(".attach(");
        },
        10000));
    QFile maps(u"/proc/%1/maps"_s.arg(panel.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    panel.terminate();
    QVERIFY(panel.waitForFinished(10000));
    for (const char *library : {"libEGL_mesa", "libwayland-egl", "libqt-plugin-wayland-egl"})
        QVERIFY2(!mapped.contains(library), library);
    // And nothing on stderr says how that was chosen.
    requests += panel.readAllStandardError();
    QVERIFY2(!requests.contains("client buffer integration"), requests.right(2000).constData());
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
