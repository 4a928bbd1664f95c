#include "application.h"

#include "commandline.h"
#include "driverfactory.h"
#include "main/tfrm_main.h"
#include "screenshotsession.h"
#include "startupprobe.h"
#include "virtualmoduleview.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>
#include <memory>

namespace {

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

int runPanel(int argc, char **argv) {
    // The command line is checked before the application object exists, so that help,
    // version and errors work without a display.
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
        print(stderr,
              QStringLiteral("orvant-panel: %1\nTry 'orvant-panel --help'.").arg(commandLine.text));
        return 2;
    case CommandLine::Action::Run:
        break;
    }

    QApplication app(argc, argv);
    setUpApplication();

    QString error;
    const DriverSelection selection = makeDriver(commandLine.options, &error);
    if (!selection.backend) {
        print(stderr, QStringLiteral("orvant-panel: %1").arg(error));
        return 2;
    }

    TFRM_Main FRM_Main(selection.driver());
    FRM_Main.setDeviceNumber(commandLine.options.device);
    installStartupProbe(FRM_Main);
    FRM_Main.show();
    // Without hardware, a second window shows what the virtual modules hold.
    std::unique_ptr<VirtualModuleView> moduleView;
    if (selection.simulated) {
        moduleView = std::make_unique<VirtualModuleView>(*selection.simulated);
        moduleView->showBeside(FRM_Main);
    }
    installScreenshotSession(FRM_Main, moduleView.get());
    return QApplication::exec();
}
