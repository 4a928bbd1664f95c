// SPDX-License-Identifier: MIT
// What the window adds to each operation: the time from a click (or a list choice) to the
// window's new state, against the bare driver call that the operation makes, on the
// simulated backend. The new state is the text, caption or selection the handler sets;
// painting it happens later in Qt's own paint cycle and is not counted.

#include "app/application.h"
#include "driver/simulateddriver.h"
#include "main/tfrm_main.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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
    std::nth_element(times.begin(), times.begin() + long(times.size() / 2), times.end());
    return times[times.size() / 2];
}

struct Operation {
    const char *name;
    // Untimed, before each step of the loop through the window and of the bare loop.
    std::function<void()> prepareWindow;
    std::function<void()> prepareBare;
    std::function<void()> throughWindow;
    std::function<void()> bareCall;
};

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setUpApplication();
    const int iterations = argc > 1 ? std::max(10000, std::atoi(argv[1])) : 20000;

    SimulatedDriver driver(1);
    TFRM_Main form(driver);
    form.show();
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
    const auto keepRecordSmall = [&] {
        if (driver.calls().size() > 100000)
            driver.clearCalls();
    };
    const auto choosePattern = [&] {
        keepRecordSmall();
        form.RG2_D1->setItemIndex(0);
        form.RG2_D6->setItemIndex(0);
    };
    int toggle = 0;
    std::uint32_t count = 0;
    std::uint8_t byte = 0;
    std::uint32_t written = 0;
    FT_HANDLE opened = nullptr;
    const Operation operations[] = {
        {"suchen", keepRecordSmall, keepRecordSmall, [&] { form.but_search->click(); },
         [&] { driver.FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY); }},
        {"oeffnen", closeModule, closeModule, [&] { form.but_open->click(); },
         [&] { driver.FT_Open(0, &opened); }},
        {"baud rate", keepRecordSmall, keepRecordSmall,
         // What the box does when an entry is chosen from its list.
         [&] {
             const int entry = (toggle ^= 1) ? 5 : 10;
             form.CB_Baud->setCurrentIndex(entry);
             Q_EMIT form.CB_Baud->activated(entry);
         },
         [&] { driver.FT_SetBaudRate(current, (toggle ^= 1) ? 9600 : 115200); }},
        {"bit mode", keepRecordSmall, keepRecordSmall, [&] { form.BUT_BitMode->click(); },
         [&] { driver.FT_SetBitMode(current, 0x81, 1); }},
        {"alle auf 1", keepRecordSmall, keepRecordSmall, [&] { form.BUTT_ALL1->click(); },
         [&] { byte = 0xFF, driver.FT_Write(current, &byte, 1, &written); }},
        {"alle auf 0", keepRecordSmall, keepRecordSmall, [&] { form.BUT_ALL0->click(); },
         [&] { byte = 0x00, driver.FT_Write(current, &byte, 1, &written); }},
        {"setzen", choosePattern, keepRecordSmall, [&] { form.BUT_Setbit->click(); },
         [&] { byte = 0x42, driver.FT_Write(current, &byte, 1, &written); }},
        {"trennen", openThroughWindow, openDirectly, [&] { form.BUT_discon->click(); },
         [&] { driver.FT_Close(current); }},
    };

    std::printf("%-14s %14s %14s %14s\n", "operation", "window (ns)", "driver (ns)",
                "overhead (ns)");
    double worst = 0;
    const char *worstName = "";
    for (const Operation &operation : operations) {
        // Each operation's two loops start from a module opened through the window.
        openThroughWindow();
        const double window =
            medianNs(iterations, operation.prepareWindow, operation.throughWindow);
        openThroughWindow();
        const double bare = medianNs(iterations, operation.prepareBare, operation.bareCall);
        const double overhead = window - bare;
        std::printf("%-14s %14.0f %14.0f %14.0f\n", operation.name, window, bare, overhead);
        if (overhead > worst) {
            worst = overhead;
            worstName = operation.name;
        }
        QApplication::processEvents();
    }
    // Most of a list choice is the box's own work: showing the chosen entry in its edit field.
    const double boxOnly = medianNs(iterations, keepRecordSmall,
                                    [&] { form.CB_Baud->setCurrentIndex((toggle ^= 1) ? 5 : 10); });
    std::printf("%-14s %14.0f   (the box showing the chosen entry, Qt's own part of "
                "\"baud rate\")\n",
                "", boxOnly);
    std::printf("operation-overhead: %.2f us, worst of eight (%s) (target <= 5 us)\n",
                worst / 1000.0, worstName);
    return 0;
}
