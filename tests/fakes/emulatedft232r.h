// SPDX-License-Identifier: MIT
#pragma once

#include "driver/libftdi/serialportusers.h"
#include "ft232rchip.h"
#include "usbtransfer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <mutex>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;
typedef struct _GSource GSource;

// One FT232R module (0403:6001) on USB bus 1, device 2, emulated with umockdev: sysfs as the
// kernel shows it and a usbdevfs node that answers libusb's requests (URBs, the claim of
// interface 0, the kernel's driver on it) for the chip behind it (chip()). Every transfer that
// reaches the device is logged. The kernel's serial driver starts out bound to interface 0.
// Sysfs shows interface 0 (1-1:1.0) with a driver link that follows boundDriver(), naming
// usbfs while an open node holds the interface.
//
// Needs the umockdev preload library (umockdev-wrapper); see unavailableReason().
//
// umockdev 0.17 does not tell the emulation when a node is closed, so an interface claimed
// through a node stays claimed until it is released or the process that had the node open
// has ended (its connection to the emulation gone); the kernel would release it on close.
class EmulatedFt232r {
public:
    using Transfer = UsbTransfer;

    static constexpr const char *DeviceNode = "/dev/bus/usb/001/002";
    static constexpr const char *SerialDriver = "ftdi_sio";
    // The tty the serial driver makes while it is bound: sysfs shows it below interface 0
    // (1-1:1.0/ttyUSB0/tty/ttyUSB0) and the testbed has its node, a plain file that a test can
    // open to hold the serial port as a terminal program does.
    static constexpr const char *SerialPort = "/dev/ttyUSB0";

    // Why the emulation cannot run in this process, or empty when it can.
    static QString unavailableReason();
    // The same as a test's skip message: empty, or what is missing and that umockdev needs it.
    static QString skipMessage();

    EmulatedFt232r();
    ~EmulatedFt232r();
    EmulatedFt232r(const EmulatedFt232r &) = delete;
    EmulatedFt232r &operator=(const EmulatedFt232r &) = delete;

    // False when the device could not be set up; error() says why.
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    QList<Transfer> transfers() const;
    // Control transfers only, in order.
    QList<Transfer> controlTransfers() const;
    QList<Transfer> bulkOutTransfers() const;
    void clearLog();

    // Binding of the kernel's serial driver to interface 0, as the device node reports it,
    // and its changes in order ("detached ftdi_sio", "attached ftdi_sio").
    QString boundDriver() const;
    QStringList driverEvents() const;
    // The requests about the kernel's driver that reached the node, whatever came of them
    // ("disconnect-claim 0", "disconnect 0", "connect 0").
    QStringList driverRequests() const;
    // Whether an open node holds interface 0 now.
    bool isClaimed() const;

    // The next control request with this bRequest is answered with a stall.
    void stallNextRequest(std::uint8_t request);
    // The next bulk OUT transfer is answered with a stall.
    void stallNextBulkOut();
    // The next control request with this bRequest, or the next bulk OUT transfer, is never
    // answered, as by a module that has stopped: the URB stays in flight until it is
    // discarded (libusb does so when the transfer times out) and is then reaped with -ENOENT,
    // the status it is logged with.
    void ignoreNextRequest(std::uint8_t request);
    void ignoreNextBulkOut();
    // The kernel's serial driver will not let go of interface 0: requests to detach it fail
    // with EBUSY and it stays bound.
    void keepSerialDriver();
    // Each request to attach the kernel's serial driver to interface 0 returns only after
    // `probe`, with the driver bound then, as the kernel's probe of ftdi_sio holds the call
    // for a chip that is slow to answer (up to 15 s for one that does not). 0: at once.
    void setSerialDriverProbe(std::chrono::milliseconds probe);
    // File mode of the device node, to take the user's access away.
    bool setNodeMode(unsigned int mode);
    // The module is pulled out: its node answers every request with ENODEV and it leaves
    // sysfs.
    void unplug();

    // Where a test's libftdi backend looks for programs on the serial port: the testbed's
    // sysfs, its /dev by the name /proc shows for the nodes opened in it, and a /proc that
    // holds this process alone, so that the check costs the same on every machine and still
    // finds the port where the test itself holds it.
    SerialPortUsers::Roots serialPortRoots() const;

    // The chip behind the node: its lines, their faults, the requests it refuses.
    Ft232rChip &chip() { return m_chip; }
    const Ft232rChip &chip() const { return m_chip; }

