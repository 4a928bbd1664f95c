// SPDX-License-Identifier: MIT
// The Debian package that `cpack -G DEB` builds: its control fields, its dependencies on the
// real run-time libraries, its contents, its copyright and changelog, and what Debian's
// package checker says of it.

#include "installedfiles.h"
#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Package names of a Depends field, without versions or alternatives.
QStringList packageNames(const QString &depends) {
    QStringList names;
    for (const QString &clause : depends.split(u',', Qt::SkipEmptyParts)) {
        for (const QString &alternative : clause.split(u'|')) {
            const QString name = alternative.trimmed().section(u' ', 0, 0).section(u'(', 0, 0);
            if (!name.isEmpty())
                names.append(name);
        }
    }
    return names;
}

// Whether a Depends field names the package, under its name of any release: with Debian 13's
// move to a 64-bit time_t, libraries whose interface changed with it got a new package name,
// the old one with "t64" after it (libqt6core6 became libqt6core6t64; libqt6gui6 kept its name).
bool dependsOn(const QString &depends, const QString &package) {
    const QStringList names = packageNames(depends);
    return names.contains(package) || names.contains(package + u"t64"_s);
}

// The text of a file, or empty.
QString readText(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The text of the stand-alone paragraph "License: <name>" of a machine-readable copyright
// file, unfolded: the leading space of each line dropped, a line of " ." made empty.
QString licenseText(const QString &copyright, const QString &name) {
    for (const QString &paragraph : copyright.split(u"\n\n"_s)) {
        QStringList lines = paragraph.trimmed().split(u'\n');
        if (lines.constFirst() != u"License: "_s + name)
            continue;
        lines.removeFirst();
        for (QString &line : lines)
            line = line == u" ."_s ? QString() : line.mid(1);
        return lines.join(u'\n').trimmed();
    }
    return {};
}

// The E: (error) and W: (warning) lines of lintian's output.
QStringList lintianFindings(const ToolRun &run) {
    QStringList findings;
    for (const QString &line : (run.out + u'\n' + run.err).split(u'\n')) {
        if (line.startsWith(u"E: "_s) || line.startsWith(u"W: "_s))
            findings.append(line);
    }
    return findings;
}

} // namespace

class tst_DebianPackage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void controlFields_data();
    void controlFields();
    void dependencies_data();
    void dependencies();
    void contents_data();
    void contents();
    void nothingElseInPackage();
    void everyProgramHasItsPage();
    void toolsRunFromThePackage_data();
    void toolsRunFromThePackage();
    void copyrightNamesLicence();
    void changelogHasThisRelease();
    void lintianAccepts();
    void lintianCatchesMissingCopyright();

private:
    QString field(const QString &name) const;
    QString unpacked(const QString &path) const { return m_output.filePath(u"root/"_s + path); }
    QString lintian() const;

    QTemporaryDir m_output;
    QString m_package;
    QString m_dpkgDeb;
    QString m_contents;
};

void tst_DebianPackage::initTestCase() {
    m_dpkgDeb = findTool(u"dpkg-deb"_s);
    const QString cpack = qEnvironmentVariable("ORVANT_CPACK_COMMAND");
    if (m_dpkgDeb.isEmpty() || findTool(u"dpkg-shlibdeps"_s).isEmpty())
        QSKIP("dpkg-deb or dpkg-shlibdeps is not installed (Debian packages dpkg, dpkg-dev)");
    if (cpack.isEmpty() || !QFileInfo(cpack).isExecutable())
        QSKIP("cpack is not there");
    QVERIFY(m_output.isValid());

    const QString build = qEnvironmentVariable("ORVANT_BUILD_DIR");
    const ToolRun run = runTool(cpack,
                                {u"--config"_s, build + u"/CPackConfig.cmake"_s, u"-G"_s, u"DEB"_s,
                                 u"-B"_s, m_output.path()},
                                300000);
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    const QStringList debs = QDir(m_output.path()).entryList({u"*.deb"_s}, QDir::Files);
    QVERIFY2(debs.size() == 1, qPrintable(debs.join(u' ') + u'\n' + run.report()));
    m_package = m_output.filePath(debs.first());

    const ToolRun listing = runTool(m_dpkgDeb, {u"-c"_s, m_package});
    QVERIFY2(listing.exitCode == 0, qPrintable(listing.report()));
    m_contents = listing.out;
    const ToolRun unpack = runTool(m_dpkgDeb, {u"-x"_s, m_package, m_output.filePath(u"root"_s)});
    QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.report()));
}

