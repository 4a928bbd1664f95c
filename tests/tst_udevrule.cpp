// SPDX-License-Identifier: MIT
// The udev rule shipped for the modules: well-formed, covering exactly the FTDI products of
// the libftdi backend's table, giving access to the seat's user and to plugdev, and installed.

#include "driver/ftdiproducts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString RuleFile = QStringLiteral(ORVANT_UDEV_RULE);

struct Pair {
    QString key;
    QString op;
    QString value;
};

// One rule line as comma-separated KEY op "value" pairs; empty with an error when malformed.
QList<Pair> parseRule(const QString &line, QString *error) {
    static const QRegularExpression pair(QStringLiteral(
        "^\\s*([A-Z]+(?:\\{[^}]+\\})?)\\s*(==|!=|\\+=|-=|:=|=)\\s*\"([^\"]*)\"\\s*(?:,|$)"));
    QList<Pair> pairs;
    QString rest = line;
    while (!rest.trimmed().isEmpty()) {
        const QRegularExpressionMatch match = pair.match(rest);
        if (!match.hasMatch()) {
            *error = u"cannot read '%1'"_qs.arg(rest.trimmed());
            return {};
        }
        pairs.append({match.captured(1), match.captured(2), match.captured(3)});
        rest = rest.mid(match.capturedLength());
    }
    return pairs;
}

// Keys udev knows, with the operators each takes.
bool isKnown(const Pair &pair) {
    const bool match = pair.op == u"=="_qs || pair.op == u"!="_qs;
    const bool assign =
        pair.op == u"="_qs || pair.op == u"+="_qs || pair.op == u":="_qs || pair.op == u"-="_qs;
    static const QStringList matchKeys = {u"ACTION"_qs, u"SUBSYSTEM"_qs, u"SUBSYSTEMS"_qs,
                                          u"KERNEL"_qs, u"KERNELS"_qs,   u"DRIVER"_qs,
                                          u"DRIVERS"_qs};
    static const QStringList assignKeys = {u"TAG"_qs, u"GROUP"_qs, u"MODE"_qs, u"OWNER"_qs,
                                           u"SYMLINK"_qs};
    const QString base = pair.key.section(QLatin1Char('{'), 0, 0);
    if (base == u"ATTR"_qs || base == u"ATTRS"_qs)
        return match || (base == u"ATTR"_qs && pair.op == u"="_qs);
    if (base == u"ENV"_qs)
        return match || assign;
    if (base == u"TAG"_qs)
        return match || assign;
    return (match && matchKeys.contains(base)) || (assign && assignKeys.contains(base));
}

// A USB id as udev's sysfs attributes spell it: four lowercase hex digits.
QString hex4(std::uint16_t id) {
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

QStringList ruleLines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#')))
            lines.append(line);
    }
    return lines;
}

} // namespace

class tst_UdevRule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void wellFormed();
    void acceptedByUdevadm();
    void parserRejects_data();
    void parserRejects();
    void coversEveryProduct_data();
    void coversEveryProduct();
    void coversNothingElse();
    void takesEffectBeforeUaccess();
    void installed();
};

void tst_UdevRule::initTestCase() {
    QVERIFY2(QFileInfo::exists(RuleFile), qPrintable(RuleFile));
}

void tst_UdevRule::wellFormed() {
    const QStringList lines = ruleLines(RuleFile);
    QVERIFY(!lines.isEmpty());
    for (const QString &line : lines) {
        QString error;
        const QList<Pair> pairs = parseRule(line, &error);
        QVERIFY2(!pairs.isEmpty(), qPrintable(error));
        for (const Pair &pair : pairs)
            QVERIFY2(isKnown(pair), qPrintable(pair.key + pair.op + pair.value));
    }
}

void tst_UdevRule::acceptedByUdevadm() {
    const QString udevadm = QStandardPaths::findExecutable(u"udevadm"_qs);
    if (udevadm.isEmpty())
        QSKIP("udevadm is not installed; wellFormed() checks the syntax");
    QProcess help;
    help.start(udevadm, {u"verify"_qs, u"--help"_qs});
    if (!help.waitForFinished() || help.exitCode() != 0)
        QSKIP("this udevadm has no 'verify'; wellFormed() checks the syntax");
    QProcess verify;
    verify.start(udevadm, {u"verify"_qs, RuleFile});
    QVERIFY(verify.waitForFinished());
    QVERIFY2(verify.exitCode() == 0, verify.readAllStandardError().constData());
}

