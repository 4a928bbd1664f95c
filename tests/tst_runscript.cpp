// SPDX-License-Identifier: MIT
// scripts/run.sh without --driver starts on the simulated module unless an FTDI module is
// attached: the test of scripts/setup.sh's orvant_ftdi_module_attached, which it asks, on
// trees made to look like /sys/bus/usb/devices. A module counts when it has FTDI's vendor id
// and one of the product ids of the udev rule, as the libftdi backend counts it.

#include "faketree.h"
#include "toolrun.h"

#include "driver/ftdiproducts.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_RunScript : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void moduleAttached_data();
    void moduleAttached();

private:
    QString m_source;
};

namespace {

// The lines of a FakeTree for a USB device in the folder "devices".
QStringList usbDevice(const QString &name, const QString &vendor, const QString &product) {
    return {u"devices/%1/idVendor=%2"_s.arg(name, vendor),
            u"devices/%1/idProduct=%2"_s.arg(name, product)};
}

} // namespace

void tst_RunScript::initTestCase() {
    m_source = qEnvironmentVariable("ORVANT_SOURCE_DIR");
    if (m_source.isEmpty())
        QSKIP("ORVANT_SOURCE_DIR is not set: run through ctest");
    if (findTool(u"bash"_s).isEmpty())
        QSKIP("bash is not installed");
}

void tst_RunScript::moduleAttached_data() {
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<bool>("attached");
    const QStringList hub = usbDevice(u"usb1"_s, u"1d6b"_s, u"0002"_s);
    QTest::newRow("no USB devices at all") << QStringList{u"devices/"_s} << false;
    QTest::newRow("a hub only") << hub << false;
    QTest::newRow("an FTDI chip of a product id of its own")
        << hub + usbDevice(u"1-1"_s, u"0403"_s, u"fa00"_s) << false;
    QTest::newRow("another vendor's device with an FTDI product id")
        << hub + usbDevice(u"1-1"_s, u"1234"_s, u"6001"_s) << false;
    // A device's interfaces lie beside it and have no ids of their own.
    QTest::newRow("an interface folder") << hub + QStringList{u"devices/1-1:1.0/"_s} << false;
    // Every product of the table, behind a hub.
    for (const FtdiProduct &product : ftdiProducts()) {
        const QString id = QString::number(product.productId, 16).rightJustified(4, u'0');
        QTest::newRow(qPrintable(u"FTDI "_s + id))
            << hub + usbDevice(u"1-2"_s, u"0403"_s, id) << true;
    }
}

void tst_RunScript::moduleAttached() {
    QFETCH(QStringList, tree);
    QFETCH(bool, attached);
    const FakeTree sysfs(tree);
    QVERIFY(sysfs.isValid());
    const ToolRun run = runTool(
        u"bash"_s,
        {u"-c"_s, u"source \"$1/scripts/setup.sh\" && orvant_ftdi_module_attached \"$1\" \"$2\""_s,
         u"bash"_s, m_source, sysfs.absolute(u"devices"_s)},
        30000);
    QVERIFY2(run.exitCode == 0 || run.exitCode == 1, qPrintable(run.report()));
    QVERIFY2(run.err.isEmpty(), qPrintable(run.report()));
    QCOMPARE(run.exitCode == 0, attached);
}

QTEST_GUILESS_MAIN(tst_RunScript)
#include "tst_runscript.moc"
