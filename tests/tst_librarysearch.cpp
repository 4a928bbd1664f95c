// SPDX-License-Identifier: MIT
// Where the program takes the vendor library from. A stand-in for it, the fake under the
// vendor's file name, lies in one place; the program, started as a user starts it, clicks
// "suchen" and says which file of that name it loaded (panel_remote, told so on its stdin). The
// folder it was started in is never searched (nor PATH on Windows): there the count shows "Fehler",
// and the line on stderr names the folders that were searched. From the places where the vendor's
// setup puts it, the library is loaded.

#include "remotepanel.h"

#include "driver/d2xx/d2xxdriver.h"
#include "fakelibraries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace {

enum class Place {
    StartFolder,
    BesideProgram,
    // A folder of its own on PATH (Windows) or LD_LIBRARY_PATH (elsewhere).
    SearchPath,
    SystemFolder,
};

#ifdef Q_OS_WIN
const QString VendorFileName = u"ftd2xx.dll"_s;
const QString SearchPathVariable = u"PATH"_s;
const QChar SearchPathSeparator = u';';

QString systemFolder() {
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    return QDir::fromNativeSeparators(QString::fromWCharArray(path, int(length)));
}
#else
const QString VendorFileName = u"libftd2xx.so"_s;
const QString SearchPathVariable = u"LD_LIBRARY_PATH"_s;
const QChar SearchPathSeparator = u':';
#endif

// What the program answered: the count field after "suchen" and the vendor library it
// loaded; how it ended, and its stderr.
struct Search {
    QString count;
    QString library;
    int exitCode = -1;
    QString err;

    QString report() const {
        return u"count: %1, library: %2, exit %3\nstderr:\n%4"_s.arg(count, library)
            .arg(exitCode)
            .arg(err);
    }
};

// The program at `program`, started in startFolder with pathFolder first on the search path.
Search searchWith(const QString &program, const QString &startFolder, const QString &pathFolder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList searchPath{QDir::toNativeSeparators(pathFolder)};
    if (const QString inherited = environment.value(SearchPathVariable); !inherited.isEmpty())
        searchPath.append(inherited);
    environment.insert(SearchPathVariable, searchPath.join(SearchPathSeparator));

    RemotePanel panel;
    panel.process().setProcessEnvironment(environment);
    panel.process().setWorkingDirectory(startFolder);
    Search search;
    if (!panel.start(program, {u"--driver"_s, u"d2xx"_s}, 60000)) {
        search.count = panel.ready();
        return search;
    }
    // An answer that does not come is kept whole: it says why.
    const auto field = [](const QString &answer, const QString &prefix) {
        return answer.startsWith(prefix) ? answer.mid(prefix.size()).trimmed() : answer;
    };
    if (const QString ready = panel.ready(60000); ready != u"ready"_s) {
        search.count = ready;
        return search;
    }
    search.count = field(panel.command(u"suchen"_s, 60000), u"count:"_s);
    search.library = field(panel.command(u"library"_s, 60000), u"library:"_s);
    panel.send(u"schließen"_s);
    search.exitCode = panel.ended(60000);
    search.err = panel.standardError();
    return search;
}

bool sameFile(const QString &a, const QString &b) {
    return QFileInfo(a).canonicalFilePath().compare(QFileInfo(b).canonicalFilePath(),
                                                    Qt::CaseInsensitive) == 0;
}

} // namespace

Q_DECLARE_METATYPE(Place)

class tst_LibrarySearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void whereTheProgramTakesIt_data();
    void whereTheProgramTakesIt();
    void backendOnItsOwn_data();
    void backendOnItsOwn();

private:
    QString m_remote;
};

void tst_LibrarySearch::initTestCase() {
    m_remote = qEnvironmentVariable("ORVANT_PANEL_REMOTE");
    if (m_remote.isEmpty())
        QSKIP("ORVANT_PANEL_REMOTE is not set: run through ctest");
    // A vendor library installed on this machine would answer wherever the stand-in lies.
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    const Search search = searchWith(m_remote, empty.path(), empty.path());
    QVERIFY2(search.exitCode == 0, qPrintable(search.report()));
    if (search.count != u"Fehler"_s)
        QSKIP(qPrintable(u"the vendor library is installed on this machine: "_s + search.library));
}

