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

using namespace Qt::StringLiterals;

namespace {

// The macro has to expand to a string literal, because QStringLiteral builds the string at compile
// time; the path of the rule is fixed when the test is built.
const QString RuleFile = QStringLiteral(ORVANT_UDEV_RULE);

// The key keeps its braces, as in ATTR{idVendor}, and the value has lost its quotes.
struct Pair {
    QString key;
    QString op;
    QString value;
};

// One rule line as comma-separated KEY op "value" pairs; empty with an error when malformed.
QList<Pair> parseRule(const QString &line, QString *error) {
    // Anchored at the start, so each match takes one pair off the front of the text, with the
    // comma after it. Since a pair must end at a comma or at the end of the line, two pairs with
    // just a space between them do not match.
    static const QRegularExpression pair(QStringLiteral(
        "^\\s*([A-Z]+(?:\\{[^}]+\\})?)\\s*(==|!=|\\+=|-=|:=|=)\\s*\"([^\"]*)\"\\s*(?:,|$)"));
    QList<Pair> pairs;
    QString rest = line;
    // A match spans at least a key, an operator and two quotes, so the rest shrinks on each pass
    // and the loop ends. For MODE="0660", TAG+="uaccess" the first pass leaves TAG+="uaccess", the
    // second leaves nothing.
    while (!rest.trimmed().isEmpty()) {
        const QRegularExpressionMatch match = pair.match(rest);
        if (!match.hasMatch()) {
            *error = u"cannot read '%1'"_s.arg(rest.trimmed());
            // The pairs read so far are dropped: callers take an empty list as the sign of
            // failure, not half a rule.
            return {};
        }
        pairs.append({match.captured(1), match.captured(2), match.captured(3)});
        rest = rest.mid(match.capturedLength());
    }
    return pairs;
}

// Keys udev knows, with the operators each takes.
bool isKnown(const Pair &pair) {
    const bool match = pair.op == u"=="_s || pair.op == u"!="_s;
    const bool assign =
        pair.op == u"="_s || pair.op == u"+="_s || pair.op == u":="_s || pair.op == u"-="_s;
    static const QStringList matchKeys = {u"ACTION"_s, u"SUBSYSTEM"_s, u"SUBSYSTEMS"_s,
                                          u"KERNEL"_s, u"KERNELS"_s,   u"DRIVER"_s,
                                          u"DRIVERS"_s};
    static const QStringList assignKeys = {u"TAG"_s, u"GROUP"_s, u"MODE"_s, u"OWNER"_s,
                                           u"SYMLINK"_s};
    // ATTR{idVendor} becomes ATTR; a key without braces stays whole.
    const QString base = pair.key.section(QLatin1Char('{'), 0, 0);
    // ATTR may also be written with a plain =, while ATTRS, which searches the parent devices too,
    // can be matched but not set.
    if (base == u"ATTR"_s || base == u"ATTRS"_s)
        return match || (base == u"ATTR"_s && pair.op == u"="_s);
    if (base == u"ENV"_s)
        return match || assign;
    if (base == u"TAG"_s)
        return match || assign;
    // The remaining keys go one way: SUBSYSTEM="usb" fails here because it assigns a match key,
    // and a key in neither list fails with any operator.
    return (match && matchKeys.contains(base)) || (assign && assignKeys.contains(base));
}

// A USB id as udev's sysfs attributes spell it: four lowercase hex digits.
QString hex4(std::uint16_t id) {
    // The padding matters: 0x0403 would otherwise come out as 403 and equal no value written in
    // the rule.
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

// Gives the lines that are neither blank nor comments, or an empty list if the file cannot be
// opened, which wellFormed() reports. Each line has to be a whole rule: a backslash continuation
// is not joined, and parseRule() would reject it.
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

// Reads the rule file anew in each check and compares it with the backend's table in both
// directions: each product has one line, and each line has a product. Qt Test runs the slots in
// the order declared and feeds each _data() slot's rows to its namesake.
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
    // A failure here stops the whole run, so a wrong path shows up once and not as a series of
    // later failures.
    QVERIFY2(QFileInfo::exists(RuleFile), qPrintable(RuleFile));
}

void tst_UdevRule::wellFormed() {
    const QStringList lines = ruleLines(RuleFile);
    QVERIFY(!lines.isEmpty());
    for (const QString &line : lines) {
        QString error;
        const QList<Pair> pairs = parseRule(line, &error);
        // Blank lines are already gone, so an empty list can come only from a pair that could not
        // be read, and error then quotes it.
        QVERIFY2(!pairs.isEmpty(), qPrintable(error));
        for (const Pair &pair : pairs)
            QVERIFY2(isKnown(pair), qPrintable(pair.key + pair.op + pair.value));
    }
}

void tst_UdevRule::acceptedByUdevadm() {
    const QString udevadm = QStandardPaths::findExecutable(u"udevadm"_s);
    if (udevadm.isEmpty())
        QSKIP("udevadm is not installed; wellFormed() checks the syntax");
    QProcess help;
    // Asking for the help first tells a udevadm without this subcommand, which is a reason to
    // skip, from one that rejects the rule, which is a failure.
    help.start(udevadm, {u"verify"_s, u"--help"_s});
    if (!help.waitForFinished() || help.exitCode() != 0)
        QSKIP("this udevadm has no 'verify'; wellFormed() checks the syntax");
    QProcess verify;
    verify.start(udevadm, {u"verify"_s, RuleFile});
    QVERIFY(verify.waitForFinished());
    QVERIFY2(verify.exitCode() == 0, verify.readAllStandardError().constData());
}

// The first three rows fail in parseRule(); the last two are read without trouble and fail in
// isKnown().
void tst_UdevRule::parserRejects_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("unquoted value") << u"SUBSYSTEM==usb"_s;
    QTest::newRow("no separator") << uR"(SUBSYSTEM=="usb" ATTR{idVendor}=="0403")"_s;
    QTest::newRow("open quote") << uR"(MODE="0660)"_s;
    QTest::newRow("unknown key") << uR"(VENDOR=="0403")"_s;
    QTest::newRow("assigning a match key") << uR"(SUBSYSTEM="usb")"_s;
}

