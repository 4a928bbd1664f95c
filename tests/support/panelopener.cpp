// SPDX-License-Identifier: MIT
// The whole program, started as main() starts it and with its command line, that opens the
// first module as a user does: once the window is on screen it clicks "öffnen", prints
// "state: <what the window then shows>" on stdout and carries on until it is ended. For tests
// of how the program ends with a module open.

#include "app/application.h"
#include "app/panelstartup.h"
#include "main/tfrm_main.h"

#include <QTest>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv) {
    return runPanel(argc, argv, [](PanelStartup &panel) {
        TFRM_Main *window = panel.window();
        QTimer::singleShot(0, window, [window] {
            if (QTest::qWaitForWindowExposed(window))
                QTest::mouseClick(window->but_open, Qt::LeftButton);
            std::printf("state: %s\n", window->ED_state->text().toUtf8().constData());
            std::fflush(stdout);
        });
    });
}
