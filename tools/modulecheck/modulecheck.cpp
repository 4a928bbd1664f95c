// SPDX-License-Identifier: MIT
#include "modulecheck.h"

#include "app/interruption.h"
#include "driver/driverreport.h"
#include "linediagnosis.h"
#include "main/baudrates.h"

#include <QTextStream>

#ifdef ORVANT_HAVE_LIBFTDI
#include "driver/libftdi/ftdidevicelist.h"
#include "driver/libftdi/kernelgiveback.h"
#include "driver/libftdi/usbsysfs.h"
#endif

#include <chrono>
#include <climits>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Time the pins get after a write before they are read: the chip clocks the byte out at the
// bit-bang rate, and a load on a line takes a moment to follow.
constexpr auto Settle = 5ms;
#ifdef ORVANT_HAVE_LIBFTDI
// How long the kernel may take to bind its serial driver again after the close: the backend's
// give-back first, then sysfs showing the driver.
constexpr auto GiveBack = 1000ms;
// The limit holds for one call of boundNow, so a check that began with no driver bound may wait
// this long twice.
constexpr auto Rebind = 2000ms;
// The kernel's serial driver for FTDI chips.
constexpr char SerialDriver[] = "ftdi_sio";

QString channelName(int interface) {
    return QString(QLatin1Char(char('A' + interface)));
}
#endif

// The width of the pattern column, before the levels written and read.
constexpr int PatternWidth = 17;

// Padded with zeros to eight digits, D7 at the left: 0x05 becomes "00000101". The columns of the
// pattern table rely on this fixed width.
QString bits(std::uint8_t levels) {
    return QStringLiteral("%1").arg(levels, 8, 2, QLatin1Char('0'));
}

// A status without a case of its own is shown by its number, so no failure ends up without a text.
QString statusText(FT_STATUS status) {
    switch (status) {
    case FT_OK:
        return QStringLiteral("FT_OK (0)");
    case FT_INVALID_HANDLE:
        return QStringLiteral("FT_INVALID_HANDLE (1), the module is not open");
    case FT_DEVICE_NOT_FOUND:
        return QStringLiteral("FT_DEVICE_NOT_FOUND (2), no such module");
    case FT_DEVICE_NOT_OPENED:
        return QStringLiteral("FT_DEVICE_NOT_OPENED (3), the module is not open or is gone");
    case FT_IO_ERROR:
        return QStringLiteral("FT_IO_ERROR (4), the module refused the request or did not "
                              "answer");
    case FT_INVALID_PARAMETER:
        return QStringLiteral("FT_INVALID_PARAMETER (6)");
    case FT_INVALID_BAUD_RATE:
        return QStringLiteral("FT_INVALID_BAUD_RATE (7), the chip has no divisor for it");
    default:
        return QStringLiteral("status %1").arg(status);
    }
}

} // namespace

#ifdef ORVANT_HAVE_LIBFTDI
ModuleCheck::ModuleCheck(QTextStream &out, QTextStream &err, SerialPortUsers::Roots roots)
    : m_err(err)
    , m_report(out)
    , m_backend(QStringLiteral("libftdi"))
    , m_libftdi(std::make_unique<LibftdiDriver>(std::move(roots)))
    , m_driver(*m_libftdi) {}
#endif

ModuleCheck::ModuleCheck(QTextStream &out, QTextStream &err, Driver &driver, const QString &backend)
    : m_err(err)
    , m_report(out)
    , m_backend(backend)
    , m_driver(driver) {}

template <typename Call> FT_STATUS ModuleCheck::timed(Call call) {
    const auto start = std::chrono::steady_clock::now();
    const FT_STATUS status = call();
    const auto waited = std::chrono::steady_clock::now() - start;
    // A signal that came meanwhile is the check's end, whatever the call waited for.
    if (status != FT_OK && waited >= Unanswered && !m_unanswered &&
        Interruption::signalNumber() == 0) {
        m_unanswered = true;
        m_waited = std::chrono::duration_cast<std::chrono::milliseconds>(waited);
    }
    return status;
}

