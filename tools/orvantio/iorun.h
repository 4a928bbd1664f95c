// SPDX-License-Identifier: MIT
#pragma once

#include "iorequest.h"
#include "linerecords.h"

#include "driver/driver.h"

#include <QString>

#include <functional>
#include <optional>

class QTextStream;

// One run of orvant-io on a driver: finds the module asked for, opens it, does the command and
// closes it again (the libftdi backend then gives it back to the kernel's serial driver).
// The outcome goes to out, as text or as one line of JSON; what went wrong, and what the user
// should know, to err as lines of their own.
class IoRun {
public:
    // 2 is the command line's (main.cpp).
    enum ExitCode {
        Done = 0,
        // A call on the open module failed: it stopped answering or was pulled out. The lines
        // may have changed in part.
        ModuleFailed = 1,
        // No such module: none attached, none of that number, serial number or USB path, more
        // than one and none chosen, or the modules cannot be counted.
        NoModule = 3,
        // The module is there but cannot be opened: no permission, another program holds it
        // or its serial port, or it is still being given back to the serial driver.
        NotOpened = 4,
        // Ctrl+C, SIGTERM or SIGHUP before the command was done; the module was closed.
        Interrupted = 5,
    };

    using Lines = std::function<void(const QString &line)>;

    // records: nothing where the module's state cannot outlive the process (the simulated
    // driver, whose modules are new in every run).
    IoRun(Driver &driver, QTextStream &out, Lines err, std::optional<LineRecords> records);

    int run(const IoRequest &request);

private:
    struct Module {
        int number = 0;
        QString serial;
        QString description;
        QString usbPath;
        // Whether no other program holds it, where the backend can tell, and why not.
        std::optional<bool> free;
        QString takenBecause;
    };

    // The serial number or description (kind: FT_OPEN_BY_...) of module number, empty
    // where the driver gives none.
    QString listedText(std::uint32_t number, std::uint32_t kind);

    int list(const IoRequest &request);
    // The modules as the driver counts them, or the exit code with its line told.
    std::optional<std::vector<Module>> modules(int *exitCode);
    std::optional<Module> chosen(const IoRequest &request, int *exitCode);
    int open(const Module &module);
    int read(const IoRequest &request, const Module &module);
    int change(const IoRequest &request, const Module &module);
    // The pins, or the exit code with its line told.
    std::optional<std::uint8_t> pins(int *exitCode);
    void printLevels(const IoRequest &request, std::uint8_t pins, std::optional<LineState> state);
    int failed(FT_STATUS status, const QString &what);
    int close(int exitCode);
    bool interrupted() const;

    void tell(const QString &line);

    Driver &m_driver;
    QTextStream &m_out;
    Lines m_err;
    std::optional<LineRecords> m_records;
    FT_HANDLE m_handle = nullptr;
    bool m_open = false;
};
