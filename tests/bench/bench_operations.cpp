// SPDX-License-Identifier: MIT
// What the window adds to each operation: the time from a click (or a list choice) to the
// window's new state, against the bare driver call that the operation makes, on the
// simulated backend. The new state is the text, caption or selection the handler sets;
// painting it happens later in Qt's own paint cycle and is not counted.
//
// Of what the window adds, the panel's own share is what is left once the Qt widget calls
// that show the outcome (and the click on a button that runs no handler) are taken away, each
// made alone in the same loop. Every figure is the median of several processes, each of them
// the median of its iterations:
//
//   bench_operations [ITERATIONS [PROCESSES]]     (20000 and 5 by default)

#include "app/application.h"
#include "driver/simulated/simulateddriver.h"
#include "main/tfrm_main.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The option that makes the program one measuring process, which prints its medians as lines
// "operation<TAB>name<TAB>window<TAB>driver<TAB>Qt alone" (nanoseconds) for the process that
// started it.
constexpr char OneProcess[] = "--one-process";

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Median time of one call of step, in nanoseconds; prepare runs untimed before each step.
double medianNs(int iterations, const std::function<void()> &prepare,
                const std::function<void()> &step) {
    std::vector<double> times;
    times.reserve(std::size_t(iterations));
    for (int i = 0; i < iterations; ++i) {
        prepare();
        const auto start = Clock::now();
        step();
        const auto end = Clock::now();
        times.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    }
    return median(std::move(times));
}

struct Operation {
    const char *name;
    // Untimed, before each step of the loop through the window, of the bare loop and of the
    // loop of Qt's calls alone.
    std::function<void()> prepareWindow;
    std::function<void()> prepareBare;
    std::function<void()> prepareQt;
    std::function<void()> throughWindow;
    std::function<void()> bareCall;
    // The Qt widget calls with which the handler shows its outcome, made alone, after the
    // click (on a button that runs no handler) or the box's own choice that starts it.
    std::function<void()> qtAlone;
};

// One process: every operation measured, one line each.
int measure(int argc, char **argv, int iterations) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setUpApplication();

    SimulatedDriver driver(1);
    TFRM_Main form(driver);
    form.show();
    // A button that runs nothing when clicked, in a window of its own: the click alone.
    QWidget spare;
    QPushButton idle(QStringLiteral("idle"), &spare);
    spare.show();
    QApplication::processEvents();

    for (int line = 0; line < 8; ++line)
        form.directionGroup(line)->setItemIndex(line == 0 || line == 7 ? 0 : 1);

    // The handle of the last successful open, through the window or directly.
    FT_HANDLE current = nullptr;
    const auto rememberOpen = [&] {
        for (auto call = driver.calls().rbegin(); call != driver.calls().rend(); ++call) {
            if (call->function == DriverFunction::Open && call->status == FT_OK) {
                current = call->handle;
                break;
            }
        }
    };
    const auto closeModule = [&] {
        rememberOpen();
        driver.FT_Close(current);
        driver.clearCalls();
    };
    const auto openThroughWindow = [&] {
        closeModule();
        form.but_open->click();
        rememberOpen();
    };
    const auto openDirectly = [&] {
        closeModule();
        driver.FT_Open(0, &current);
    };
    // The simulated backend keeps a bounded record of its calls: nothing to prepare.
    const auto nothing = [] {};
    const auto choosePattern = [&] {
        form.RG2_D1->setItemIndex(0);
        form.RG2_D6->setItemIndex(0);
    };
    // The texts the handlers show, made beforehand: making them is the handlers' own work.
    const QString countText = QStringLiteral("1");
    const QString openedText = QStringLiteral("geöffnet");
    const QString slowRate = QStringLiteral("9600");
    const QString fastRate = QStringLiteral("115200");
    const QString modeText = QStringLiteral("Mode gesetzt");
    int toggle = 0;
    std::uint32_t count = 0;
    std::uint8_t byte = 0;
    std::uint32_t written = 0;
    FT_HANDLE opened = nullptr;
    const auto clickIdle = [&] { idle.click(); };
    const Operation operations[] = {
        {"suchen", nothing, nothing, nothing, [&] { form.but_search->click(); },
         [&] { driver.FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY); },
         [&] {
             idle.click();
             form.ED_count->setText(countText);
         }},
        {"oeffnen", closeModule, closeModule, nothing, [&] { form.but_open->click(); },
         [&] { driver.FT_Open(0, &opened); },
         [&] {
             idle.click();
             form.ED_state->setText(openedText);
             form.CB_Baud->setEnabled(true);
             form.LAB_Baud->setEnabled(true);
         }},
        {"baud rate", nothing, nothing, nothing,
         // What the box does when an entry is chosen from its list.
         [&] {
             const int entry = (toggle ^= 1) ? 5 : 10;
             form.CB_Baud->setCurrentIndex(entry);
             Q_EMIT form.CB_Baud->activated(entry);
         },
         [&] { driver.FT_SetBaudRate(current, (toggle ^= 1) ? 9600 : 115200); },
         // The box showing the chosen entry in its edit field, and the panel the rate.
         [&] {
             const bool slow = (toggle ^= 1) != 0;
             form.CB_Baud->setCurrentIndex(slow ? 5 : 10);
             form.PAN_Baud->setCaption(slow ? slowRate : fastRate);
         }},
        {"bit mode", nothing, nothing, nothing, [&] { form.BUT_BitMode->click(); },
         [&] { driver.FT_SetBitMode(current, 0x81, 1); },
         [&] {
             idle.click();
             form.BUT_BitMode->setText(modeText);
         }},
        {"alle auf 1", nothing, nothing, nothing, [&] { form.BUTT_ALL1->click(); },
         [&] { byte = 0xFF, driver.FT_Write(current, &byte, 1, &written); }, clickIdle},
        {"alle auf 0", nothing, nothing, nothing, [&] { form.BUT_ALL0->click(); },
         [&] { byte = 0x00, driver.FT_Write(current, &byte, 1, &written); }, clickIdle},
        {"setzen", choosePattern, nothing, choosePattern, [&] { form.BUT_Setbit->click(); },
         [&] { byte = 0x42, driver.FT_Write(current, &byte, 1, &written); },
         // The choices cleared, as the handler clears them after the write.
         [&] {
             idle.click();
             for (int line = 0; line < 8; ++line)
                 form.outputGroup(line)->setItemIndex(-1);
         }},
        {"trennen", openThroughWindow, openDirectly, nothing, [&] { form.BUT_discon->click(); },
         [&] { driver.FT_Close(current); }, clickIdle},
    };

    for (const Operation &operation : operations) {
        // Each operation's loops start from a module opened through the window.
        openThroughWindow();
        const double window =
            medianNs(iterations, operation.prepareWindow, operation.throughWindow);
        openThroughWindow();
        const double bare = medianNs(iterations, operation.prepareBare, operation.bareCall);
        openThroughWindow();
        const double qt = medianNs(iterations, operation.prepareQt, operation.qtAlone);
        std::printf("operation\t%s\t%.1f\t%.1f\t%.1f\n", operation.name, window, bare, qt);
        QApplication::processEvents();
    }
    return 0;
}