QString tst_DebianPackage::field(const QString &name) const {
    return runTool(m_dpkgDeb, {u"-f"_s, m_package, name}).out.trimmed();
}

void tst_DebianPackage::controlFields_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("package") << u"Package"_s << u"^orvant-panel$"_s;
    QTest::newRow("version") << u"Version"_s << u"^\\d+\\.\\d+\\.\\d+"_s;
    QTest::newRow("architecture") << u"Architecture"_s << u"^[a-z0-9]+$"_s;
    QTest::newRow("maintainer") << u"Maintainer"_s << u"^\\S.* <[^ >]+@[^ >]+>$"_s;
    QTest::newRow("section") << u"Section"_s << u"^electronics$"_s;
    // Qt's wayland plugin, for Wayland desktops; without it the panel runs through XWayland.
    QTest::newRow("recommends") << u"Recommends"_s << u"^qt6-wayland$"_s;
    QTest::newRow("description")
        << u"Description"_s << u"^test panel for ORVANT USB I/O modules(\\n [^ \\n][^\\n]*)+$"_s;
}

void tst_DebianPackage::controlFields() {
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    const QString value = field(name);
    const QRegularExpression expected(pattern, QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(expected.match(value).hasMatch(), qPrintable(name + u": "_s + value));
}

void tst_DebianPackage::dependencies_data() {
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("libraryInBinary");
    // Found by dpkg-shlibdeps from what the program links.
    QTest::newRow("Qt Widgets") << u"libqt6widgets6"_s << u"libQt6Widgets.so"_s;
    QTest::newRow("Qt Gui") << u"libqt6gui6"_s << u"libQt6Gui.so"_s;
    QTest::newRow("Qt Core") << u"libqt6core6"_s << u"libQt6Core.so"_s;
    QTest::newRow("C++ library") << u"libstdc++6"_s << u"libstdc++.so"_s;
    QTest::newRow("C library") << u"libc6"_s << u"libc.so"_s;
    // Only in a build whose libftdi backend is linked.
    QTest::newRow("libftdi") << u"libftdi1-2"_s << u"libftdi1.so"_s;
    QTest::newRow("libusb") << u"libusb-1.0-0"_s << u"libusb-1.0.so"_s;
    // Named by hand: the window's font falls back to Liberation Sans, and the platform
    // plugins that show the window are only recommended by Qt's packages.
    QTest::newRow("font") << u"fonts-liberation2"_s << QString();
    QTest::newRow("platform plugins") << u"qt6-qpa-plugins"_s << QString();
}

void tst_DebianPackage::dependencies() {
    QFETCH(QString, package);
    QFETCH(QString, libraryInBinary);
    if (!libraryInBinary.isEmpty()) {
        const ToolRun ldd = runTool(u"ldd"_s, {qEnvironmentVariable("ORVANT_PANEL_BINARY")}, 30000);
        QVERIFY2(ldd.exitCode == 0, qPrintable(ldd.report()));
        if (!ldd.out.contains(libraryInBinary))
            QSKIP(qPrintable(u"the program does not link "_s + libraryInBinary));
    }
    const QString depends = field(u"Depends"_s);
    QVERIFY2(dependsOn(depends, package), qPrintable(depends));
}

void tst_DebianPackage::contents_data() {
    QTest::addColumn<QString>("path");
    for (const InstalledFile &file : installedFileTable())
        QTest::newRow(file.role) << u"./usr/"_s + file.path;
}

void tst_DebianPackage::contents() {
    QFETCH(QString, path);
    // dpkg-deb -c lists one file a line, its path last.
    const QRegularExpression line(u"\\s"_s + QRegularExpression::escape(path) + u"$"_s,
                                  QRegularExpression::MultilineOption);
    QVERIFY2(line.match(m_contents).hasMatch(), qPrintable(m_contents));
}

void tst_DebianPackage::nothingElseInPackage() {
    // Everything below /usr, as the install step put it there; nothing outside it.
    QStringList expected;
    for (const QString &path : installedPaths())
        expected.append(u"usr/"_s + path);
    QCOMPARE(filesBelow(m_output.filePath(u"root"_s)), expected);
}

void tst_DebianPackage::everyProgramHasItsPage() {
    // Each program the package puts on the PATH has its manual page beside the others.
    const QStringList programs = QDir(unpacked(u"usr/bin"_s)).entryList(QDir::Files);
    QCOMPARE(programs, (QStringList{u"orvant-io"_s, u"orvant-module-check"_s, u"orvant-panel"_s}));
    for (const QString &program : programs)
        QVERIFY2(QFileInfo::exists(unpacked(u"usr/share/man/man1/"_s + program + u".1.gz"_s)),
                 qPrintable(program));
}

void tst_DebianPackage::toolsRunFromThePackage_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::newRow("orvant-io") << u"orvant-io"_s
                               << QStringList{u"--driver"_s, u"simulated"_s, u"set"_s, u"D3=1"_s}
                               << 0 << u"D3=1"_s;
    QTest::newRow("module check") << u"orvant-module-check"_s
                                  << QStringList{u"--driver"_s, u"simulated"_s, u"--fault"_s,
                                                 u"D5=1"_s}
                                  << 1 << u"D5 stuck at 1"_s;
}

