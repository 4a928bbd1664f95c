// SPDX-License-Identifier: MIT
// orvant-panel-screenshots FOLDER: the pictures in the documentation. Starts the panel as the
// program does, on the simulated driver, runs a short session on it (open, a baud rate,
// directions, an output pattern), saves panel.png and virtual-module.png into FOLDER (made
// if need be) and quits: 0 when both were written, 1 with the reason on stderr otherwise.

#include "app/application.h"
#include "app/backends.h"
#include "app/commandline.h"
#include "app/panelstartup.h"
#include "app/utf8locale.h"
#include "main/tfrm_main.h"
#include "moduleview/virtualmoduleview.h"

#include <QApplication>
#include <QDir>
#include <QImageWriter>
#include <QKeyEvent>
#include <QPixmap>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr char Program[] = "orvant-panel-screenshots";

// A key pressed and let go on a widget, as the keyboard delivers it.
void pressKey(QWidget *widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// The rate chosen as a user does from the keyboard: the down arrow on the closed list, entry
// by entry, each of which the box reports as a choice from its list.
void chooseRate(TComboBox *box, const QString &rate) {
    const int wanted = box->findText(rate);
    for (int step = 0; step < box->count() && box->currentIndex() < wanted; ++step)
        pressKey(box, Qt::Key_Down);
}

// The session, with the widgets' own click() wherever there is a button.
void runSession(TFRM_Main &panel) {
    panel.but_search->click();
    panel.but_open->click();

    chooseRate(panel.CB_Baud, QStringLiteral("115200"));

    // D7 to D4 outputs, D3 to D0 inputs.
    for (TRadioGroup *output : {panel.RG_D7, panel.RG_D6, panel.RG_D5, panel.RG_D4})
        output->itemButton(0)->click();
    for (TRadioGroup *input : {panel.RG_D3, panel.RG_D2, panel.RG_D1, panel.RG_D0})
        input->itemButton(1)->click();
    panel.BUT_BitMode->click();

    panel.RG2_D7->itemButton(0)->click();
    panel.RG2_D5->itemButton(0)->click();
    panel.BUT_Setbit->click();
}

bool save(QWidget &window, const QDir &folder, const QString &name) {
    const QString path = folder.filePath(name);
    QImageWriter writer(path, "PNG");
    if (writer.write(window.grab().toImage()))
        return true;
    std::fprintf(stderr, "%s: cannot write %s: %s\n", Program, qPrintable(path),
                 qPrintable(writer.errorString()));
    return false;
}

bool makeFolder(const QString &folder) {
    std::error_code error;
    // From UTF-16, so that the path is the folder's name in the system's own encoding (the
    // UTF-8 bytes of toStdString() would be read in the ANSI code page on Windows).
    const std::filesystem::path path(folder.toStdU16String());
    std::filesystem::create_directories(path, error);
    if (!error && !std::filesystem::is_directory(path, error))
        error = std::make_error_code(std::errc::not_a_directory);
    if (!error)
        return true;
    std::fprintf(stderr, "%s: cannot make the folder %s: %s\n", Program, qPrintable(folder),
                 error.message().c_str());
    return false;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: %s FOLDER\n", Program);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!makeFolder(folder))
        return 1;
    // The pictures do not depend on the desktop they are taken on.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The folder is this program's one argument, not Qt's.
    int qtArgc = 1;
    useUtf8InCLocale();
    QApplication app(qtArgc, argv);
    setUpApplication();
    PanelOptions options;
    options.driver = findBackend(u"simulated");
    PanelStartup panel(options);
    panel.show();

    QTimer::singleShot(0, panel.window(), [&panel, folder] {
        runSession(*panel.window());
        const QDir target(folder);
        bool saved = save(*panel.window(), target, QStringLiteral("panel.png"));
        saved = save(*panel.moduleView(), target, QStringLiteral("virtual-module.png")) && saved;
        QCoreApplication::exit(saved ? 0 : 1);
    });
    return QApplication::exec();
}
