// SPDX-License-Identifier: MIT
// What `cmake --install` puts in place: the program, its desktop entry and AppStream metadata,
// the icons where the hicolor theme looks for them, the documentation, and the udev rule where
// udev reads it.

#include "desktopentry.h"
#include "installedfiles.h"
#include "toolrun.h"

#include "app/application.h"
#include "driver/ftdiproducts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// What the tests read from the AppStream metadata.
struct Metainfo {
    QString id;
    QString launchable;
    QString binary;
    QStringList modaliases;
    QString homepage;
    QString developer;
    QStringList screenshots;
    QStringList releases;
};

// A USB id as the kernel's modalias spells it: four uppercase hex digits.
QString upperHex4(std::uint16_t id) {
    return QString::number(id, 16).rightJustified(4, u'0').toUpper();
}

Metainfo readMetainfo(const QString &path) {
    Metainfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return info;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == u"id")
            info.id = xml.readElementText();
        else if (name == u"launchable")
            info.launchable = xml.readElementText();
        else if (name == u"binary")
            info.binary = xml.readElementText();
        else if (name == u"modalias")
            info.modaliases.append(xml.readElementText());
        else if (name == u"url" && xml.attributes().value(u"type"_s) == u"homepage")
            info.homepage = xml.readElementText();
        // <developer><name> since AppStream 1.0, <developer_name> before.
        else if (name == u"developer_name")
            info.developer = xml.readElementText();
        else if (name == u"developer") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"name")
                    info.developer = xml.readElementText();
                else
                    xml.skipCurrentElement();
            }
        } else if (name == u"image")
            info.screenshots.append(xml.readElementText());
        else if (name == u"release")
            info.releases.append(xml.attributes().value(u"version"_s).toString());
    }
    if (xml.hasError())
        info.id = u"<"_s + xml.errorString() + u">"_s;
    return info;
}

} // namespace

class tst_InstallTree : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void installedFiles_data();
    void installedFiles();
    void nothingElseInstalled();
    void pngIcons_data();
    void pngIcons();
    void windowIconIsInstalled();
    void scalableIcon();
    void desktopEntryMatchesProgram();
    void udevRule();
    void metainfoValidates_data();
    void metainfoValidates();
    void metainfoValidatorCatchesMissingDesktopEntry();
    void metainfoMatchesProgram();
    void metainfoNamesProjectAndDeveloper();
    void metainfoProvidesEveryProduct();

private:
    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }
    QString metainfoPath() const;

    QTemporaryDir m_prefix;
};

void tst_InstallTree::initTestCase() {
    QVERIFY(m_prefix.isValid());
    const ToolRun run = runTool(
        qEnvironmentVariable("ORVANT_CMAKE_COMMAND"),
        {u"--install"_s, qEnvironmentVariable("ORVANT_BUILD_DIR"), u"--prefix"_s, m_prefix.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
}

void tst_InstallTree::installedFiles_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    for (const InstalledFile &file : installedFileTable())
        QTest::newRow(file.role) << file.path << file.executable;
}

void tst_InstallTree::installedFiles() {
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo file(installed(path));
    QVERIFY2(file.isFile(), qPrintable(file.filePath()));
    QVERIFY(file.size() > 0);
    QCOMPARE(file.isExecutable(), executable);
}

void tst_InstallTree::nothingElseInstalled() {
    // The table of installed files is the whole of what the build installs.
    QCOMPARE(filesBelow(m_prefix.path()), installedPaths());
}

void tst_InstallTree::pngIcons_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("32") << 32;
    QTest::newRow("256") << 256;
}

void tst_InstallTree::pngIcons() {
    // The hicolor theme finds an icon by the folder named after its size.
    QFETCH(int, size);
    const QString path = installed(u"share/icons/hicolor/%1x%1/apps/orvant-panel.png"_s.arg(size));
    const QImage icon(path);
    QVERIFY2(!icon.isNull(), qPrintable(path));
    QCOMPARE(icon.size(), QSize(size, size));
}

