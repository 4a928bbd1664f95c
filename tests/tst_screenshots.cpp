// SPDX-License-Identifier: MIT
// The program that takes the pictures of the panel's windows for the documentation.

#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class tst_Screenshots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void bothWindows();
    void unwritableFolder_data();
    void unwritableFolder();
    void onlyAFolderOnItsCommandLine_data();
    void onlyAFolderOnItsCommandLine();
};

namespace {

ToolRun takePictures(const QStringList &arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    return runTool(qEnvironmentVariable("ORVANT_SCREENSHOTS_BINARY"), arguments, 30000,
                   environment);
}

} // namespace

void tst_Screenshots::initTestCase() {
    if (qEnvironmentVariableIsEmpty("ORVANT_SCREENSHOTS_BINARY"))
        QSKIP("ORVANT_SCREENSHOTS_BINARY is not set: run through ctest");
}

void tst_Screenshots::bothWindows() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A folder that does not exist yet, two levels deep.
    const QString target = folder.filePath(u"docs/pictures"_qs);
    const ToolRun run = takePictures({target});
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    const QImage panel(target + u"/panel.png"_qs);
    const QImage view(target + u"/virtual-module.png"_qs);
    // The panel's client area is laid out in fixed pixels.
    QCOMPARE(panel.size(), QSize(410, 323));
    QVERIFY(!view.isNull());
    QVERIFY(view.width() > 200 && view.height() > 80);
}

void tst_Screenshots::unwritableFolder_data() {
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    // A file where a folder should be, or a folder where a picture should be.
    QTest::newRow("file as the folder")
        << u"taken"_qs << u"taken"_qs << u"cannot make the folder %1/taken"_qs;
    QTest::newRow("file above the folder")
        << u"taken"_qs << u"taken/pictures"_qs << u"cannot make the folder %1/taken/pictures"_qs;
    QTest::newRow("folder as the picture")
        << u"taken/panel.png/"_qs << u"taken"_qs << u"cannot write %1/taken/panel.png"_qs;
}

void tst_Screenshots::unwritableFolder() {
    QFETCH(QString, blocked);
    QFETCH(QString, target);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (blocked.endsWith(u'/')) {
        QVERIFY(QDir(folder.path()).mkpath(blocked));
    } else {
        QFile blocker(folder.filePath(blocked));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    const ToolRun run = takePictures({folder.filePath(target)});
    QCOMPARE(run.exitCode, 1);
    // Named on one line with its reason.
    const QString expected =
        u"orvant-panel-screenshots: "_qs + message.arg(folder.path()) + u": "_qs;
    QVERIFY2(run.err.contains(expected), qPrintable(run.report()));
}

void tst_Screenshots::onlyAFolderOnItsCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    // It always shows the simulated module, so it takes no driver.
    QTest::newRow("no folder") << QStringList{};
    QTest::newRow("a driver too") << QStringList{u"pictures"_qs, u"--driver"_qs, u"d2xx"_qs};
    QTest::newRow("empty folder name") << QStringList{QString()};
}

void tst_Screenshots::onlyAFolderOnItsCommandLine() {
    QFETCH(QStringList, arguments);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const ToolRun run = runTool(qEnvironmentVariable("ORVANT_SCREENSHOTS_BINARY"), arguments, 30000,
                                QProcessEnvironment::systemEnvironment(), folder.path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith(u"usage: orvant-panel-screenshots FOLDER"_qs),
             qPrintable(run.report()));
    QVERIFY(QDir(folder.path()).isEmpty());
}

QTEST_GUILESS_MAIN(tst_Screenshots)
#include "tst_screenshots.moc"
