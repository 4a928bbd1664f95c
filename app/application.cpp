// SPDX-License-Identifier: MIT
#include "application.h"

#include "commandline.h"
#include "displaycheck.h"
#include "driver/diagnosticline.h"
#include "exitdeadline.h"
#include "optionerrors.h"
#include "panelstartup.h"
#include "softwarebuffers.h"
#include "terminationsignals.h"
#include "utf8locale.h"

#include "driver/d2xx/librarysearch.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>

namespace {

// Qt's teardown takes a fraction of a second; a loaded machine gets ample margin.
constexpr std::chrono::seconds TeardownDeadline{5};

void print(FILE *stream, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stream);
}

} // namespace

void setUpApplication() {
    // The title goes into the application name rather than the display name: Qt appends a
    // display name to every window caption, and the main window's caption must stand alone.
    setApplicationIdentity();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/orvant-panel/orvant-panel-32.png")));
    // The window is laid out in fixed pixels; one built-in style keeps it the same everywhere.
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }
}

void setApplicationIdentity() {
    QApplication::setApplicationName(QString::fromUtf8(ApplicationTitle));
    QApplication::setApplicationVersion(QStringLiteral(ORVANT_PANEL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.tavril.OrvantPanel"));
}

int runPanel(int argc, char **argv, const std::function<void(PanelStartup &)> &prepared) {
    // Before Qt or a backend loads any library by name: none may come from the folder the
    // panel was started in.
    restrictLibrarySearch();
    // Whoever reads stderr (the trace, the drivers' problems and Qt's warnings) may stop
    // reading or go away; the panel goes on and, when it ends, gives its modules back.
    surviveClosedPipes();
    sendQtMessagesToDiagnosticLines();
    // The command line is checked before the application object exists, so that help,
    // version and errors work without a display.
    useUtf8InCLocale();
    setApplicationIdentity();
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    const CommandLine commandLine = parseCommandLine(arguments);
    switch (commandLine.action) {
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
        print(stdout, commandLine.text);
        return 0;
    case CommandLine::Action::Fail:
        print(stderr, OptionErrors::failureLines(QStringLiteral("orvant-panel"), commandLine.text));
        return 2;
    case CommandLine::Action::Run:
        break;
    }

    // Qt would abort with a core dump where it finds no display.
    if (const QString missing = missingDisplay(arguments); !missing.isEmpty()) {
        print(stderr, QStringLiteral("orvant-panel: ") + missing);
        return 1;
    }

    // Before the application object starts Qt's threads.
    if (commandLine.options.driver->beforeApplication)
        commandLine.options.driver->beforeApplication();

    preferSoftwareBuffersOnWayland();
    QApplication app(argc, argv);
    setUpApplication();

    // Ending by a signal takes the same way out as closing the window, so that the backends
    // give back what is still open.
    const TerminationSignals quitOnSignals;

    int exitCode = 0;
    {
        PanelStartup panel(commandLine.options);
        if (!panel.isValid()) {
            print(stderr, QStringLiteral("orvant-panel: %1").arg(panel.error()));
            return 2;
        }
        if (prepared)
            prepared(panel);
        panel.show();
        exitCode = QApplication::exec();
    }
    // The modules are given back with the panel; the application object's teardown that
    // follows ends in bounded time.
    endWithin(TeardownDeadline, exitCode);
    return exitCode;
}
