// The program taking the pictures of its own windows for the documentation.

#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class tst_Screenshots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bothWindows();
    void unwritableFolder();
    void mainWindowOnlyWithoutView();
};

namespace {

ToolRun takePictures(const QString &folder, const QStringList &arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ORVANT_PANEL_SCREENSHOT_DIR"_qs, folder);
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    return runTool(qEnvironmentVariable("ORVANT_PANEL_BINARY"), arguments, 30000, environment);
}

} // namespace

void tst_Screenshots::bothWindows() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(u"pictures"_qs);
    const ToolRun run = takePictures(target, {u"--driver"_qs, u"simulated"_qs});
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    const QImage panel(target + u"/panel.png"_qs);
    const QImage view(target + u"/virtual-module.png"_qs);
    // The panel's client area is laid out in fixed pixels.
    QCOMPARE(panel.size(), QSize(410, 323));
    QVERIFY(!view.isNull());
    QVERIFY(view.width() > 200 && view.height() > 80);
}

void tst_Screenshots::unwritableFolder() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A file where the folder should be.
    const QString target = folder.filePath(u"taken"_qs);
    QFile blocker(target);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ToolRun run = takePictures(target, {u"--driver"_qs, u"simulated"_qs});
    QCOMPARE(run.exitCode, 1);
}

void tst_Screenshots::mainWindowOnlyWithoutView() {
    // No virtual modules to show without the simulated driver; the vendor library is not
    // there either, which the panel survives.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const ToolRun run = takePictures(folder.path(), {u"--driver"_qs, u"d2xx"_qs});
    if (run.exitCode == 2)
        QSKIP(qPrintable(u"the d2xx backend is not in this build: "_qs + run.err));
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    QVERIFY(QFile::exists(folder.filePath(u"panel.png"_qs)));
    QVERIFY(!QFile::exists(folder.filePath(u"virtual-module.png"_qs)));
}

QTEST_GUILESS_MAIN(tst_Screenshots)
#include "tst_screenshots.moc"
