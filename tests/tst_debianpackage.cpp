// The Debian package that `cpack -G DEB` builds: its control fields, its dependencies on the
// real run-time libraries, and its contents.

#include "toolrun.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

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

private:
    QString field(const QString &name) const;

    QTemporaryDir m_output;
    QString m_package;
    QString m_dpkgDeb;
    QString m_contents;
};

void tst_DebianPackage::initTestCase() {
    m_dpkgDeb = findTool(u"dpkg-deb"_qs);
    const QString cpack = qEnvironmentVariable("ORVANT_CPACK_COMMAND");
    if (m_dpkgDeb.isEmpty() || findTool(u"dpkg-shlibdeps"_qs).isEmpty())
        QSKIP("dpkg-deb or dpkg-shlibdeps is not installed (Debian packages dpkg, dpkg-dev)");
    if (cpack.isEmpty() || !QFileInfo(cpack).isExecutable())
        QSKIP("cpack is not there");
    QVERIFY(m_output.isValid());

    const QString build = qEnvironmentVariable("ORVANT_BUILD_DIR");
    const ToolRun run = runTool(cpack,
                                {u"--config"_qs, build + u"/CPackConfig.cmake"_qs, u"-G"_qs,
                                 u"DEB"_qs, u"-B"_qs, m_output.path()},
                                300000);
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    const QStringList debs = QDir(m_output.path()).entryList({u"*.deb"_qs}, QDir::Files);
    QVERIFY2(debs.size() == 1, qPrintable(debs.join(u' ') + u'\n' + run.report()));
    m_package = m_output.filePath(debs.first());

    const ToolRun listing = runTool(m_dpkgDeb, {u"-c"_qs, m_package});
    QVERIFY2(listing.exitCode == 0, qPrintable(listing.report()));
    m_contents = listing.out;
}

QString tst_DebianPackage::field(const QString &name) const {
    return runTool(m_dpkgDeb, {u"-f"_qs, m_package, name}).out.trimmed();
}

void tst_DebianPackage::controlFields_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("package") << u"Package"_qs << u"^orvant-panel$"_qs;
    QTest::newRow("version") << u"Version"_qs << u"^\\d+\\.\\d+\\.\\d+"_qs;
    QTest::newRow("architecture") << u"Architecture"_qs << u"^[a-z0-9]+$"_qs;
    QTest::newRow("maintainer") << u"Maintainer"_qs << u"^\\S.* <[^ >]+@[^ >]+>$"_qs;
    QTest::newRow("section") << u"Section"_qs << u"^electronics$"_qs;
    QTest::newRow("description")
        << u"Description"_qs << u"^test panel for ORVANT USB I/O modules(\\n [^ \\n][^\\n]*)+$"_qs;
}

void tst_DebianPackage::controlFields() {
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    const QString value = field(name);
    const QRegularExpression expected(pattern, QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(expected.match(value).hasMatch(), qPrintable(name + u": "_qs + value));
}

void tst_DebianPackage::dependencies_data() {
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("libraryInBinary");
    // Found by dpkg-shlibdeps from what the program links.
    QTest::newRow("Qt Widgets") << u"libqt6widgets6"_qs << u"libQt6Widgets.so"_qs;
    QTest::newRow("Qt Gui") << u"libqt6gui6"_qs << u"libQt6Gui.so"_qs;
    QTest::newRow("Qt Core") << u"libqt6core6"_qs << u"libQt6Core.so"_qs;
    QTest::newRow("C++ library") << u"libstdc++6"_qs << u"libstdc++.so"_qs;
    QTest::newRow("C library") << u"libc6"_qs << u"libc.so"_qs;
    // Only in a build whose libftdi backend is linked.
    QTest::newRow("libftdi") << u"libftdi1-2"_qs << u"libftdi1.so"_qs;
    QTest::newRow("libusb") << u"libusb-1.0-0"_qs << u"libusb-1.0.so"_qs;
    // Named by hand: the window's font falls back to Liberation Sans, and the platform
    // plugins that show the window are only recommended by Qt's packages.
    QTest::newRow("font") << u"fonts-liberation2"_qs << QString();
    QTest::newRow("platform plugins") << u"qt6-qpa-plugins"_qs << QString();
}

void tst_DebianPackage::dependencies() {
    QFETCH(QString, package);
    QFETCH(QString, libraryInBinary);
    if (!libraryInBinary.isEmpty()) {
        const ToolRun ldd =
            runTool(u"ldd"_qs, {qEnvironmentVariable("ORVANT_PANEL_BINARY")}, 30000);
        QVERIFY2(ldd.exitCode == 0, qPrintable(ldd.report()));
        if (!ldd.out.contains(libraryInBinary))
            QSKIP(qPrintable(u"the program does not link "_qs + libraryInBinary));
    }
    const QString depends = field(u"Depends"_qs);
    QVERIFY2(packageNames(depends).contains(package), qPrintable(depends));
}

void tst_DebianPackage::contents_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("program") << u"./usr/bin/orvant-panel"_qs;
    QTest::newRow("desktop entry") << u"./usr/share/applications/orvant-panel.desktop"_qs;
    QTest::newRow("32 px icon") << u"./usr/share/icons/hicolor/32x32/apps/orvant-panel.png"_qs;
    QTest::newRow("256 px icon") << u"./usr/share/icons/hicolor/256x256/apps/orvant-panel.png"_qs;
    QTest::newRow("scalable icon")
        << u"./usr/share/icons/hicolor/scalable/apps/orvant-panel.svg"_qs;
    QTest::newRow("udev rule") << u"./usr/lib/udev/rules.d/60-orvant-panel.rules"_qs;
}

void tst_DebianPackage::contents() {
    QFETCH(QString, path);
    if (path.endsWith(u".rules") && !QFileInfo::exists(qEnvironmentVariable("ORVANT_SOURCE_DIR") +
                                                       u"/packaging/udev/60-orvant-panel.rules"_qs))
        QSKIP("no udev rule in packaging/udev/ yet");
    // dpkg-deb -c lists one file a line, its path last.
    const QRegularExpression line(u"\\s"_qs + QRegularExpression::escape(path) + u"$"_qs,
                                  QRegularExpression::MultilineOption);
    QVERIFY2(line.match(m_contents).hasMatch(), qPrintable(m_contents));
}

QTEST_GUILESS_MAIN(tst_DebianPackage)
#include "tst_debianpackage.moc"