    // The kernel holds the device for this long from now, as while it probes a driver on it
    // (for another program's give-back, say): every request to the node waits until then.
    void holdInKernel(std::chrono::milliseconds time);

    // The kernel's serial driver is unloaded (or blacklisted): asked to attach it, the kernel
    // binds nothing. A driver bound now stays bound.
    void unloadSerialDriver();

private:
    bool createNodeFile();
    static int handleIoctl(UMockdevIoctlBase *handler, UMockdevIoctlClient *client, void *self);
    bool handle(UMockdevIoctlClient *client);
    void handleLocked(UMockdevIoctlClient *client);
    // Claims interface 0 for client; sets error (EBUSY) when another node holds it.
    bool claim(UMockdevIoctlClient *client, int &error);
    void submitUrb(UMockdevIoctlClient *client);
    void reapUrb(UMockdevIoctlClient *client);
    void discardUrb(UMockdevIoctlClient *client);
    // Whether the device is not to answer this transfer; clears the request for it.
    bool takeUnanswered(const Transfer &transfer);
    // The attach of the serial driver under way: answered when the probe's time is up.
    void probeSerialDriver(UMockdevIoctlClient *client);
    static int endProbe(void *self);
    void bindSerialDriver();

    UMockdevTestbed *m_testbed = nullptr;
    UMockdevIoctlBase *m_handler = nullptr;
    QString m_sysfsPath;
    QString m_error;
    // The chip behind the node; it keeps its own lock.
    Ft232rChip m_chip;

    mutable std::mutex m_mutex;
    QList<Transfer> m_log;
    // A submitted URB and the device's answer, until libusb reaps it.
    struct Completion {
        UMockdevIoctlData *urb = nullptr; // owned
        int status = 0;
        int actualLength = 0;
        // For IN transfers: the bytes from the start of the URB's buffer.
        QByteArray answer;
    };
    QList<Completion> m_pending;
    QString m_driver = QString::fromLatin1(SerialDriver);
    QStringList m_driverEvents;
    QStringList m_driverRequests;
    // The open node that claimed interface 0, if any, with a reference held. Once its
    // connection has gone (the process that had it open ended), the claim goes with it, as
    // the kernel releases it when the node is closed.
    UMockdevIoctlClient *m_claimedBy = nullptr;
    void setClaimedBy(UMockdevIoctlClient *client);
    bool claimHeld() const;
    void dropClaimOfClosedNode();
    bool m_unplugged = false;
    // Until when requests wait (holdInKernel()).
    std::chrono::steady_clock::time_point m_heldUntil;
    // No request: m_stallRequest and m_ignoreRequest hold a bRequest, or this.
    static constexpr int NoRequest = -1;
    int m_stallRequest = NoRequest;
    bool m_stallBulkOut = false;
    // URBs the device never answers, until they are discarded.
    QList<Completion> m_unanswered;
    int m_ignoreRequest = NoRequest;
    bool m_ignoreBulkOut = false;
    bool m_keepSerialDriver = false;
    std::chrono::milliseconds m_probe{0};
    // The attach request that waits for its probe, and the timer that answers it.
    UMockdevIoctlClient *m_probing = nullptr;
    GSource *m_probeTimer = nullptr;

    // Adds interface 0 to sysfs, with its driver link.
    bool addInterface();
    void linkDriver();
    // Makes the serial driver's tty in sysfs and its node, or takes them away.
    void showSerialPort(bool shown);

    bool m_serialDriverUnloaded = false;
    // The interface's directory in the testbed's sysfs, and what its driver link names now
    // (empty for none).
    QString m_interfaceDirectory;
    QString m_linkedDriver;
};

// In a test's initTestCase() (with <QTest>): skips the whole test where the module cannot be
// emulated.
#define ORVANT_SKIP_WITHOUT_EMULATED_FT232R()                                                      \
    do {                                                                                           \
        const QString skipMessage = EmulatedFt232r::skipMessage();                                 \
        if (!skipMessage.isEmpty())                                                                \
            QSKIP(qPrintable(skipMessage));                                                        \
    } while (false)

// In a test's init(): plugs a fresh emulated module into `device`, a
// std::unique_ptr<EmulatedFt232r>, and fails the test function if it could not be set up.
#define ORVANT_PLUG_IN_EMULATED_FT232R(device)                                                     \
    do {                                                                                           \
        (device) = std::make_unique<EmulatedFt232r>();                                             \
        QVERIFY2((device)->isValid(), qPrintable((device)->error()));                              \
    } while (false)
