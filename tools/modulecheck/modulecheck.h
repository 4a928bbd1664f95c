// SPDX-License-Identifier: MIT
#pragma once

#include "checkreport.h"
#include "driver/libftdi/libftdidriver.h"

#include <QString>

#include <cstdint>
#include <optional>

class QTextStream;

// The check of one attached module through the panel's own libftdi backend: the calls the
// window makes, and the levels read back from the pins. Writes its table as it goes.
class ModuleCheck {
public:
    // 3 is the command line's (main.cpp).
    enum ExitCode { Holds = 0, Fails = 1, NoModule = 2, Interrupted = 4 };

    // The table goes to out; why no module could be checked also goes to err. roots: where
    // the backend looks for programs on the module's serial port (a test's tree of its own).
    ModuleCheck(QTextStream &out, QTextStream &err, SerialPortUsers::Roots roots = {});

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
    int noModule(const QString &reason);

    QTextStream &m_err;
    CheckReport m_report;
    // Why an open is refused goes into the check's own report, in the check's words.
    LibftdiDriver m_driver;
    FT_HANDLE m_handle = nullptr;
    Module m_module;
    // The driver that held the interface before the check took it; nothing where the system
    // does not show it.
    std::optional<QString> m_driverBefore;
    // Whether a step was left out because the check was to stop.
    bool m_stopped = false;
};
