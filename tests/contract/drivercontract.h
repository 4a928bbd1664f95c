// SPDX-License-Identifier: MIT
#pragma once

#include "driver/driver.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

// How an open is made to fail in the contract's table.
enum class OpenFailure {
    NoSuchModule,   // a device number one past the modules attached
    NegativeNumber, // device number -1
    ModuleFails,    // the module (or the library) fails the open
    AlreadyOpen,    // the module is open on this driver already
    NowhereToPut,   // no place for the handle (a null pointer)
};

// One backend as the driver contract sees it: a driver on one attached module, and the view
// of that module (or library) that shows what reached it. Each backend's contract test
// defines contractBackend(); the contract's table runs the same on every one.
class ContractBackend {
public:
    virtual ~ContractBackend() = default;

    virtual QString name() const = 0;
    // Empty when the backend can be tested here, otherwise why not; the test then skips.
    virtual QString unavailableReason() const { return {}; }

    // A fresh module and a fresh driver for each test function, dropped after it.
    virtual void setUp() = 0;
    virtual void tearDown() = 0;
    virtual Driver &driver() = 0;
    // Another driver object of the same backend.
    virtual std::unique_ptr<Driver> makeDriver() = 0;

    // False when FT_ListDevices goes to a library that answers every kind of list itself;
    // true when the backend counts the modules itself and refuses every other list.
    virtual bool countsModulesItself() const { return true; }
    // Everything that has reached the module or the library, one line per request; a call
    // the backend refuses adds nothing to it.
    virtual QStringList reached() const = 0;

    // Makes the module or library fail the next open; returns the status it fails with.
    virtual FT_STATUS failNextOpen() = 0;
    // Before an open that must fail as `failure` says with `status`: a backend that asks a
    // library which modules there are tells the fake library to answer so. A backend that
    // finds out for itself needs nothing.
    virtual void prepareFailingOpen(OpenFailure /*failure*/, FT_STATUS /*status*/) {}
    // Prepares the module or library to fail the next close and free the handle all the same,
    // as a library does; returns the status the close reports, or nothing when this backend
    // has no such failure.
    virtual std::optional<FT_STATUS> arrangeFailingClose() = 0;
    // Lets the module or library work normally again after an arranged failure.
    virtual void clearFailures() = 0;
    // Pulls the module out, and what the module or library says from then on follows.
    virtual void unplug() = 0;
    // Whether a failed write reports 0 bytes written (rather than leaving the count alone).
    virtual bool zeroesWrittenOnFailure() const { return false; }

    // Before FT_GetBitMode is to read `levels`: a backend that asks a library tells the fake
    // library to answer them; one whose module follows the lines itself needs nothing.
    virtual void preparePins(std::uint8_t /*levels*/) {}
    // The attached module's serial number and description as FT_ListDevices lists them.
    virtual QString serialNumber() const = 0;
    virtual QString description() const = 0;
    // What moduleInfo() says of the attached module, while it is closed and while this driver
    // has it open.
    virtual ModuleInfo infoWhileClosed() const = 0;
    virtual ModuleInfo infoWhileOpen() const = 0;

    // Destroys driver() as the end of the program does, with what it has open, and keeps the
    // module (or library) for the checks that follow; setUp() makes the next driver.
    virtual void dropDriver() = 0;
    // Whether a handle on the module is open now, as the module or library sees it. A module
    // pulled out holds none, and simulated modules go with their driver.
    virtual bool moduleHeldOpen() const = 0;

    // What only this backend checks: after a count of the modules, after a failed open, after
    // a session in the window (before its close), and after dropDriver().
    virtual void checkAfterListing() {}
    virtual void checkAfterFailedOpen(OpenFailure /*failure*/) {}
    virtual void checkAfterWindowSession() {}
    virtual void checkAfterWindowClosed() {}
    virtual void checkAfterDriverDropped(bool /*pulledOut*/) {}
};

ContractBackend &contractBackend();