struct Figures {
    std::vector<double> window, bare, qt, overhead, share;
};

} // namespace

int main(int argc, char **argv) {
    if (argc > 2 && std::strcmp(argv[1], OneProcess) == 0)
        return measure(argc, argv, std::max(1000, std::atoi(argv[2])));

    const int iterations = argc > 1 ? std::max(10000, std::atoi(argv[1])) : 20000;
    const int processes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QCoreApplication app(argc, argv);

    // The operations in the order the first process measured them, and their figures.
    std::vector<std::string> order;
    std::map<std::string, Figures> figures;
    for (int run = 0; run < processes; ++run) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QString::fromLatin1(OneProcess), QString::number(iterations)});
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            std::fprintf(stderr, "bench_operations: a measuring process failed: %s\n",
                         qPrintable(process.errorString()));
            return 1;
        }
        for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() != 5 || fields.at(0) != "operation")
                continue;
            const std::string name = fields.at(1).toStdString();
            if (figures.find(name) == figures.end())
                order.push_back(name);
            Figures &figure = figures[name];
            const double window = fields.at(2).toDouble();
            const double bare = fields.at(3).toDouble();
            const double qt = fields.at(4).toDouble();
            figure.window.push_back(window);
            figure.bare.push_back(bare);
            figure.qt.push_back(qt);
            figure.overhead.push_back(window - bare);
            figure.share.push_back(window - bare - qt);
        }
    }
    if (order.empty()) {
        std::fprintf(stderr, "bench_operations: the measuring processes printed nothing\n");
        return 1;
    }

    std::printf("%-12s %12s %12s %14s %14s %12s\n", "operation", "window (ns)", "driver (ns)",
                "overhead (ns)", "Qt alone (ns)", "panel (ns)");
    double worstOverhead = 0;
    double worstShare = 0;
    std::string worstOverheadName;
    std::string worstShareName;
    for (const std::string &name : order) {
        const Figures &figure = figures[name];
        const double overhead = median(figure.overhead);
        const double share = median(figure.share);
        std::printf("%-12s %12.0f %12.0f %14.0f %14.0f %12.0f\n", name.c_str(),
                    median(figure.window), median(figure.bare), overhead, median(figure.qt), share);
        if (worstOverheadName.empty() || overhead > worstOverhead) {
            worstOverhead = overhead;
            worstOverheadName = name;
        }
        if (worstShareName.empty() || share > worstShare) {
            worstShare = share;
            worstShareName = name;
        }
    }
    std::printf("(medians of %d processes of %d iterations each; overhead = window - driver, "
                "panel = overhead - Qt alone)\n",
                processes, iterations);
    std::printf("operation-overhead: %.2f us, worst of eight (%s) (target <= 5 us)\n",
                worstOverhead / 1000.0, worstOverheadName.c_str());
    std::printf("operation-panel-share: %.2f us, worst of eight (%s) (information)\n",
                worstShare / 1000.0, worstShareName.c_str());
    return 0;
}
