// SPDX-License-Identifier: MIT
#pragma once

#include "checkreport.h"
#include "driver/driver.h"

#ifdef ORVANT_HAVE_LIBFTDI
#include "driver/libftdi/libftdidriver.h"
#endif

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class QTextStream;

// The check of one attached module through one of the panel's own backends: the calls the
// window makes, and the levels read back from the pins. Writes its table as it goes. On the
// libftdi backend it also lists where the modules are on the bus and checks that the
// kernel's serial driver has the module back at the end.
class ModuleCheck {
public:
    // 3 is the command line's (main.cpp).
    enum ExitCode { Holds = 0, Fails = 1, NoModule = 2, Interrupted = 4 };

    // A call on the open module that fails after waiting this long waited for an answer that
    // never came: the module has stopped answering, and the check ends there instead of
    // waiting as long for every row left (a transfer of the libftdi backend gives up after
    // 0.9 s; one the module refuses fails in milliseconds).
    static constexpr std::chrono::milliseconds Unanswered{500};

#ifdef ORVANT_HAVE_LIBFTDI
    // On the libftdi backend, made by the check. The table goes to out; why no module could be
    // checked also goes to err. roots: where the backend looks for programs on the module's
    // serial port (a test's tree of its own).
    ModuleCheck(QTextStream &out, QTextStream &err, SerialPortUsers::Roots roots = {});
#endif
    // On another backend (backend: its name for the heading), kept by the caller.
    ModuleCheck(QTextStream &out, QTextStream &err, Driver &driver, const QString &backend);

    // Checks module number deviceNumber (counted from 0, as the panel counts). Returns the
    // exit code: every row holds, a row failed, no module could be opened, or the check was
    // interrupted (a signal, or its table's reader gone) and stopped early; a module it had
    // opened is then left as at the end of every check.
    int run(int deviceNumber);

private:
    struct Module {
        int bus = 0;
        int address = 0;
        int interface = 0;
    };

    bool findModule(int deviceNumber);
    bool open(int deviceNumber);
    void checkBaudRates();
    void checkOutputs();
    void checkInputs();
    void leave();
    // Whether to stop before the next step: a signal came, or the table cannot be written.
    // Once it says so, the steps left out make the check an interrupted one.
    bool stopping();
    int stopped();
    // After the close: the serial driver bound to the interface again, or bound now where
    // none was as the check began.
    void checkSerialDriver();

    bool setMode(std::uint8_t mask, std::uint8_t mode, const QString &step);
    FT_STATUS write(std::uint8_t levels);
    FT_STATUS readPins(std::uint8_t *levels);
    int noModule(const QString &reason);
    // A call on the open module, timed: one that fails after Unanswered marks the module as
    // no longer answering.
    template <typename Call> FT_STATUS timed(Call call);
    // What a failed row says: the status, or that the module stopped answering.
    QString failure(FT_STATUS status) const;

    QTextStream &m_err;
    CheckReport m_report;
    QString m_backend;
#ifdef ORVANT_HAVE_LIBFTDI
    // The check's own libftdi backend; null on another.
    std::unique_ptr<LibftdiDriver> m_libftdi;
#endif
    // Why an open is refused goes into the check's own report, in the check's words.
    Driver &m_driver;
    FT_HANDLE m_handle = nullptr;
    Module m_module;
    // The driver that held the interface before the check took it; nothing where the system
    // does not show it.
    std::optional<QString> m_driverBefore;
    // Whether a step was left out because the check was to stop.
    bool m_stopped = false;
    // Whether a call waited in vain: the module has stopped answering.
    bool m_unanswered = false;
    // How long the call that had no answer waited.
    std::chrono::milliseconds m_waited{0};
};