void tst_DebianPackage::toolsRunFromThePackage() {
    // The stripped programs as the package ships them, on the simulated module.
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    const ToolRun run = runTool(unpacked(u"usr/bin/"_s + program), arguments, 60000);
    QVERIFY2(run.exitCode == exitCode && run.out.contains(output), qPrintable(run.report()));
}

void tst_DebianPackage::copyrightNamesLicence() {
    // The machine-readable format, with the holders and the licence of LICENSE word for word.
    const QString copyright = readText(unpacked(u"usr/share/doc/orvant-panel/copyright"_s));
    QVERIFY2(copyright.startsWith(
                 u"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"_s),
             qPrintable(copyright));
    const QString license = readText(qEnvironmentVariable("ORVANT_SOURCE_DIR") + u"/LICENSE"_s);
    const QRegularExpression holdersLine(u"^Copyright \\(c\\) (.+)$"_s,
                                         QRegularExpression::MultilineOption);
    const QString holders = holdersLine.match(license).captured(1);
    QVERIFY2(!holders.isEmpty(), qPrintable(license));
    QVERIFY2(copyright.contains(u"\nFiles: *\nCopyright: "_s + holders + u"\nLicense: MIT\n"_s),
             qPrintable(copyright));
    const qsizetype permission = license.indexOf(u"Permission is hereby granted"_s);
    QVERIFY2(permission > 0, qPrintable(license));
    QCOMPARE(licenseText(copyright, u"MIT"_s), license.mid(permission).trimmed());
}

void tst_DebianPackage::changelogHasThisRelease() {
    const QString gzip = findTool(u"gzip"_s);
    QVERIFY2(!gzip.isEmpty(), "gzip is not installed");
    const ToolRun run =
        runTool(gzip, {u"-dc"_s, unpacked(u"usr/share/doc/orvant-panel/changelog.gz"_s)});
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    // The newest entry comes first: "orvant-panel (<version>) <distribution>; urgency=<u>".
    const QString first = run.out.section(u'\n', 0, 0);
    QCOMPARE(first.section(u' ', 0, 0), u"orvant-panel"_s);
    QCOMPARE(first.section(u' ', 1, 1), u'(' + field(u"Version"_s) + u')');
}

QString tst_DebianPackage::lintian() const {
    return findTool(u"lintian"_s);
}

void tst_DebianPackage::lintianAccepts() {
    if (lintian().isEmpty())
        QSKIP("lintian is not installed (Debian package lintian)");
    const ToolRun run = runTool(lintian(), {u"--fail-on"_s, u"error,warning"_s, m_package}, 300000);
    QVERIFY2(lintianFindings(run).isEmpty() && run.exitCode == 0, qPrintable(run.report()));
}

void tst_DebianPackage::lintianCatchesMissingCopyright() {
    // Proves the check above can fail: the same package without its copyright file is refused.
    if (lintian().isEmpty())
        QSKIP("lintian is not installed (Debian package lintian)");
    const QString tree = m_output.filePath(u"broken"_s);
    QVERIFY(runTool(m_dpkgDeb, {u"-R"_s, m_package, tree}).exitCode == 0);
    QVERIFY(QFile::remove(tree + u"/usr/share/doc/orvant-panel/copyright"_s));
    const QString broken = m_output.filePath(u"broken.deb"_s);
    const ToolRun build = runTool(m_dpkgDeb, {u"--root-owner-group"_s, u"-b"_s, tree, broken});
    QVERIFY2(build.exitCode == 0, qPrintable(build.report()));
    const ToolRun run = runTool(lintian(), {u"--fail-on"_s, u"error,warning"_s, broken}, 300000);
    QVERIFY2(run.exitCode != 0, qPrintable(run.report()));
    QVERIFY2(lintianFindings(run).filter(u"no-copyright-file"_s).size() == 1,
             qPrintable(run.report()));
}

QTEST_GUILESS_MAIN(tst_DebianPackage)
#include "tst_debianpackage.moc"
