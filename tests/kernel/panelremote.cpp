// SPDX-License-Identifier: MIT
// The whole program, started as main() starts it and with its command line, with a user who
// takes the window's operations from stdin, one a line, and clicks them as a user does. After
// each it prints one line on stdout with what the window then shows:
//
//   suchen              -> "count: <count field>"
//   öffnen              -> "state: <state field>"
//   rate <baud>         -> "baud: <baud panel>"     (chosen from the list)
//   mode <EA...>        -> "mode: <mode button>"    (directions D7 first, E output, A input)
//   alle1, alle0        -> "written"
//   setbit <10...>      -> "written"                (lines chosen D7 first, then "setzen")
//   trennen             -> "closed"
//   reason state|count  -> "reason: <tool tip>"    (of the state or the count field)
//   schließen           closes the window; the program ends as it does when the user closes it
//
// "ready" comes first, once the window is on screen. For tests that drive the program from
// another process, against a module that only that process can judge.

#include "app/application.h"
#include "app/panelstartup.h"
#include "main/baudrates.h"
#include "main/tfrm_main.h"
#include "panelsteps.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void answer(const QString &line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void perform(TFRM_Main &window, const QString &command) {
    const QString word = command.section(QLatin1Char(' '), 0, 0);
    const QString argument = command.section(QLatin1Char(' '), 1);
    if (word == u"suchen"_s) {
        perform(window, PanelOperation::Search);
        answer(u"count: "_s + window.ED_count->text());
    } else if (word == u"öffnen"_s) {
        perform(window, PanelOperation::Open);
        answer(u"state: "_s + window.ED_state->text());
    } else if (word == u"rate"_s) {
        const int row = window.CB_Baud->findText(argument);
        const QString trouble =
            row < 0 ? u"not in the list"_s : tryChooseFromList(window.CB_Baud, row);
        answer(trouble.isEmpty() ? u"baud: "_s + window.PAN_Baud->caption()
                                 : u"baud: cannot choose "_s + argument + u": "_s + trouble);
    } else if (word == u"mode"_s) {
        chooseDirections(window, argument);
        perform(window, PanelOperation::Mode);
        answer(u"mode: "_s + window.BUT_BitMode->text());
    } else if (word == u"alle1"_s || word == u"alle0"_s) {
        perform(window, word == u"alle1"_s ? PanelOperation::AllHigh : PanelOperation::AllLow);
        answer(u"written"_s);
    } else if (word == u"setbit"_s) {
        chooseOutputs(window, argument);
        perform(window, PanelOperation::SetOutputs);
        answer(u"written"_s);
    } else if (word == u"trennen"_s) {
        perform(window, PanelOperation::Close);
        answer(u"closed"_s);
    } else if (word == u"reason"_s) {
        const QWidget *field = argument == u"count"_s ? window.ED_count : window.ED_state;
        answer(u"reason: "_s + field->toolTip());
    } else if (word == u"schließen"_s) {
        window.close();
    } else {
        answer(u"unknown command: "_s + command);
    }
}

} // namespace

int main(int argc, char **argv) {
    return runPanel(argc, argv, [](PanelStartup &panel) {
        TFRM_Main *window = panel.window();
        auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, window);
        input->setEnabled(false);
        QObject::connect(input, &QSocketNotifier::activated, window, [window, input] {
            static QByteArray pending;
            char buffer[256];
            const ssize_t length = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (length <= 0) {
                input->setEnabled(false);
                return;
            }
            pending.append(buffer, length);
            qsizetype end = 0;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QString command = QString::fromUtf8(pending.left(end)).trimmed();
                pending.remove(0, end + 1);
                if (!command.isEmpty())
                    perform(*window, command);
            }
        });
        QTimer::singleShot(0, window, [window, input] {
            if (QTest::qWaitForWindowExposed(window))
                answer(u"ready"_s);
            input->setEnabled(true);
        });
    });
}
