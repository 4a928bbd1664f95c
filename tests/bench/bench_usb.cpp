// SPDX-License-Identifier: MIT
// The USB traffic of each operation: the transfers that reach an emulated FT232R when the
// window drives the libftdi backend, against the least each operation needs. Opening is held
// against libftdi's own open of the same module. Runs under umockdev-wrapper.

#include "app/application.h"
#include "driver/libftdi/libftdidriver.h"
#include "emulatedft232r.h"
#include "main/tfrm_main.h"

#include <QApplication>

#include <ftdi.h>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

struct Step {
    const char *name;
    std::function<void()> action;
    // The fewest transfers the operation can be done with.
    int minimum;
};

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setUpApplication();
    const QString unavailable = EmulatedFt232r::unavailableReason();
    if (!unavailable.isEmpty()) {
        std::printf("usb-traffic: not measured (%s)\n", qPrintable(unavailable));
        return 0;
    }

    // libftdi's own open of the module, the floor for the panel's open.
    int libftdiOpen = -1;
    {
        EmulatedFt232r device;
        if (!device.isValid()) {
            std::printf("usb-traffic: not measured (%s)\n", qPrintable(device.error()));
            return 0;
        }
        ftdi_context *context = ftdi_new();
        if (context && ftdi_usb_open(context, 0x0403, 0x6001) == 0) {
            libftdiOpen = int(device.transfers().size());
            ftdi_usb_close(context);
        }
        ftdi_free(context);
    }

    EmulatedFt232r device;
    LibftdiDriver driver;
    TFRM_Main form(driver);
    form.show();
    QApplication::processEvents();
    for (int line = 0; line < 8; ++line)
        form.directionGroup(line)->setItemIndex(line == 0 || line == 7 ? 0 : 1);

    const Step steps[] = {
        {"suchen", [&] { form.but_search->click(); }, 0},
        {"oeffnen", [&] { form.but_open->click(); }, libftdiOpen},
        // What the box does when an entry is chosen from its list.
        {"baud rate",
         [&] {
             form.CB_Baud->setCurrentIndex(5);
             Q_EMIT form.CB_Baud->activated(5);
         },
         1},
        {"bit mode", [&] { form.BUT_BitMode->click(); }, 1},
        {"alle auf 1", [&] { form.BUTT_ALL1->click(); }, 1},
        {"alle auf 0", [&] { form.BUT_ALL0->click(); }, 1},
        {"setzen",
         [&] {
             form.RG2_D0->setItemIndex(0);
             form.BUT_Setbit->click();
         },
         1},
        {"trennen", [&] { form.BUT_discon->click(); }, 0},
    };
    std::printf("%-12s %10s %10s  %s\n", "operation", "transfers", "minimum",
                "what reached the "
                "module");
    int excess = 0;
    for (const Step &step : steps) {
        device.clearLog();
        step.action();
        const QList<EmulatedFt232r::Transfer> transfers = device.transfers();
        const QStringList shown = transferLines(transfers);
        std::printf("%-12s %10lld %10d  %s\n", step.name, static_cast<long long>(transfers.size()),
                    step.minimum, qPrintable(shown.join(u"; "_s)));
        if (step.minimum >= 0 && transfers.size() > step.minimum)
            excess += int(transfers.size()) - step.minimum;
    }
    std::printf("in the window: %s, %s, %s\n", qPrintable(form.ED_count->text()),
                qPrintable(form.ED_state->text()), qPrintable(form.PAN_Baud->caption()));
    std::printf("usb-traffic: %d transfers above the minimum over eight operations (target 0)\n",
                excess);
    return 0;
}
