// SPDX-License-Identifier: MIT
// The whole program, started as main() starts it and with its command line, that opens the
// first module as a user does: once the window is on screen it clicks "öffnen", prints
// "state: <what the window then shows>" on stdout and carries on until it is ended. For tests
// of how the program ends with a module open.
//
// Then it takes lines "click <control> <times>" on stdin: it clicks that button of the window
// (by its name in the layout, e.g. but_search) so many times, as a user does, and prints
// "clicked <control> <times>" once the clicks are done, so a test can tell that the window
// still serves its user.

#include "app/application.h"
#include "app/panelstartup.h"
#include "main/tfrm_main.h"

#include <QAbstractButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

void perform(TFRM_Main *window, const QByteArray &command) {
    const QList<QByteArray> words = command.simplified().split(' ');
    if (words.size() != 3 || words[0] != "click")
        return;
    auto *button = window->findChild<QAbstractButton *>(QString::fromLatin1(words[1]));
    const int times = words[2].toInt();
    for (int click = 0; button && click < times; ++click)
        QTest::mouseClick(button, Qt::LeftButton);
    std::printf("%s %s\n",
                button ? "clicked" : "no such button:", command.simplified().constData());
    std::fflush(stdout);
}

// Reads the commands on stdin as they come, without holding the event loop.
void takeCommands(TFRM_Main *window) {
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, window);
    const auto pending = std::make_shared<QByteArray>();
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window, notifier, pending] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            notifier->setEnabled(false);
            return;
        }
        pending->append(buffer, got);
        for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
            const QByteArray command = pending->left(end);
            pending->remove(0, end + 1);
            perform(window, command);
        }
    });
}

} // namespace

int main(int argc, char **argv) {
    return runPanel(argc, argv, [](PanelStartup &panel) {
        TFRM_Main *window = panel.window();
        QTimer::singleShot(0, window, [window] {
            if (QTest::qWaitForWindowExposed(window))
                QTest::mouseClick(window->but_open, Qt::LeftButton);
            std::printf("state: %s\n", window->ED_state->text().toUtf8().constData());
            std::fflush(stdout);
            takeCommands(window);
        });
    });
}
