// SPDX-License-Identifier: MIT
// What sysfs shows of a USB device (its product text, its interfaces' folders and drivers),
// on trees of files made to look like the kernel's.

#include "driver/libftdi/usbsysfs.h"
#include "faketree.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Two devices whose port paths share a beginning: 1-1 (bus 1, device 2), an FT232R bound to
// ftdi_sio, and 1-10 (bus 1, device 5) with its interface held through usbfs.
const QStringList TwoDevices = {
    u"sys/bus/usb/devices/1-1/busnum=1"_s,
    u"sys/bus/usb/devices/1-1/devnum=2"_s,
    u"sys/bus/usb/devices/1-1/product=FT232R USB UART"_s,
    u"sys/bus/usb/devices/1-1:1.0/driver->/sys/bus/usb/drivers/ftdi_sio"_s,
    u"sys/bus/usb/drivers/ftdi_sio/"_s,
    u"sys/bus/usb/devices/1-10/busnum=1"_s,
    u"sys/bus/usb/devices/1-10/devnum=5"_s,
    u"sys/bus/usb/devices/1-10/product=ORVANT IO-8"_s,
    u"sys/bus/usb/devices/1-10:1.0/driver->/sys/bus/usb/drivers/usbfs"_s,
    u"sys/bus/usb/drivers/usbfs/"_s,
};

} // namespace

// One test driven by a table: a row holds a file tree, the bus, address and interface to look up,
// and the answers expected from UsbSysfsDevice.
class tst_UsbSysfs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void device_data();
    void device();
};

void tst_UsbSysfs::device_data() {
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<int>("bus");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("interface");
    // Whether the device itself is found; its interface may still be missing.
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("product");
    // The interface's folder under sys/bus/usb/devices/ and its driver; both empty for an
    // interface sysfs does not show.
    QTest::addColumn<QString>("interfaceFolder");
    QTest::addColumn<QString>("driver");

    QTest::newRow("bound to ftdi_sio") << TwoDevices << 1 << 2 << 0 << true << u"FT232R USB UART"_s
                                       << u"1-1:1.0"_s << u"ftdi_sio"_s;
    // The folder name 1-10 begins with 1-1, so a lookup by the start of the name could confuse the
    // two devices.
    QTest::newRow("held through usbfs, its port path longer")
        << TwoDevices << 1 << 5 << 0 << true << u"ORVANT IO-8"_s << u"1-10:1.0"_s << u"usbfs"_s;
    // The device is there and keeps its product text; just the answers about interface 1 are
    // empty.
    QTest::newRow("an interface it does not have")
        << TwoDevices << 1 << 2 << 1 << true << u"FT232R USB UART"_s << QString() << QString();
    // This row and the next each change one half of the pair 1 and 2, so bus and address both have
    // to agree.
    QTest::newRow("another bus") << TwoDevices << 2 << 2 << 0 << false << QString() << QString()
                                 << QString();
    QTest::newRow("another device address")
        << TwoDevices << 1 << 3 << 0 << false << QString() << QString() << QString();
    // The tree has no sys folder at all, which has to read as a device not shown.
    QTest::newRow("no sysfs") << QStringList{u"dev/"_s} << 1 << 2 << 0 << false << QString()
                              << QString() << QString();
    // The interface has a folder but no driver link, so its folder is expected along with an empty
    // driver name.
    QTest::newRow("no product text, no driver bound")
        << QStringList{u"sys/bus/usb/devices/3-2/busnum=3"_s, u"sys/bus/usb/devices/3-2/devnum=7"_s,
                       u"sys/bus/usb/devices/3-2:1.0/"_s}
        << 3 << 7 << 0 << true << QString() << u"3-2:1.0"_s << QString();
    // Interface 1 is the folder ending in .1; its neighbour has another driver, so taking the
    // wrong one would show.
    QTest::newRow("the second interface of a dual-channel chip")
        << QStringList{u"sys/bus/usb/devices/2-4/busnum=2"_s,
                       u"sys/bus/usb/devices/2-4/devnum=9"_s,
                       u"sys/bus/usb/devices/2-4:1.0/driver->/sys/bus/usb/drivers/usbfs"_s,
                       u"sys/bus/usb/devices/2-4:1.1/driver->/sys/bus/usb/drivers/ftdi_sio"_s,
                       u"sys/bus/usb/drivers/usbfs/"_s,
                       u"sys/bus/usb/drivers/ftdi_sio/"_s}
        << 2 << 9 << 1 << true << QString() << u"2-4:1.1"_s << u"ftdi_sio"_s;
}

void tst_UsbSysfs::device() {
    QFETCH(QStringList, tree);
    QFETCH(int, bus);
    QFETCH(int, address);
    QFETCH(int, interface);
    QFETCH(bool, shown);
    QFETCH(QString, product);
    QFETCH(QString, interfaceFolder);
    QFETCH(QString, driver);

    const FakeTree fake(tree);
    QVERIFY(fake.isValid());
    // The third argument puts the fake tree in the place of the real /sys, so no USB device is
    // needed.
    const UsbSysfsDevice device(bus, address, fake.absolute(u"sys"_s));
    QCOMPARE(device.isShown(), shown);
    QCOMPARE(device.product(), product);
    // An empty folder in the row stands for an interface that is not shown: the directory must be
    // empty and the driver must have no value.
    if (interfaceFolder.isEmpty()) {
        QCOMPARE(device.interfaceDirectory(interface), QString());
        QVERIFY(!device.interfaceDriver(interface).has_value());
    } else {
        QCOMPARE(device.interfaceDirectory(interface),
                 fake.absolute(u"sys/bus/usb/devices/"_s + interfaceFolder));
        // The fallback text keeps two cases apart: an interface with no driver bound gives an
        // empty string, while a missing value would become "(not shown)" and fail the comparison
        // with the empty name.
        QCOMPARE(device.interfaceDriver(interface).value_or(u"(not shown)"_s), driver);
    }
}

// No widgets are used, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(tst_UsbSysfs)
#include "tst_usbsysfs.moc"