void tst_UdevRule::parserRejects() {
    // The check above would notice these mistakes.
    QFETCH(QString, line);
    QString error;
    const QList<Pair> pairs = parseRule(line, &error);
    // std::all_of is true for an empty list, so without the test for emptiness an unreadable line
    // would count as accepted.
    const bool accepted = !pairs.isEmpty() && std::all_of(pairs.begin(), pairs.end(), isKnown);
    QVERIFY(!accepted);
}

void tst_UdevRule::coversEveryProduct_data() {
    // The products as the backend counts them, so that one added there needs its rule too.
    QTest::addColumn<QString>("product");
    // An empty table would give no rows, and coversEveryProduct() would then have nothing to
    // check.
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
        // The operator is part of the map's key, so the lookups below also pin it:
        // GROUP:="plugdev" would not be found under GROUP=.
        for (const Pair &pair : parseRule(line, &error))
            values.insert(pair.key + pair.op, pair.value);
        if (values.value(u"ATTR{idProduct}=="_s) != product)
            continue;
        ++matching;
        QCOMPARE(values.value(u"SUBSYSTEM=="_s), u"usb"_s);
        QCOMPARE(values.value(u"ATTR{idVendor}=="_s), hex4(FtdiVendorId));
        QCOMPARE(values.value(u"TAG+="_s), u"uaccess"_s);
        QCOMPARE(values.value(u"GROUP="_s), u"plugdev"_s);
        QCOMPARE(values.value(u"MODE="_s), u"0660"_s);
    }
    // Zero means the product has no line, two or more that it is listed repeatedly.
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
        // A line that cannot be read leaves the map empty and fails here too.
        QVERIFY2(values.value(u"ATTR{idVendor}=="_s) == hex4(FtdiVendorId), qPrintable(line));
        QVERIFY2(products.contains(values.value(u"ATTR{idProduct}=="_s)), qPrintable(line));
    }
}

void tst_UdevRule::takesEffectBeforeUaccess() {
    // logind's 73-seat-late.rules turns the uaccess tag into an ACL; later files are too late.
    const QString name = QFileInfo(RuleFile).fileName();
    static const QRegularExpression numbered(u"^(\\d\\d)-.+\\.rules$"_s);
    const QRegularExpressionMatch match = numbered.match(name);
    QVERIFY2(match.hasMatch(), qPrintable(name));
    // For 60-orvant-panel.rules the captured number is 60, which passes.
    QVERIFY2(match.captured(1).toInt() < 70, qPrintable(name));
}

void tst_UdevRule::installed() {
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess install;
    // Both output streams are merged so that the failure message below holds all that the install
    // step printed.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(
        QStringLiteral(ORVANT_CMAKE_COMMAND),
        {u"--install"_s, QStringLiteral(ORVANT_BINARY_DIR), u"--prefix"_s, prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    // The path is relative to the temporary prefix, which is removed with the prefix object at the
    // end of the test.
    QFile installed(prefix.filePath(u"lib/udev/rules.d/60-orvant-panel.rules"_s));
    QVERIFY2(installed.open(QIODevice::ReadOnly), qPrintable(installed.fileName()));
    QFile source(RuleFile);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QCOMPARE(installed.readAll(), source.readAll());
}

QTEST_GUILESS_MAIN(tst_UdevRule)
#include "tst_udevrule.moc"