void tst_InstallTree::windowIconIsInstalled() {
    // The desktop shows the same 32-pixel picture as the window's own icon.
    QFile resource(u":/orvant-panel/orvant-panel-32.png"_s);
    QFile file(installed(u"share/icons/hicolor/32x32/apps/orvant-panel.png"_s));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(resource.readAll() == file.readAll());
}

void tst_InstallTree::scalableIcon() {
    QFile file(installed(u"share/icons/hicolor/scalable/apps/orvant-panel.svg"_s));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QByteArray svg = file.readAll();
    QVERIFY(svg.contains("<svg"));
    QVERIFY(svg.contains("viewBox=\"0 0 32 32\""));
}

void tst_InstallTree::desktopEntryMatchesProgram() {
    setApplicationIdentity();
    const QString path = installed(u"share/applications/com.tavril.OrvantPanel.desktop"_s);
    const QMap<QString, QString> entry = readDesktopEntry(path);
    QVERIFY2(!entry.isEmpty(), qPrintable(path));
    QCOMPARE(entry.value(u"Type"_s), u"Application"_s);
    QCOMPARE(entry.value(u"Terminal"_s), u"false"_s);
    // Started by name from the PATH, as the installed program is.
    QCOMPARE(entry.value(u"Exec"_s), u"orvant-panel"_s);
    QVERIFY(QFileInfo(installed(u"bin/"_s + entry.value(u"Exec"_s))).isExecutable());
    QCOMPARE(entry.value(u"Icon"_s), u"orvant-panel"_s);
    const QStringList categories = entry.value(u"Categories"_s).split(u';', Qt::SkipEmptyParts);
    QVERIFY(categories.contains(u"Development"_s));
    QVERIFY(categories.contains(u"Electronics"_s));
    QVERIFY(!entry.value(u"Name"_s).isEmpty());
    QVERIFY(!entry.value(u"Comment"_s).isEmpty());
    // Desktops tie the program's windows to the entry: on Wayland by the desktop file name,
    // on X11 by the class of WM_CLASS, which Qt takes from the application name.
    QCOMPARE(QFileInfo(path).completeBaseName(), QGuiApplication::desktopFileName());
    QCOMPARE(entry.value(u"StartupWMClass"_s), QCoreApplication::applicationName());
}

void tst_InstallTree::udevRule() {
    const QString source =
        qEnvironmentVariable("ORVANT_SOURCE_DIR") + u"/packaging/udev/60-orvant-panel.rules"_s;
    // udev reads rules from lib/udev/rules.d below the prefix /usr.
    const QString rule = installed(u"lib/udev/rules.d/60-orvant-panel.rules"_s);
    QVERIFY2(QFileInfo(rule).isFile(), qPrintable(rule));
    QFile installedRule(rule);
    QFile sourceRule(source);
    QVERIFY(installedRule.open(QIODevice::ReadOnly) && sourceRule.open(QIODevice::ReadOnly));
    QVERIFY(installedRule.readAll() == sourceRule.readAll());
}

QString tst_InstallTree::metainfoPath() const {
    return installed(u"share/metainfo/com.tavril.OrvantPanel.metainfo.xml"_s);
}

void tst_InstallTree::metainfoValidates_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target");
    QTest::newRow("the file") << u"validate"_s << metainfoPath();
    // Against the tree it is installed in: the desktop entry it names must be there.
    QTest::newRow("the tree") << u"validate-tree"_s << m_prefix.path();
}

void tst_InstallTree::metainfoValidates() {
    QFETCH(QString, command);
    QFETCH(QString, target);
    const QString validator = findTool(u"appstreamcli"_s);
    if (validator.isEmpty())
        QSKIP("appstreamcli is not installed (Debian package appstream)");
    const ToolRun run = runTool(validator, {command, u"--no-net"_s, target});
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    // Infos and warnings count as faults too (pedantic hints do not).
    static const QRegularExpression finding(u"^\\s*[EWI]: "_s, QRegularExpression::MultilineOption);
    QVERIFY2(!finding.match(run.out + run.err).hasMatch(), qPrintable(run.report()));
}