QString ModuleCheck::failure(FT_STATUS status) const {
    if (m_unanswered)
        return statusText(status) +
               QStringLiteral(": no answer in %1 s, the module has stopped answering; the check "
                              "ends here")
                   .arg(double(m_waited.count()) / 1000.0, 0, 'f', 1);
    return statusText(status);
}

// The reason goes both into the table and to stderr. findModule() and open() ignore the returned
// code and answer false, on which run() returns NoModule itself.
int ModuleCheck::noModule(const QString &reason) {
    m_report.conclusion(QStringLiteral("Result: no module checked: ") + reason);
    m_err << "orvant-module-check: " << reason << '\n';
    m_err.flush();
    return NoModule;
}

int ModuleCheck::run(int deviceNumber) {
    m_report.heading(
        QStringLiteral("Module check of orvant-panel " ORVANT_PANEL_VERSION " on its %1 backend")
            .arg(m_backend));
    if (!findModule(deviceNumber))
        return NoModule;
    if (!open(deviceNumber))
        return NoModule;
    for (const auto step :
         {&ModuleCheck::checkBaudRates, &ModuleCheck::checkOutputs, &ModuleCheck::checkInputs}) {
        if (stopping())
            break;
        (this->*step)();
    }
    // Whatever came, the module is left as freshly plugged (as far as it still answers).
    leave();
    if (m_stopped)
        return stopped();
    m_report.conclude();
    return m_report.holds() ? Holds : Fails;
}

bool ModuleCheck::stopping() {
    if (Interruption::signalNumber() != 0 || m_report.outputLost())
        m_stopped = true;
    return m_stopped || m_unanswered;
}

int ModuleCheck::stopped() {
    const int number = Interruption::signalNumber();
    // A signal is named first, even if stdout was closed as well.
    const QString why =
        number != 0 ? Interruption::signalName(number) : QStringLiteral("stdout closed");
    m_report.concludeStopped(why);
    m_err << "orvant-module-check: interrupted (" << why << ") before every row was checked\n";
    m_err.flush();
    return Interrupted;
}

