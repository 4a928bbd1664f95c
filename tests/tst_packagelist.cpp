// SPDX-License-Identifier: MIT
// scripts/packages.txt: its part "run", which scripts/run.sh installs to build the release
// program and start it, holds no package that only the tests use. What the tests use is read
// from their sources (the programs they look for, the pkg-config modules they link), less what
// the program's own build looks for; the package that holds each such file is dpkg's answer.

#include "toolrun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The parts of a package list: "[name]" starts one, "#" starts a comment.
using PackageParts = QMap<QString, QStringList>;

PackageParts parsePackageList(const QString &text) {
    PackageParts parts;
    QString part;
    static const QRegularExpression header(u"^\\[(.+)\\]$"_s);
    for (QString line : text.split(u'\n')) {
        line = line.left(line.indexOf(u'#')).trimmed();
        if (line.isEmpty())
            continue;
        if (const QRegularExpressionMatch match = header.match(line); match.hasMatch())
            part = match.captured(1);
        else
            parts[part].append(line);
    }
    return parts;
}

// Something a build or a test looks for: a program (its names, the first found counts) or a
// pkg-config module.
struct Wanted {
    bool module = false;
    QStringList names;

    QString key() const { return (module ? u"module "_s : u"program "_s) + names.join(u'|'); }
};

QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What the CMake and C++ files in the folders given look for, by key.
QMap<QString, Wanted> wantedIn(const QString &root, const QStringList &folders,
                               bool recurse = true) {
    static const QRegularExpression cppProgram(
        u"(?:findTool|findExecutable)\\(u\"([^\"]+)\"_s\\)"_s);
    static const QRegularExpression cmakeProgram(
        u"find_program\\(\\s*\\w+\\s+(?:NAMES\\s+)?([^)]*)\\)"_s);
    static const QRegularExpression cmakeModule(
        u"pkg_check_modules\\(\\s*\\w+\\s+((?:(?:REQUIRED|QUIET|IMPORTED_TARGET|GLOBAL)\\s+)*)"
        u"([^\\s)]+)"_s);
    static const QSet<QString> findProgramOptions{
        u"PATHS"_s,    u"HINTS"_s,           u"NO_CMAKE_FIND_ROOT_PATH"_s,
        u"REQUIRED"_s, u"NO_DEFAULT_PATH"_s, u"PATH_SUFFIXES"_s,
        u"DOC"_s};
    QMap<QString, Wanted> wanted;
    const auto add = [&](const Wanted &what) { wanted.insert(what.key(), what); };
    for (const QString &folder : folders) {
        QDirIterator files(root + u'/' + folder,
                           {u"*.cpp"_s, u"*.h"_s, u"*.cmake"_s, u"CMakeLists.txt"_s}, QDir::Files,
                           recurse ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        while (files.hasNext()) {
            const QString text = readText(files.next());
            for (const QRegularExpressionMatch &match : cppProgram.globalMatch(text))
                add({false, {match.captured(1)}});
            for (const QRegularExpressionMatch &match : cmakeProgram.globalMatch(text)) {
                QStringList names;
                for (const QString &word : match.captured(1).simplified().split(u' ')) {
                    if (findProgramOptions.contains(word))
                        break;
                    names.append(word);
                }
                if (!names.isEmpty())
                    add({false, names});
            }
            for (const QRegularExpressionMatch &match : cmakeModule.globalMatch(text))
                add({true, {match.captured(2)}});
        }
    }
    return wanted;
}

// The file behind what is looked for on this machine, or empty.
QString fileOf(const Wanted &what) {
    if (!what.module) {
        for (const QString &name : what.names) {
            if (const QString path = QStandardPaths::findExecutable(name); !path.isEmpty())
                return path;
        }
        return {};
    }
    const ToolRun run =
        runTool(findTool(u"pkg-config"_s), {u"--variable=pcfiledir"_s, what.names.first()});
    if (run.exitCode != 0)
        return {};
    return run.out.trimmed() + u'/' + what.names.first() + u".pc"_s;
}

// The Debian package that holds a file, or empty. The file may be listed under the path it
// was found at, its target, or (on a merged /usr) its other half.
QString packageOf(const QString &path) {
    QStringList candidates{path, QFileInfo(path).canonicalFilePath()};
    for (const QString &candidate : QStringList(candidates)) {
        if (candidate.startsWith(u"/usr/"_s))
            candidates.append(candidate.mid(4));
        else
            candidates.append(u"/usr"_s + candidate);
    }
    for (const QString &candidate : candidates) {
        const ToolRun run = runTool(u"dpkg-query"_s, {u"-S"_s, candidate});
        // "package[:arch][, package...]: path"
        if (run.exitCode == 0) {
            const QString first = run.out.section(u':', 0, 0).section(u',', 0, 0).trimmed();
            if (!first.isEmpty())
                return first;
        }
    }
    return {};
}

// The packages of the part "run" that something only the tests use comes from: "package
// (what)" for each.
QStringList testOnlyPackagesInRun(const PackageParts &parts,
                                  const QMap<QString, QString> &testOnlyPackages) {
    QStringList found;
    for (auto it = testOnlyPackages.cbegin(); it != testOnlyPackages.cend(); ++it) {
        if (parts.value(u"run"_s).contains(it.value()))
            found.append(it.value() + u" ("_s + it.key() + u')');
    }
    return found;
}

} // namespace

