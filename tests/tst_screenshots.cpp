// SPDX-License-Identifier: MIT
// The program that takes the pictures of the panel's windows for the documentation.

#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs the screenshot program as a separate process and judges it from outside, by its exit code,
// its stderr and the files it leaves in a temporary folder. One test checks a successful run that
// has to make its own nested target folder. The data-driven tests cover the failures: exit code 1
// when something stands in the way of the output, 2 when the arguments are wrong. The path of the
// program comes from the environment.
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

// The offscreen platform lets the windows be drawn without a display. The rest of the environment
// is passed on unchanged.
ToolRun takePictures(const QStringList &arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    return runTool(qEnvironmentVariable("ORVANT_SCREENSHOTS_BINARY"), arguments, 30000,
                   environment);
}

} // namespace

void tst_Screenshots::initTestCase() {
    // True for an unset variable as well as an empty one. A skip here, in initTestCase, skips the
    // whole class, so the tests below can rely on the path.
    if (qEnvironmentVariableIsEmpty("ORVANT_SCREENSHOTS_BINARY"))
        QSKIP("ORVANT_SCREENSHOTS_BINARY is not set: run through ctest");
}

void tst_Screenshots::bothWindows() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A folder that does not exist yet, two levels deep.
    const QString target = folder.filePath(u"docs/pictures"_s);
    const ToolRun run = takePictures({target});
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    const QImage panel(target + u"/panel.png"_s);
    const QImage view(target + u"/virtual-module.png"_s);
    // The panel's client area is laid out in fixed pixels.
    QCOMPARE(panel.size(), QSize(410, 323));
    // An image that is missing or cannot be decoded loads as null. The panel needs no such check,
    // since a null image has size 0 x 0 and fails the comparison above.
    QVERIFY(!view.isNull());
    QVERIFY(view.width() > 200 && view.height() > 80);
}

void tst_Screenshots::unwritableFolder_data() {
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    // A file where a folder should be, or a folder where a picture should be.
    QTest::newRow("file as the folder")
        << u"taken"_s << u"taken"_s << u"cannot make the folder %1/taken"_s;
    QTest::newRow("file above the folder")
        << u"taken"_s << u"taken/pictures"_s << u"cannot make the folder %1/taken/pictures"_s;
    // The trailing slash makes a folder named panel.png inside taken, so the target folder itself
    // is fine and only writing the picture fails.
    QTest::newRow("folder as the picture")
        << u"taken/panel.png/"_s << u"taken"_s << u"cannot write %1/taken/panel.png"_s;
}

void tst_Screenshots::unwritableFolder() {
    QFETCH(QString, blocked);
    QFETCH(QString, target);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The ending of the name picks the obstacle: a slash makes folders, anything else an empty
    // file. Unlike permission bits, both also stop a program run as root.
    if (blocked.endsWith(u'/')) {
        QVERIFY(QDir(folder.path()).mkpath(blocked));
    } else {
        QFile blocker(folder.filePath(blocked));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    const ToolRun run = takePictures({folder.filePath(target)});
    QCOMPARE(run.exitCode, 1);
    // Named on one line with its reason.
    const QString expected = u"orvant-panel-screenshots: "_s + message.arg(folder.path()) + u": "_s;
    // The expected text ends in a colon and a space, so the reason after it is not compared.
    QVERIFY2(run.err.contains(expected), qPrintable(run.report()));
}

void tst_Screenshots::onlyAFolderOnItsCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    // It always shows the simulated module, so it takes no driver.
    QTest::newRow("no folder") << QStringList{};
    QTest::newRow("a driver too") << QStringList{u"pictures"_s, u"--driver"_s, u"d2xx"_s};
    // One argument that is empty, unlike the first row, which passes no argument.
    QTest::newRow("empty folder name") << QStringList{QString()};
}

void tst_Screenshots::onlyAFolderOnItsCommandLine() {
    QFETCH(QStringList, arguments);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const ToolRun run = runTool(qEnvironmentVariable("ORVANT_SCREENSHOTS_BINARY"), arguments, 30000,
                                QProcessEnvironment::systemEnvironment(), folder.path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith(u"usage: orvant-panel-screenshots FOLDER"_s),
             qPrintable(run.report()));
    // A rejected command line must leave nothing behind, not even the folder for a relative name
    // such as pictures.
    QVERIFY(QDir(folder.path()).isEmpty());
}

QTEST_GUILESS_MAIN(tst_Screenshots)
#include "tst_screenshots.moc"