void tst_LibrarySearch::whereTheProgramTakesIt_data() {
    QTest::addColumn<Place>("place");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("start folder") << Place::StartFolder << false;
#ifdef Q_OS_WIN
    QTest::newRow("folder on PATH") << Place::SearchPath << false;
    QTest::newRow("beside the program") << Place::BesideProgram << true;
    QTest::newRow("system folder") << Place::SystemFolder << true;
#else
    // The dynamic linker does not look beside the program.
    QTest::newRow("beside the program") << Place::BesideProgram << false;
    QTest::newRow("folder on LD_LIBRARY_PATH") << Place::SearchPath << true;
#endif
}

void tst_LibrarySearch::whereTheProgramTakesIt() {
    QFETCH(Place, place);
    QFETCH(bool, loaded);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString programFolder = root.filePath(u"program"_s);
    const QString startFolder = root.filePath(u"start"_s);
    const QString pathFolder = root.filePath(u"path"_s);
    for (const QString &folder : {programFolder, startFolder, pathFolder})
        QVERIFY(QDir().mkpath(folder));
    const QString program = programFolder + u'/' + QFileInfo(m_remote).fileName();
    QVERIFY(QFile::copy(m_remote, program));

    QString folder;
    switch (place) {
    case Place::StartFolder:
        folder = startFolder;
        break;
    case Place::BesideProgram:
        folder = programFolder;
        break;
    case Place::SearchPath:
        folder = pathFolder;
        break;
    case Place::SystemFolder:
#ifdef Q_OS_WIN
        folder = systemFolder();
#endif
        break;
    }
    QVERIFY(!folder.isEmpty());
    const QString standIn = folder + u'/' + VendorFileName;
    QVERIFY2(!QFileInfo::exists(standIn), qPrintable(standIn));
    QVERIFY(QFile::copy(FakeLibrary, standIn));
    // The system folder is shared with every program of this machine (this wine prefix).
    const auto removeStandIn = qScopeGuard([&] { QFile::remove(standIn); });

    const Search search = searchWith(program, startFolder, pathFolder);
    const QString report = search.report();
    QVERIFY2(search.exitCode == 0, qPrintable(report));
    if (loaded) {
        QCOMPARE(search.count, u"1"_s);
        QVERIFY2(sameFile(search.library, standIn), qPrintable(report));
        return;
    }
    QCOMPARE(search.count, u"Fehler"_s);
    QVERIFY2(search.library.isEmpty(), qPrintable(report));
    // The line on stderr names the folders that were searched, and the start folder is not one.
    const QString &err = search.err;
    QVERIFY2(err.contains(u"could not be loaded from "_s), qPrintable(err));
    QVERIFY2(!err.contains(QDir::toNativeSeparators(startFolder), Qt::CaseInsensitive),
             qPrintable(err));
#ifdef Q_OS_WIN
    for (const QString &searched : {programFolder, systemFolder()})
        QVERIFY2(err.contains(QDir::toNativeSeparators(searched), Qt::CaseInsensitive),
                 qPrintable(err));
#else
    QVERIFY2(err.contains(pathFolder) && err.contains(u"/usr/lib"_s), qPrintable(err));
#endif
}

// The backend made without the program's start-up (as a tool or a test makes it) keeps the
// current folder out of its search all the same, and takes no path relative to it.
void tst_LibrarySearch::backendOnItsOwn_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("message");
    QTest::newRow("by name") << QString() << u"could not be loaded from "_s;
    QTest::newRow("relative path") << u"./"_s + VendorFileName << u"is not an absolute path"_s;
}

void tst_LibrarySearch::backendOnItsOwn() {
    QFETCH(QString, library);
    QFETCH(QString, message);
    QTemporaryDir current;
    QVERIFY(current.isValid());
    QVERIFY(QFile::copy(FakeLibrary, current.filePath(VendorFileName)));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(current.path()));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });

    const D2xxDriver driver(library);
    QVERIFY(!driver.isLoaded());
    QVERIFY2(driver.lastProblem().text.contains(message), qPrintable(driver.lastProblem().text));
}

QTEST_MAIN(tst_LibrarySearch)
#include "tst_librarysearch.moc"
