// SPDX-License-Identifier: MIT
// The desktop entry as desktop-file-validate sees it.

#include "toolrun.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs the external validator on the entry in the source tree, then on a deliberately incomplete
// one, which shows that its exit code tells the two apart. Both tests use the tool path that
// initTestCase() looks up once; a skip there skips them too.
class tst_DesktopEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void validates();
    void validatorCatchesBrokenEntry();

private:
    QString m_validator;
};

void tst_DesktopEntry::initTestCase() {
    m_validator = findTool(u"desktop-file-validate"_s);
    if (m_validator.isEmpty())
        QSKIP("desktop-file-validate is not installed (Debian package desktop-file-utils)");
}

void tst_DesktopEntry::validates() {
    // With the variable unset the path starts at "/packaging", and the existence check below fails
    // with that path in its message.
    const QString entry =
        qEnvironmentVariable("ORVANT_SOURCE_DIR") + u"/packaging/com.tavril.OrvantPanel.desktop"_s;
    QVERIFY2(QFileInfo::exists(entry), qPrintable(entry));
    const ToolRun run = runTool(m_validator, {entry});
    QVERIFY2(run.exitCode == 0, qPrintable(run.report()));
    // Hints and warnings count as faults too.
    QVERIFY2(run.out.trimmed().isEmpty() && run.err.trimmed().isEmpty(), qPrintable(run.report()));
}

void tst_DesktopEntry::validatorCatchesBrokenEntry() {
    // Proves the check above can fail: an entry without a name is refused.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString broken = folder.filePath(u"com.tavril.OrvantPanel.desktop"_s);
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nExec=orvant-panel\n");
    // Flushes the buffered text to disk before another process reads it; an empty file could be
    // refused for the wrong reason.
    file.close();
    QVERIFY(runTool(m_validator, {broken}).exitCode != 0);
}

QTEST_GUILESS_MAIN(tst_DesktopEntry)
#include "tst_desktopentry.moc"