namespace {

// A text FT_ListDevices lists of module `number`, empty when it gives none.
QString listedText(Driver &driver, int number, std::uint32_t what) {
    char text[FT_LIST_TEXT_SIZE] = {};
    if (driver.FT_ListDevices(reinterpret_cast<void *>(std::uintptr_t(number)), text,
                              FT_LIST_BY_INDEX | what) != FT_OK)
        return {};
    return QString::fromUtf8(text);
}

QString orDash(const QString &text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

bool ModuleCheck::findModule(int deviceNumber) {
    std::uint32_t count = 0;
    const FT_STATUS status = m_driver.FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY);
    m_report.heading(QStringLiteral("Modules found"));
    if (status != FT_OK) {
        m_report.fail(QStringLiteral("counting the modules"), statusText(status));
        // The backend knows why where it was refused (the kernel held the modules too long).
        if (const DriverProblem problem = m_driver.lastProblem(); !problem.isNone())
            noModule(problemSentence(problem, u"run the check again"));
        else
            noModule(QStringLiteral("cannot look for modules (no USB subsystem?): ") +
                     statusText(status));
        return false;
    }
    m_report.text(QStringLiteral("%1 module(s) counted").arg(count));
    if (count > 0)
        m_report.text(QStringLiteral("no.  usb       serial            description"));
    // Where each module is and what it calls itself, as the backend lists them.
    bool found = false;
    for (std::uint32_t number = 0; number < count && number <= std::uint32_t(INT_MAX); ++number) {
        ModuleInfo info;
        if (m_driver.moduleInfo(int(number), &info) != FT_OK)
            continue;
        const QString serial = listedText(m_driver, int(number), FT_OPEN_BY_SERIAL_NUMBER);
        const bool checked = int(number) == deviceNumber;
        m_report.text(QStringLiteral("%1  %2 %3 %4%5")
                          .arg(number, -3)
                          .arg(orDash(info.usbPath), -9)
                          .arg(orDash(serial), -17)
                          .arg(orDash(listedText(m_driver, int(number), FT_OPEN_BY_DESCRIPTION)),
                               checked ? QStringLiteral("   <- checked") : QString()));
        if (checked) {
#ifdef ORVANT_HAVE_LIBFTDI
            // Where the kernel shows it, for its serial driver before and after.
            const UsbSysfsDevice sysfs = UsbSysfsDevice::atPortPath(info.usbPath);
            m_module = {sysfs.bus(), sysfs.address(), info.channel};
#endif
            found = true;
        }
    }
    if (count == 0) {
        noModule(QStringLiteral("no module found: no FTDI chip is attached (plug the module "
                                "in; lsusb shows it with the vendor id 0403)"));
        return false;
    }
    if (!found) {
        noModule(QStringLiteral("no module %1: %2 found (--device counts from 0)")
                     .arg(deviceNumber)
                     .arg(count));
        return false;
    }
    return true;
}

bool ModuleCheck::open(int deviceNumber) {
    // Where it is on the bus, for the heading and the reason it cannot be opened.
    QString place;
#ifdef ORVANT_HAVE_LIBFTDI
    if (m_libftdi) {
        place = QStringLiteral(" (%1)").arg(usbPlace(m_module.bus, m_module.address));
        m_report.heading(
            QStringLiteral("Opening module %1 (%2, channel %3)")
                .arg(deviceNumber)
                .arg(usbPlace(m_module.bus, m_module.address), channelName(m_module.interface)));
        const UsbSysfsDevice sysfs(m_module.bus, m_module.address);
        m_driverBefore = sysfs.interfaceDriver(m_module.interface);
        if (!m_driverBefore)
            m_report.info(QStringLiteral("serial driver before"), QStringLiteral("not shown"));
        else
            m_report.info(QStringLiteral("serial driver before"),
                          m_driverBefore->isEmpty() ? QStringLiteral("none") : *m_driverBefore);
    }
#endif
    if (place.isEmpty())
        m_report.heading(QStringLiteral("Opening module %1").arg(deviceNumber));

    const FT_STATUS status = m_driver.FT_Open(deviceNumber, &m_handle);
    if (status == FT_OK) {
        m_report.ok(QStringLiteral("open"));
        // The check for programs on the serial port was cut short: said in the table and on
        // stderr, as the panel says it.
        if (const QString note = m_driver.openNote(); !note.isEmpty()) {
            m_report.info(QStringLiteral("serial port users"), QStringLiteral("not all looked at"));
            m_err << "orvant-module-check: " << note << '\n';
            m_err.flush();
        }
        return true;
    }
    // The backend's own reason where it knows one (no permission, held by another program),
    // with what to do about it in the check's words.
    QString reason = problemSentence(m_driver.lastProblem(), u"run the check again");
    if (reason.isEmpty() && status == FT_DEVICE_NOT_OPENED)
        reason = QStringLiteral("the module is busy: another program has claimed it (a "
                                "panel, or a program on libusb)");
    else if (reason.isEmpty() && status == FT_IO_ERROR)
        reason = QStringLiteral("the module did not answer its setup");
    else if (reason.isEmpty())
        reason = statusText(status);
    m_report.fail(QStringLiteral("open"), reason);
    noModule(QStringLiteral("cannot open module %1%2: %3").arg(deviceNumber).arg(place, reason));
    return false;
}

void ModuleCheck::checkBaudRates() {
    m_report.heading(QStringLiteral("Baud rates of the panel's list, set in turn"));
    for (const std::uint32_t rate : BaudRates) {
        if (stopping())
            return;
        const QString step = QStringLiteral("%1 baud").arg(rate);
        const FT_STATUS status =
            timed([this, rate] { return m_driver.FT_SetBaudRate(m_handle, rate); });
        if (status == FT_OK)
            m_report.ok(step);
        else
            m_report.fail(step, failure(status));
    }
}

bool ModuleCheck::setMode(std::uint8_t mask, std::uint8_t mode, const QString &step) {
    const FT_STATUS status =
        timed([this, mask, mode] { return m_driver.FT_SetBitMode(m_handle, mask, mode); });
    if (status == FT_OK)
        m_report.ok(step);
    else
        m_report.fail(step, failure(status));
    return status == FT_OK;
}

FT_STATUS ModuleCheck::readPins(std::uint8_t *levels) {
    return timed([this, levels] { return m_driver.FT_GetBitMode(m_handle, levels); });
}

FT_STATUS ModuleCheck::write(std::uint8_t levels) {
    std::uint32_t written = 0;
    const FT_STATUS status = timed(
        [this, &levels, &written] { return m_driver.FT_Write(m_handle, &levels, 1, &written); });
    if (status == FT_OK && written != 1)
        return FT_IO_ERROR;
    return status;
}

void ModuleCheck::checkOutputs() {
    m_report.heading(QStringLiteral("All eight lines outputs"));
    if (!setMode(0xFF, FT_BITMODE_ASYNC_BITBANG,
                 QStringLiteral("bit-bang mode, mask 0xFF (all outputs)"))) {
        m_report.skipped(QStringLiteral("patterns"), QStringLiteral("the bit mode is not set"));
        return;
    }
    m_report.text(QStringLiteral("pattern").leftJustified(PatternWidth) +
                  QStringLiteral("written  read      (D7 ... D0)"));
    std::vector<PatternReading> readings;
    for (const LinePattern &pattern : outputPatterns()) {
        if (stopping())
            return;
        const QString name = pattern.name.leftJustified(PatternWidth);
        FT_STATUS status = write(pattern.levels);
        if (status != FT_OK) {
            m_report.fail(name + bits(pattern.levels), QStringLiteral("write: ") + failure(status),
                          pattern.name + QStringLiteral(": write: ") + failure(status));
            continue;
        }
        std::this_thread::sleep_for(Settle);
        std::uint8_t levels = 0;
        status = readPins(&levels);
        if (status != FT_OK) {
            m_report.fail(name + bits(pattern.levels),
                          QStringLiteral("reading the pins: ") + failure(status),
                          pattern.name + QStringLiteral(": reading the pins: ") + failure(status));
            continue;
        }
        const PatternReading reading{pattern.levels, levels};
        readings.push_back(reading);
        const QString step = name + bits(pattern.levels) + QLatin1Char(' ') + bits(levels);
        const QString differing = differingLines(reading);
        if (differing.isEmpty())
            m_report.ok(step);
        else
            m_report.differs(step, differing);
    }
    if (readings.empty())
        return;

    m_report.text(QString());
    m_report.text(QStringLiteral("line  written 0, read  written 1, read"));
    const std::array<LineVerdict, 8> verdicts = diagnoseLines(readings);
    for (int line = 7; line >= 0; --line) {
        const LineVerdict &verdict = verdicts[std::size_t(line)];
        const QString step = QStringLiteral("%1    %2 %3")
                                 .arg(lineName(line))
                                 .arg(verdict.readWhenWritten0, -16)
                                 .arg(verdict.readWhenWritten1);
        if (verdict.holds())
            m_report.ok(step);
        else
            m_report.fail(step, verdict.text(), lineName(line) + QLatin1Char(' ') + verdict.text());
    }
}

void ModuleCheck::checkInputs() {
    m_report.heading(QStringLiteral("All eight lines inputs"));
    if (!setMode(0x00, FT_BITMODE_ASYNC_BITBANG,
                 QStringLiteral("bit-bang mode, mask 0x00 (all inputs)")))
        return;
    std::this_thread::sleep_for(Settle);
    std::uint8_t levels = 0;
    const FT_STATUS status = readPins(&levels);
    if (status != FT_OK) {
        m_report.fail(QStringLiteral("levels read"), failure(status));
        return;
    }
    m_report.info(QStringLiteral("levels read (D7 ... D0)"), bits(levels));
    m_report.text(QStringLiteral("(information only: open inputs read 1 through the module's "
                                 "pull-ups; a connected load may pull them low)"));
}

void ModuleCheck::leave() {
    m_report.heading(QStringLiteral("Leaving the module as freshly plugged"));
    // After a call that had no answer, one request tells whether the module answers again;
    // the others would each wait as long again where it does not.
    const bool stoppedBefore = m_unanswered;
    const FT_STATUS written = write(0x00);
    const QString stopped = QStringLiteral("the module has stopped answering");
    if (written == FT_OK)
        m_report.ok(QStringLiteral("outputs left at 0"));
    else if (stoppedBefore)
        m_report.skipped(QStringLiteral("outputs left at 0"), stopped);
    else
        m_report.fail(QStringLiteral("outputs left at 0"), failure(written));
    if (written != FT_OK && m_unanswered)
        m_report.skipped(QStringLiteral("mode reset"), stopped);
    else
        setMode(0x00, FT_BITMODE_RESET, QStringLiteral("mode reset"));
    const FT_STATUS closed = m_driver.FT_Close(m_handle);
    m_handle = nullptr;
    if (closed == FT_OK)
        m_report.ok(QStringLiteral("close"));
    else
        m_report.fail(QStringLiteral("close"), statusText(closed));

    checkSerialDriver();
}

void ModuleCheck::checkSerialDriver() {
#ifdef ORVANT_HAVE_LIBFTDI
    if (!m_libftdi)
        return;
    const QString step = QStringLiteral("serial driver on interface %1").arg(m_module.interface);
    if (!m_driverBefore) {
        m_report.info(step, QStringLiteral("not shown by the system"));
        return;
    }
    // The backend gives the interface back in the background. While the kernel probes its
    // driver it holds the device, and sysfs would make this row wait with it; the probe of a
    // module that does not answer it takes some 15 s, and the check ends once it is done.
    if (m_libftdi->givingBack(GiveBack)) {
        m_report.fail(step, QStringLiteral("%1 is still being bound after %2 s: the kernel's "
                                           "probe waits for the module to answer its requests")
                                .arg(QString::fromLatin1(SerialDriver))
                                .arg(GiveBack.count() / 1000.0));
        return;
    }
    // None bound as the check began is how a run killed before its end leaves the module;
    // the check leaves it as freshly plugged all the same, with the serial driver bound.
    const bool noneBefore = m_driverBefore->isEmpty();
    const QString expected = noneBefore ? QString::fromLatin1(SerialDriver) : *m_driverBefore;
    // The kernel binds its driver as the interface is released; give it a moment.
    const auto boundNow = [this, &expected] {
        std::optional<QString> now;
        const auto deadline = std::chrono::steady_clock::now() + Rebind;
        do {
            now =
                UsbSysfsDevice(m_module.bus, m_module.address).interfaceDriver(m_module.interface);
            if (now == expected)
                break;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return now;
    };
    std::optional<QString> now = boundNow();
    if (noneBefore && now && now->isEmpty()) {
        giveBackToKernel(m_module.bus, m_module.address, m_module.interface);
        now = boundNow();
    }
    const QString shown = !now             ? QStringLiteral("not shown")
                          : now->isEmpty() ? QStringLiteral("none")
                                           : *now;
    if (!noneBefore && now == m_driverBefore)
        m_report.ok(step, *now + QStringLiteral(" bound again"));
    else if (noneBefore && now && !now->isEmpty())
        m_report.ok(step, *now + QStringLiteral(" bound; none was as the check began (left so "
                                                "by a run that was killed?)"));
    else if (noneBefore && now)
        m_report.info(step, QStringLiteral("none, as before the check: %1 could not be bound "
                                           "(not loaded?)")
                                .arg(expected));
    else
        m_report.fail(step, QStringLiteral("%1 was bound before, now %2")
                                .arg(noneBefore ? QStringLiteral("none") : *m_driverBefore, shown));
#endif
}
