/*
 * Drives the panel through a fixed session on its own widgets, saves pictures of the windows and
 * ends the event loop with an exit code. The install function only reads the environment variable
 * and queues the work on a timer, so its caller must still start the event loop.
 */
#include "screenshotsession.h"

#include "main/tfrm_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>

namespace {

// The session, with the widgets' own click() wherever there is a button.
void runSession(TFRM_Main &panel) {
    panel.but_search->click();
    panel.but_open->click();

    const int rate = panel.CB_Baud->findText(QStringLiteral("115200"));
    panel.CB_Baud->setCurrentIndex(rate);
    // A combo box entry has no button to click, so the handler is called directly, after the index
    // is set.
    panel.CB_BaudClick(panel.CB_Baud);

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
    if (window.grab().save(path, "PNG"))
        return true;
    std::fprintf(stderr, "orvant-panel: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

bool installScreenshotSession(TFRM_Main &panel, QWidget *moduleView) {
    const QString folder = qEnvironmentVariable("ORVANT_PANEL_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return false;
    // Turns null if the view is destroyed before the timer fires; a null view from the start is
    // skipped the same way.
    QPointer<QWidget> view = moduleView;
    // With panel as the context object, the timer does not run the lambda once the panel is gone.
    QTimer::singleShot(0, &panel, [&panel, view, folder] {
        runSession(panel);
        const QDir target(folder);
        bool saved = target.mkpath(QStringLiteral("."));
        // After a failure the remaining pictures are not attempted, and the exit code becomes 1.
        saved = saved && save(panel, target, QStringLiteral("panel.png"));
        if (view)
            saved = saved && save(*view, target, QStringLiteral("virtual-module.png"));
        QCoreApplication::exit(saved ? 0 : 1);
    });
    return true;
}
