// What `cmake --install` puts in place: the program, its desktop entry, the icons where the
// hicolor theme looks for them, and the udev rule where udev reads it.

#include "desktopentry.h"
#include "toolrun.h"

#include "app/application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class tst_InstallTree : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void installedFiles_data();
    void installedFiles();
    void pngIcons_data();
    void pngIcons();
    void windowIconIsInstalled();
    void scalableIcon();
    void desktopEntryMatchesProgram();
    void udevRule();

private:
    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }

    QTemporaryDir m_prefix;
};

void tst_InstallTree::initTestCase() {
    QVERIFY(m_prefix.isValid());
    const ToolRun run = runTool(qEnvironmentVariable("ORVANT_CMAKE_COMMAND"),
                                {u"--install"_qs, qEnvironmentVariable("ORVANT_BUILD_DIR"),
                                 u"--prefix"_qs, m_prefix.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
}

void tst_InstallTree::installedFiles_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::newRow("program") << u"bin/orvant-panel"_qs << true;
    QTest::newRow("desktop entry") << u"share/applications/orvant-panel.desktop"_qs << false;
    QTest::newRow("32 px icon") << u"share/icons/hicolor/32x32/apps/orvant-panel.png"_qs << false;
    QTest::newRow("256 px icon") << u"share/icons/hicolor/256x256/apps/orvant-panel.png"_qs
                                 << false;
    QTest::newRow("scalable icon")
        << u"share/icons/hicolor/scalable/apps/orvant-panel.svg"_qs << false;
}

void tst_InstallTree::installedFiles() {
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo file(installed(path));
    QVERIFY2(file.isFile(), qPrintable(file.filePath()));
    QVERIFY(file.size() > 0);
    QCOMPARE(file.isExecutable(), executable);
}

void tst_InstallTree::pngIcons_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("32") << 32;
    QTest::newRow("256") << 256;
}

void tst_InstallTree::pngIcons() {
    // The hicolor theme finds an icon by the folder named after its size.
    QFETCH(int, size);
    const QString path = installed(u"share/icons/hicolor/%1x%1/apps/orvant-panel.png"_qs.arg(size));
    const QImage icon(path);
    QVERIFY2(!icon.isNull(), qPrintable(path));
    QCOMPARE(icon.size(), QSize(size, size));
}

void tst_InstallTree::windowIconIsInstalled() {
    // The desktop shows the same 32-pixel picture as the window's own icon.
    QFile resource(u":/orvant-panel/orvant-panel-32.png"_qs);
    QFile file(installed(u"share/icons/hicolor/32x32/apps/orvant-panel.png"_qs));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(resource.readAll() == file.readAll());
}

void tst_InstallTree::scalableIcon() {
    QFile file(installed(u"share/icons/hicolor/scalable/apps/orvant-panel.svg"_qs));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QByteArray svg = file.readAll();
    QVERIFY(svg.contains("<svg"));
    QVERIFY(svg.contains("viewBox=\"0 0 32 32\""));
}

void tst_InstallTree::desktopEntryMatchesProgram() {
    setApplicationIdentity();
    const QString path = installed(u"share/applications/orvant-panel.desktop"_qs);
    const QMap<QString, QString> entry = readDesktopEntry(path);
    QVERIFY2(!entry.isEmpty(), qPrintable(path));
    QCOMPARE(entry.value(u"Type"_qs), u"Application"_qs);
    QCOMPARE(entry.value(u"Terminal"_qs), u"false"_qs);
    // Started by name from the PATH, as the installed program is.
    QCOMPARE(entry.value(u"Exec"_qs), u"orvant-panel"_qs);
    QVERIFY(QFileInfo(installed(u"bin/"_qs + entry.value(u"Exec"_qs))).isExecutable());
    QCOMPARE(entry.value(u"Icon"_qs), u"orvant-panel"_qs);
    const QStringList categories = entry.value(u"Categories"_qs).split(u';', Qt::SkipEmptyParts);
    QVERIFY(categories.contains(u"Development"_qs));
    QVERIFY(categories.contains(u"Electronics"_qs));
    QVERIFY(!entry.value(u"Name"_qs).isEmpty());
    QVERIFY(!entry.value(u"Comment"_qs).isEmpty());
    // Desktops tie the program's windows to the entry: on Wayland by the desktop file name,
    // on X11 by the class of WM_CLASS, which Qt takes from the application name.
    QCOMPARE(QFileInfo(path).completeBaseName(), QGuiApplication::desktopFileName());
    QCOMPARE(entry.value(u"StartupWMClass"_qs), QCoreApplication::applicationName());
}

void tst_InstallTree::udevRule() {
    const QString source =
        qEnvironmentVariable("ORVANT_SOURCE_DIR") + u"/packaging/udev/60-orvant-panel.rules"_qs;
    if (!QFileInfo::exists(source))
        QSKIP("no udev rule in packaging/udev/ yet");
    // udev reads rules from lib/udev/rules.d below the prefix /usr.
    const QString rule = installed(u"lib/udev/rules.d/60-orvant-panel.rules"_qs);
    QVERIFY2(QFileInfo(rule).isFile(), qPrintable(rule));
    QFile installedRule(rule);
    QFile sourceRule(source);
    QVERIFY(installedRule.open(QIODevice::ReadOnly) && sourceRule.open(QIODevice::ReadOnly));
    QVERIFY(installedRule.readAll() == sourceRule.readAll());
}

QTEST_MAIN(tst_InstallTree)
#include "tst_installtree.moc"