void tst_UdevRule::parserRejects_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("unquoted value") << u"SUBSYSTEM==usb"_qs;
    QTest::newRow("no separator") << uR"(SUBSYSTEM=="usb" ATTR{idVendor}=="0403")"_qs;
    QTest::newRow("open quote") << uR"(MODE="0660)"_qs;
    QTest::newRow("unknown key") << uR"(VENDOR=="0403")"_qs;
    QTest::newRow("assigning a match key") << uR"(SUBSYSTEM="usb")"_qs;
}

void tst_UdevRule::parserRejects() {
    // The check above would notice these mistakes.
    QFETCH(QString, line);
    QString error;
    const QList<Pair> pairs = parseRule(line, &error);
    const bool accepted = !pairs.isEmpty() && std::all_of(pairs.begin(), pairs.end(), isKnown);
    QVERIFY(!accepted);
}

void tst_UdevRule::coversEveryProduct_data() {
    // The products as the backend counts them, so that one added there needs its rule too.
    QTest::addColumn<QString>("product");
    QVERIFY(!ftdiProducts().empty());
    for (const FtdiProduct &product : ftdiProducts()) {
        const QString id = hex4(product.productId);
        QTest::newRow(qPrintable(id)) << id;
    }
}

void tst_UdevRule::coversEveryProduct() {
    QFETCH(QString, product);
    int matching = 0;
    for (const QString &line : ruleLines(RuleFile)) {
        QString error;
        QMap<QString, QString> values;
        for (const Pair &pair : parseRule(line, &error))
            values.insert(pair.key + pair.op, pair.value);
        if (values.value(u"ATTR{idProduct}=="_qs) != product)
            continue;
        ++matching;
        QCOMPARE(values.value(u"SUBSYSTEM=="_qs), u"usb"_qs);
        QCOMPARE(values.value(u"ATTR{idVendor}=="_qs), hex4(FtdiVendorId));
        QCOMPARE(values.value(u"TAG+="_qs), u"uaccess"_qs);
        QCOMPARE(values.value(u"GROUP="_qs), u"plugdev"_qs);
        QCOMPARE(values.value(u"MODE="_qs), u"0660"_qs);
    }
    QCOMPARE(matching, 1);
}

void tst_UdevRule::coversNothingElse() {
    // Every line of the rule opens one product of the backend's table, and only FTDI's: a
    // product dropped from the table cannot stay open to users.
    QStringList products;
    for (const FtdiProduct &product : ftdiProducts())
        products.append(hex4(product.productId));
    for (const QString &line : ruleLines(RuleFile)) {
        QString error;
        QMap<QString, QString> values;
        for (const Pair &pair : parseRule(line, &error))
            values.insert(pair.key + pair.op, pair.value);
        QVERIFY2(values.value(u"ATTR{idVendor}=="_qs) == hex4(FtdiVendorId), qPrintable(line));
        QVERIFY2(products.contains(values.value(u"ATTR{idProduct}=="_qs)), qPrintable(line));
    }
}

void tst_UdevRule::takesEffectBeforeUaccess() {
    // logind's 73-seat-late.rules turns the uaccess tag into an ACL; later files are too late.
    const QString name = QFileInfo(RuleFile).fileName();
    static const QRegularExpression numbered(u"^(\\d\\d)-.+\\.rules$"_qs);
    const QRegularExpressionMatch match = numbered.match(name);
    QVERIFY2(match.hasMatch(), qPrintable(name));
    QVERIFY2(match.captured(1).toInt() < 70, qPrintable(name));
}

void tst_UdevRule::installed() {
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(
        QStringLiteral(ORVANT_CMAKE_COMMAND),
        {u"--install"_qs, QStringLiteral(ORVANT_BINARY_DIR), u"--prefix"_qs, prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    QFile installed(prefix.filePath(u"lib/udev/rules.d/60-orvant-panel.rules"_qs));
    QVERIFY2(installed.open(QIODevice::ReadOnly), qPrintable(installed.fileName()));
    QFile source(RuleFile);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QCOMPARE(installed.readAll(), source.readAll());
}

QTEST_GUILESS_MAIN(tst_UdevRule)
#include "tst_udevrule.moc"