class tst_PackageList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void check_data();
    void check();
    void runPartHoldsNothingOnlyTestsUse();

private:
    QString m_sourceDir;
};

void tst_PackageList::initTestCase() {
    m_sourceDir = qEnvironmentVariable("ORVANT_SOURCE_DIR");
    QVERIFY2(QFileInfo::exists(m_sourceDir + u"/scripts/packages.txt"_s), qPrintable(m_sourceDir));
}

void tst_PackageList::check_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("found");

    const QString linux = u"[linux]\nxvfb  # the X server\nlintian\n"_s;
    QTest::newRow("run part clean") << u"[run]\ncmake\nqt6-base-dev\n"_s + linux << QStringList();
    QTest::newRow("test tool in run")
        << u"[run]\ncmake\n  xvfb  \n"_s + linux << QStringList{u"xvfb (program Xvfb)"_s};
    QTest::newRow("two of them, with comments")
        << u"# [run] lintian\n[run]\nlintian # the package checker\nxvfb\n"_s
        << QStringList{u"xvfb (program Xvfb)"_s, u"lintian (program lintian)"_s};
    QTest::newRow("named only in a comment") << u"[run]\ncmake # not xvfb\n"_s << QStringList();
    QTest::newRow("in another part only") << u"[run]\ncmake\n[windows]\nxvfb\n"_s << QStringList();
}

void tst_PackageList::check() {
    QFETCH(QString, list);
    QFETCH(QStringList, found);
    const QMap<QString, QString> testOnly{{u"program Xvfb"_s, u"xvfb"_s},
                                          {u"program lintian"_s, u"lintian"_s}};
    QStringList expected = found;
    expected.sort();
    QStringList actual = testOnlyPackagesInRun(parsePackageList(list), testOnly);
    actual.sort();
    QCOMPARE(actual, expected);
}

void tst_PackageList::runPartHoldsNothingOnlyTestsUse() {
    if (findTool(u"dpkg-query"_s).isEmpty() || findTool(u"pkg-config"_s).isEmpty())
        QSKIP("dpkg-query and pkg-config are needed to find the package of a file");
    const PackageParts parts = parsePackageList(readText(m_sourceDir + u"/scripts/packages.txt"_s));
    QVERIFY2(!parts.value(u"run"_s).isEmpty(), "packages.txt has no part [run]");

    // What the tests look for, less what the program, its tools and its packaging look for.
    QMap<QString, Wanted> testOnly = wantedIn(m_sourceDir, {u"tests"_s});
    QVERIFY2(testOnly.contains(u"program Xvfb"_s), "the sources of the tests were not read");
    QMap<QString, Wanted> ofTheProgram = wantedIn(m_sourceDir, {u"."_s}, false);
    ofTheProgram.insert(wantedIn(m_sourceDir, {u"app"_s, u"cmake"_s, u"driver"_s, u"main"_s,
                                               u"moduleview"_s, u"packaging"_s, u"tools"_s}));
    for (const QString &key : ofTheProgram.keys())
        testOnly.remove(key);

    QMap<QString, QString> packages;
    QStringList notHere;
    for (const Wanted &what : testOnly) {
        const QString file = fileOf(what);
        const QString package = file.isEmpty() ? QString() : packageOf(file);
        if (package.isEmpty())
            notHere.append(what.key());
        else
            packages.insert(what.key(), package);
    }
    if (!notHere.isEmpty())
        qInfo("not installed here, so not checked: %s", qPrintable(notHere.join(u", "_s)));
    QVERIFY2(!packages.isEmpty(), "no package of the tests' tools is installed here");
    const QStringList found = testOnlyPackagesInRun(parts, packages);
    QVERIFY2(
        found.isEmpty(),
        qPrintable(u"the part [run] of scripts/packages.txt holds what only the tests use: "_s +
                   found.join(u", "_s)));
}

QTEST_GUILESS_MAIN(tst_PackageList)
#include "tst_packagelist.moc"