void tst_InstallTree::metainfoValidatorCatchesMissingDesktopEntry() {
    // Proves the check above can fail: metadata whose desktop entry has another name is refused.
    const QString validator = findTool(u"appstreamcli"_s);
    if (validator.isEmpty())
        QSKIP("appstreamcli is not installed (Debian package appstream)");
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    QVERIFY(QDir(tree.path()).mkpath(u"share/metainfo"_s));
    QVERIFY(QDir(tree.path()).mkpath(u"share/applications"_s));
    QVERIFY(QFile::copy(metainfoPath(),
                        tree.filePath(u"share/metainfo/com.tavril.OrvantPanel.metainfo.xml"_s)));
    QVERIFY(QFile::copy(installed(u"share/applications/com.tavril.OrvantPanel.desktop"_s),
                        tree.filePath(u"share/applications/orvant-panel.desktop"_s)));
    const ToolRun run = runTool(validator, {u"validate-tree"_s, u"--no-net"_s, tree.path()});
    QVERIFY2(run.exitCode != 0, qPrintable(run.report()));
}

void tst_InstallTree::metainfoMatchesProgram() {
    setApplicationIdentity();
    const Metainfo info = readMetainfo(metainfoPath());
    // Software centres find the program's windows and its menu entry by this id.
    QCOMPARE(info.id, QGuiApplication::desktopFileName());
    QCOMPARE(info.launchable, info.id + u".desktop"_s);
    QVERIFY(QFileInfo(installed(u"share/applications/"_s + info.launchable)).isFile());
    QVERIFY(QFileInfo(installed(u"bin/"_s + info.binary)).isExecutable());
    // The newest release comes first, and it is this one.
    QVERIFY(!info.releases.isEmpty());
    QCOMPARE(info.releases.constFirst(), QCoreApplication::applicationVersion());
    // The pictures of docs/, as they are published.
    QCOMPARE(info.screenshots.size(), 2);
    const QString docs = qEnvironmentVariable("ORVANT_SOURCE_DIR") + u"/docs/"_s;
    for (const QString &url : info.screenshots) {
        QVERIFY2(url.startsWith(u"https://"_s), qPrintable(url));
        QVERIFY2(QFileInfo::exists(docs + url.section(u'/', -1)), qPrintable(url));
    }
    QVERIFY(info.screenshots.constFirst().endsWith(u"/panel.png"_s));
}

void tst_InstallTree::metainfoNamesProjectAndDeveloper() {
    // Software centres link the home page and name who makes the program; the screenshots are
    // published below the same address.
    const Metainfo info = readMetainfo(metainfoPath());
    QVERIFY2(info.homepage.startsWith(u"https://"_s), qPrintable(info.homepage));
    QVERIFY(!info.screenshots.isEmpty());
    QVERIFY2(info.screenshots.constFirst().startsWith(info.homepage + u'/'),
             qPrintable(info.screenshots.constFirst()));
    QCOMPARE(info.developer, u"Morlanik"_s);
}

void tst_InstallTree::metainfoProvidesEveryProduct() {
    // A software centre offers the panel for a plugged-in module by these entries: exactly the
    // products of the table the backend counts and the udev rule opens, one entry each,
    // written as the kernel's modalias has them (uppercase hex).
    QStringList expected;
    for (const FtdiProduct &product : ftdiProducts())
        expected.append(u"usb:v"_s + upperHex4(FtdiVendorId) + u'p' + upperHex4(product.productId) +
                        u"d*"_s);
    QVERIFY(!expected.isEmpty());
    const QStringList provided = readMetainfo(metainfoPath()).modaliases;
    for (const QString &modalias : expected)
        QVERIFY2(provided.count(modalias) == 1,
                 qPrintable(modalias + u" in "_s + provided.join(u' ')));
    for (const QString &modalias : provided)
        QVERIFY2(expected.contains(modalias),
                 qPrintable(modalias + u" is no product of the table"_s));
}

QTEST_MAIN(tst_InstallTree)
#include "tst_installtree.moc"
