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
//   click <name> <n>    -> "clicked click <name> <n>"  (the button of that name in the layout,
//                          e.g. but_search, clicked n times)
//   library             -> "library: <the file of the vendor library in the process, or
//                          nothing>"
//   lamps               -> "lamps: <D7 to D0>"     (the lamps of the view's first module: 1
//                          lit, 0 dark, - grey; "lamps: no view" without one)
//   schließen           closes the window; the program ends as it does when the user closes it
//
// "ready" comes first, once the window is on screen; commands that come before it wait for it.
// For tests that drive the program from another process: against a module that only that
// process can judge, to end it by a signal with a module open, or to see where it takes the
// vendor library from.

#include "app/application.h"
#include "app/panelstartup.h"
#include "main/baudrates.h"
#include "main/tfrm_main.h"
#include "moduleview/linelamp.h"
#include "moduleview/virtualmodulepanel.h"
#include "moduleview/virtualmoduleview.h"
#include "panelsteps.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <link.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

void answer(const QString &line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The file the vendor library was loaded from, if it is in the process.
QString loadedVendorLibrary() {
#ifdef Q_OS_WIN
    const HMODULE module = GetModuleHandleW(L"ftd2xx.dll");
    if (!module)
        return {};
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(module, path, DWORD(std::size(path)));
    return QString::fromWCharArray(path, int(length));
#else
    QString found;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const QString path = QString::fromLocal8Bit(info->dlpi_name);
            if (QFileInfo(path).fileName() != QLatin1StringView("libftd2xx.so"))
                return 0;
            *static_cast<QString *>(data) = path;
            return 1;
        },
        &found);
    return found;
#endif
}

void click(TFRM_Main &window, const QString &command) {
    const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    auto *button = words.size() == 3 ? window.findChild<QAbstractButton *>(words[1]) : nullptr;
    const int times = button ? words[2].toInt() : 0;
    for (int count = 0; count < times; ++count)
        QTest::mouseClick(button, Qt::LeftButton);
    answer((button ? u"clicked "_s : u"no such button: "_s) + words.join(QLatin1Char(' ')));
}

// The lamps of the view's first module, D7 first.
QString lamps(const VirtualModuleView *view) {
    const VirtualModulePanel *panel = view ? view->modulePanel(0) : nullptr;
    if (!panel)
        return u"no view"_s;
    QString shown;
    for (int line = 7; line >= 0; --line) {
        const auto *lamp = panel->findChild<LineLamp *>(u"lamp_D%1"_s.arg(line));
        shown += !lamp ? u'?' : !lamp->isEnabled() ? u'-' : lamp->isLit() ? u'1' : u'0';
    }
    return shown;
}

void perform(TFRM_Main &window, const VirtualModuleView *view, const QString &command) {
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
    } else if (word == u"click"_s) {
        click(window, command);
    } else if (word == u"library"_s) {
        answer(u"library: "_s + loadedVendorLibrary());
    } else if (word == u"lamps"_s) {
        answer(u"lamps: "_s + lamps(view));
    } else if (word == u"schließen"_s) {
        window.close();
    } else {
        answer(u"unknown command: "_s + command);
    }
}

// Takes the commands to the window. stdin is read by a thread of its own, which blocks in
// read(): the event loop cannot watch a pipe on Windows. The thread hands each line over to
// the window's thread; once the window has gone, it hands over nothing.
class CommandInput : public QObject {
public:
    CommandInput(TFRM_Main *window, VirtualModuleView *view)
        : QObject(window)
        , m_window(window)
        , m_view(view) {
        m_handOver->receiver = this;
        std::thread(readInput, m_handOver).detach();
    }
    ~CommandInput() override {
        const std::lock_guard lock(m_handOver->mutex);
        m_handOver->receiver = nullptr;
    }

    // Performs the commands from now on, those that came before first.
    void start() {
        m_started = true;
        for (const QString &command : std::exchange(m_waiting, {}))
            take(command);
    }

private:
    struct HandOver {
        std::mutex mutex;
        CommandInput *receiver = nullptr;
    };

    static void readInput(std::shared_ptr<HandOver> handOver) {
        QByteArray pending;
        char buffer[256];
        for (;;) {
#ifdef Q_OS_WIN
            const int length = ::_read(0, buffer, unsigned(sizeof buffer));
#else
            const ssize_t length = ::read(STDIN_FILENO, buffer, sizeof buffer);
#endif
            if (length <= 0)
                return;
            pending.append(buffer, qsizetype(length));
            for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                const QString command = QString::fromUtf8(pending.left(end)).trimmed();
                pending.remove(0, end + 1);
                const std::lock_guard lock(handOver->mutex);
                if (!handOver->receiver)
                    return;
                if (!command.isEmpty())
                    QMetaObject::invokeMethod(
                        handOver->receiver,
                        [receiver = handOver->receiver, command] { receiver->take(command); },
                        Qt::QueuedConnection);
            }
        }
    }

    void take(const QString &command) {
        if (!m_started)
            m_waiting.append(command);
        else if (m_window)
            perform(*m_window, m_view, command);
    }

    const std::shared_ptr<HandOver> m_handOver = std::make_shared<HandOver>();
    QPointer<TFRM_Main> m_window;
    QPointer<VirtualModuleView> m_view;
    bool m_started = false;
    QStringList m_waiting;
};

} // namespace

int main(int argc, char **argv) {
    return runPanel(argc, argv, [](PanelStartup &panel) {
        TFRM_Main *window = panel.window();
        auto *input = new CommandInput(window, panel.moduleView());
        QTimer::singleShot(0, window, [window, input] {
            if (QTest::qWaitForWindowExposed(window))
                answer(u"ready"_s);
            input->start();
        });
    });
}
